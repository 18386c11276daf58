/*
 * Keeps per-program switches as marker files named by program_file_key under the device's system
 * folder, so a switch is on exactly while its file exists. set_ignore_close creates or removes the
 * marker, and ignores_close only tests for it. Both go through marker, which rejects names that
 * cannot be a single file name.
 */
#include "platform/programs/program_switches.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/device.h"
#include "platform/programs/program_identity.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Rejects a missing device, an empty key, "." and ".." (which name folders) and keys holding a
// NUL. A key cannot contain a separator, because program_file_key keeps only the text after the
// last one.
std::optional<std::filesystem::path> marker(std::u16string_view program) {
  Device* device = Device::current();
  const std::u16string key = program_file_key(program);
  if (!device || key.empty() || key == u"." || key == u".." || key.find(u'\0') != std::u16string::npos)
    return std::nullopt;
  return device->system_dir() / "programs" / "ignore-close" / to_utf8(key);
}

}  // namespace

// Turning off succeeds when remove reports no error, which includes there being no marker. Turning
// on reports success by whether the marker exists afterwards, not by whether the write succeeded.
bool set_ignore_close(std::u16string_view program, bool on) {
  const auto file = marker(program);
  if (!file) return false;
  std::error_code ec;
  if (!on) {
    std::filesystem::remove(*file, ec);
    return !ec;
  }
  std::filesystem::create_directories(file->parent_path(), ec);
  std::ofstream(*file) << "1\n";
  return std::filesystem::exists(*file, ec);
}

bool ignores_close(std::u16string_view program) {
  const auto file = marker(program);
  std::error_code ec;
  return file && std::filesystem::exists(*file, ec);
}

}  // namespace platform
