// Registered window messages: the device's list of names is
// ROOT/system/window_messages, one UTF-8 name a line; a name's number is
// 0xC000 plus its line. New names are appended under the list's lock and the
// list is replaced whole, so numbers never change once given.
#include "platform/window/window_registered.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/diag.h"
#include "platform/host_file.h"
#include "platform/unicode.h"
#include "platform/window/window.h"

namespace platform {
namespace {

constexpr size_t kMaxName = 255;
constexpr size_t kMaxNames = 0x4000 - 1;  // up to 0xFFFE

std::string read_list(const std::filesystem::path& file) {
  std::string text;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return text;
  text.resize(1u << 22);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  return text;
}

bool write_list(const std::filesystem::path& file, const std::vector<std::u16string>& names) {
  std::string text;
  for (const auto& n : names) text += to_utf8(n) + "\n";
  return write_host_file_whole(file, text);
}

}  // namespace

std::vector<std::u16string> parse_registered_messages(std::string_view text) {
  std::vector<std::u16string> names;
  size_t at = 0;
  while (at < text.size() && names.size() < kMaxNames) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    // A damaged line keeps its place (as an empty name nobody can register),
    // so the numbers of the names after it stay what they were.
    std::u16string name = from_utf8(std::string(text.substr(at, end - at)));
    if (name.size() > kMaxName) name.clear();
    names.push_back(std::move(name));
    at = end + 1;
  }
  return names;
}

uint32_t register_window_message(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxName || name.find(u'\n') != std::u16string_view::npos) return 0;
  Device* device = Device::current();
  if (!device) return 0;
  const std::filesystem::path file = device->system_dir() / "window_messages";
  const std::filesystem::path lock_file = device->system_dir() / "window_messages.lock";
  const int lock = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) return 0;
  while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  std::vector<std::u16string> names = parse_registered_messages(read_list(file));
  uint32_t number = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names[i].empty() && iequals(names[i], name)) {
      number = first_registered_message + static_cast<uint32_t>(i);
      break;
    }
  }
  if (!number && names.size() < kMaxNames) {
    names.emplace_back(name);
    if (write_list(file, names)) {
      number = first_registered_message + static_cast<uint32_t>(names.size() - 1);
    } else {
      diag("window system", "cannot write " + file.string());
    }
  }
  ::close(lock);
  return number;
}

}  // namespace platform
