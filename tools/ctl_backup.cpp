// lumivale-ctl backup|restore: the user's data as one archive
// (home/backup_archive.h), put back whole or by part. A restore checks the
// whole archive first and keeps the current data as an automatic backup in
// ROOT/backups before it changes anything.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "base/reload_request.h"
#include "home/user_backup.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/registry.h"
#include "platform/window/window.h"
#include "tools/ctl.h"
#include "tools/host_file.h"

namespace ctl {
namespace {

namespace fs = std::filesystem;

// Where lumivale keeps its pages and icon list on the device.
constexpr std::u16string_view kLauncherFolder = u"\\Program Files\\Lumivale";
constexpr size_t kMaxArchive = 256u << 20;

std::string_view text_of_entry(const lv::BackupContent& content, std::string_view name) {
  const auto bytes = content.entry(name);
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string part_list(const std::set<lv::BackupPart>& parts) {
  std::string out;
  for (lv::BackupPart part : lv::kBackupParts)
    if (parts.contains(part)) out += (out.empty() ? "" : ", ") + std::string(lv::backup_part_name(part));
  return out;
}

std::set<lv::BackupPart> all_parts() {
  return {lv::kBackupParts.begin(), lv::kBackupParts.end()};
}

// The archive of the device's data, checked by reading it back as a
// restore would before it is written. The automatic backup before a restore
// keeps the data as it is even when a part of it is damaged (`strict` off):
// the restore is what is meant to mend it.
bool make_archive(std::vector<uint8_t>& archive, std::string& error, bool strict = true) {
  const auto content = lv::collect_backup(kLauncherFolder, all_parts(), error);
  if (!content) return false;
  auto bytes = lv::encode_backup(*content);
  if (!bytes) {
    error = "the archive cannot be made";
    return false;
  }
  if (!lv::decode_backup(*bytes, error)) {
    if (strict) {
      error = "the data does not read back: " + error;
      return false;
    }
    std::printf("the current data is kept as it is, though damaged: %s\n", error.c_str());
    error.clear();
  }
  archive = std::move(*bytes);
  return true;
}

// The settings part applied to a scratch registry: every line must read.
bool settings_import_cleanly(const platform::Device& device, std::string_view text, std::string& error) {
  const fs::path scratch = device.root() / "system" / ("restore-check-" + std::to_string(::getpid()) + ".db");
  std::vector<std::string> problems;
  {
    auto registry = platform::Registry::open(scratch);
    if (!registry->usable()) {
      error = "cannot check settings.reg";
      return false;
    }
    platform::import_reg_text(*registry, text, &problems);
  }
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(scratch.string() + suffix, ec);
  if (!problems.empty()) error = "settings.reg " + problems.front();
  return problems.empty();
}

// ROOT/backups/auto-YYYYMMDD-HHMMSS.zip, with "-2", "-3" ... when that name is taken.
fs::path auto_backup_path(const platform::Device& device) {
  const platform::SystemTime now = platform::local_time();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "auto-%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  const fs::path folder = device.root() / "backups";
  std::error_code ec;
  fs::path path = folder / (std::string(stamp) + ".zip");
  for (int n = 2; fs::exists(path, ec); ++n)
    path = folder / (std::string(stamp) + "-" + std::to_string(n) + ".zip");
  return path;
}

// The running program reads the restored data again; false when none runs.
bool tell_program() {
  const platform::WindowHandle window = platform::find_window(u"SkinnerClass_Lumivale");
  if (!window) return false;
  const std::u16string payload = u"restore";
  platform::CopyData data;
  data.tag = lv::kReloadRequestTag;
  data.size = static_cast<uint32_t>(payload.size() * sizeof(char16_t));
  data.data = payload.data();
  platform::send_message_timeout(window, platform::msg::copy_data, 0,
                                 reinterpret_cast<platform::LParam>(&data), 5000);
  return true;
}

int run_backup(const std::string& command, const std::vector<std::string>& args) {
  if (args.size() != 1) return usage(command, "expected FILE");
  if (!platform::Device::current()) return failed(command, "no device");
  lv::finish_pending_restore(kLauncherFolder);
  std::vector<uint8_t> archive;
  std::string error;
  if (!make_archive(archive, error)) return failed(command, error + "; nothing was written");
  if (!write_host_file_whole(args[0], {reinterpret_cast<const char*>(archive.data()), archive.size()}, error))
    return failed(command, error);
  std::printf("wrote %s (%zu bytes): pages, settings, contacts, calendar\n", args[0].c_str(), archive.size());
  return 0;
}

int run_restore(const std::string& command, const std::vector<std::string>& args) {
  std::string file;
  std::optional<lv::BackupPart> only;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--only") {
      if (i + 1 >= args.size()) return usage(command, "--only needs pages, settings, contacts or calendar");
      only = lv::backup_part_named(args[++i]);
      if (!only) return usage(command, "--only takes pages, settings, contacts or calendar, not " + args[i]);
    } else if (file.empty()) {
      file = args[i];
    } else {
      return usage(command, "unexpected " + args[i]);
    }
  }
  if (file.empty()) return usage(command, "expected FILE");
  platform::Device* device = platform::Device::current();
  if (!device) return failed(command, "no device");

  // The whole archive is checked before anything changes.
  std::string text, error;
  if (!read_host_file(file, text, kMaxArchive, error))
    return failed(command, error + "; nothing was changed");
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  const auto content = lv::decode_backup(bytes, error);
  if (!content) return failed(command, file + " is damaged: " + error + "; nothing was changed");
  if (content->has(lv::BackupPart::settings) &&
      !settings_import_cleanly(*device, text_of_entry(*content, "settings.reg"), error))
    return failed(command, file + " is damaged: " + error + "; nothing was changed");
  std::set<lv::BackupPart> parts;
  for (lv::BackupPart part : lv::kBackupParts)
    if (content->has(part) && (!only || part == *only)) parts.insert(part);
  if (only && parts.empty())
    return failed(command,
                  file + " holds no " + std::string(lv::backup_part_name(*only)) + "; nothing was changed");

  // An earlier restore cut short lands first, so the automatic backup keeps
  // what the user last had.
  lv::finish_pending_restore(kLauncherFolder);
  std::vector<uint8_t> current;
  if (!make_archive(current, error, false))
    return failed(command, "the current data cannot be kept: " + error + "; nothing was changed");
  const fs::path keep = auto_backup_path(*device);
  std::error_code ec;
  fs::create_directories(keep.parent_path(), ec);
  if (!write_host_file_whole(keep.string(), {reinterpret_cast<const char*>(current.data()), current.size()},
                             error))
    return failed(command, "the current data cannot be kept: " + error + "; nothing was changed");
  std::printf("kept the current data in %s\n", keep.string().c_str());

  if (!lv::restore_backup(kLauncherFolder, *content, parts, error)) return failed(command, error);
  const bool running = tell_program();
  std::printf("restored %s from %s%s\n", part_list(parts).c_str(), file.c_str(),
              running ? " (the running program reads it again)" : "");
  return 0;
}

}  // namespace

int run_backup_command(const std::string& command, const std::vector<std::string>& args) {
  return command == "backup" ? run_backup(command, args) : run_restore(command, args);
}

}  // namespace ctl
