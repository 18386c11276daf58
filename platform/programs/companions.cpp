/*
 * Installs, finds and removes the companion programs listed in a fixed table inside the simulated
 * device. Each program file is a one-line script whose first line names a host program; it is made
 * executable on the host. installed state is read from an InstallDir value under
 * Software\Apps\<product>. install_companion writes that value last, after the files and the
 * shortcut, and undoes everything through uninstall_companion if any step fails.
 */
#include "platform/programs/companions.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/unicode.h"

#ifndef LUMIVALE_STAND_IN_PROGRAM
#define LUMIVALE_STAND_IN_PROGRAM ""
#endif

namespace platform {
namespace {

constexpr std::u16string_view kAppsKey = u"Software\\Apps\\";

// The first file of each entry is the one the shortcut starts and the installed check looks for.
const std::vector<Companion>& table() {
  static const std::vector<Companion> all = {
      {u"chatterly",
       u"NELM Chatterly",
       u"\\Program Files\\Chatterly",
       {u"Chatterly.exe"},
       u"\\Windows\\Start Menu\\Programs\\Chatterly.lnk"},
      {u"friendface",
       u"NELM Friendface",
       u"\\Program Files\\Friendface",
       {u"Friendface.exe"},
       u"\\Windows\\Start Menu\\Programs\\Friendface.lnk"},
      {u"weather",
       u"NELM Weather",
       u"\\Program Files\\Weather",
       {u"weather.exe", u"weatherdaemon.exe"},
       u"\\Windows\\Start Menu\\Programs\\Weather.lnk"},
  };
  return all;
}

bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// For example, folder "\Program Files\Weather" and "weather.exe" give "\Program
// Files\Weather\weather.exe".
std::u16string file_in(const Companion& c, std::u16string_view file) {
  return std::u16string(c.folder) + u"\\" + std::u16string(file);
}

}  // namespace

std::span<const Companion> companions() {
  return table();
}

const Companion* find_companion(std::u16string_view name) {
  for (const Companion& c : table()) {
    if (iequals(c.name, name)) return &c;
  }
  return nullptr;
}

bool companion_installed(const Companion& c) {
  Device* device = Device::current();
  RegValue value;
  if (!device ||
      device->registry().query(RegRoot::local_machine, std::u16string(kAppsKey) + std::u16string(c.product),
                               u"InstallDir", value) != RegStatus::ok)
    return false;
  // Uses the directory recorded at install time, not c.folder. It counts as installed only when
  // that value is non-empty and the first file exists there.
  const std::u16string dir = value.as_string();
  return !dir.empty() && file_exists(dir + u"\\" + std::u16string(c.files.front()));
}

std::string stand_in_program_file_text() {
  const char* env = std::getenv("LUMIVALE_STAND_IN");
  // The environment variable takes precedence over the value set when the program was built.
  const std::string host = env && *env ? env : LUMIVALE_STAND_IN_PROGRAM;
  return "#!" + host + "\n";
}

bool write_program_file(std::u16string_view path) {
  Device* device = Device::current();
  const std::string text = stand_in_program_file_text();
  if (!device || !write_whole_file(path, text.data(), text.size())) return false;
  const auto host = device->host_path(path);
  // Needs the file's host path so the execute bits can be set there; it fails when the path has no
  // host counterpart.
  return host && ::chmod(host->c_str(), 0755) == 0;
}

bool install_companion(const Companion& c, std::string* error) {
  Device* device = Device::current();
  if (!device) return fail(error, "no device");
  // The result is ignored here; a failure shows up in the folder check that follows.
  if (!directory_exists(u"\\Program Files")) create_directory(u"\\Program Files");
  if (!directory_exists(c.folder) && !create_directory(c.folder))
    return fail(error, "cannot create " + to_utf8(c.folder));
  for (const auto& file : c.files) {
    if (!write_program_file(file_in(c, file))) {
      uninstall_companion(c);
      return fail(error, "cannot write " + to_utf8(file_in(c, file)));
    }
  }
  // The shortcut text is a prefix followed by the quoted device path of the first file.
  const std::string shortcut = "22#\"" + to_utf8(file_in(c, c.files.front())) + "\"";
  if (!write_whole_file(c.shortcut, shortcut.data(), shortcut.size()) ||
      !device->registry().set(RegRoot::local_machine, std::u16string(kAppsKey) + std::u16string(c.product),
                              u"InstallDir", RegValue::string(c.folder))) {
    uninstall_companion(c);
    return fail(error, "cannot write the shortcut or the install key");
  }
  return true;
}

bool uninstall_companion(const Companion& c, std::string* error) {
  Device* device = Device::current();
  if (!device) return fail(error, "no device");
  // Each step runs even when an earlier one fails. Success is judged afterwards, from what is left
  // behind.
  for (const auto& file : c.files) delete_file(file_in(c, file));
  delete_file(c.shortcut);
  remove_directory(c.folder);
  device->registry().delete_key(RegRoot::local_machine, std::u16string(kAppsKey) + std::u16string(c.product));
  if (companion_installed(c) || file_exists(c.shortcut))
    return fail(error, "something of it could not be removed");
  return true;
}

}  // namespace platform
