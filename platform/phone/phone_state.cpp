/*
 * Keeps the phone's simulated hardware state in one text file per device and turns it to and from
 * a PhoneState. parse_phone_state passes each line that has a value to apply_line, which checks
 * syntax and range per field and leaves the default in place on anything it rejects.
 * format_phone_state writes the fields back under the names apply_line reads. read_phone_state
 * reads the file without locking. update_phone_state runs read, change and write under an
 * exclusive flock on a separate lock file, so two updaters never interleave.
 */
#include "platform/phone/phone_state.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "platform/device.h"
#include "platform/diag.h"
#include "platform/state_file.h"

namespace platform {
namespace {

// read_file never reads past this many bytes, so a 70000-byte file is parsed from its first 65536
// bytes only, and its last line may be cut.
constexpr size_t kMaxFile = 64 * 1024;

// The whole text must be one decimal integer inside [low, high]; "12x" fails because from_chars
// stops before the end. On failure `out` is left as it was.
bool parse_number(std::string_view text, int low, int high, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

// Only "0" and "1" are taken; any other text leaves `out` unchanged.
bool parse_flag(std::string_view text, bool& out) {
  int v = 0;
  if (!parse_number(text, 0, 1, v)) return false;
  out = v != 0;
  return true;
}

// 1 to 32 letters, digits, '_' or '-'; a blank or newline in the model would break the one-line
// "model X" form the formatter writes.
bool valid_model(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  for (char c : text)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
      return false;
  return true;
}

// Unknown names are ignored, and a value that fails its check leaves that field at whatever it
// held before.
void apply_line(std::string_view name, std::string_view value, PhoneState& s) {
  int n = 0;
  if (name == "model") {
    if (valid_model(value)) s.model = std::string(value);
  } else if (name == "battery_percent") {
    // Parsed as 0..255 and then narrowed: 150 is refused, while 255 is kept as the unknown level.
    if (parse_number(value, 0, 255, n) && (n <= 100 || n == battery::unknown_percent)) s.battery_percent = n;
  } else if (name == "battery_flag") {
    if (parse_number(value, 0, 255, n)) s.battery_flag = n;
  } else if (name == "memory_load") {
    if (parse_number(value, 0, 100, n)) s.memory_load = n;
  } else if (name == "bluetooth_mode") {
    if (parse_number(value, 0, 2, n)) s.bluetooth_mode = n;
  } else if (name == "tray") {
    parse_flag(value, s.tray_wanted);
  } else if (name == "sound") {
    if (parse_number(value, 0, 3, n)) s.sound = n;
  } else if (name == "orientation") {
    if (parse_number(value, 0, 3, n)) s.orientation = n;
  } else if (name == "asleep") {
    parse_flag(value, s.asleep);
  } else if (name == "swallow_release") {
    parse_flag(value, s.swallow_release);
  }
}

std::filesystem::path state_file(const Device& device) {
  return device.system_dir() / "phone.state";
}

// False only when the file cannot be opened; a short or failed read still returns true with
// whatever bytes arrived.
bool read_file(const std::filesystem::path& file, std::string& out) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  out.resize(kMaxFile);
  const size_t got = std::fread(out.data(), 1, out.size(), f);
  std::fclose(f);
  out.resize(got);
  return true;
}

}  // namespace

PhoneState parse_phone_state(std::string_view text) {
  PhoneState s;
  for_each_state_line(text, [&](std::string_view name, std::string_view value, bool has_value) {
    if (has_value) apply_line(name, value, s);
  });
  return s;
}

std::string format_phone_state(const PhoneState& s) {
  std::string out;
  if (!s.model.empty()) out += "model " + s.model + "\n";
  out += "battery_percent " + std::to_string(s.battery_percent) + "\n";
  out += "battery_flag " + std::to_string(s.battery_flag) + "\n";
  out += "memory_load " + std::to_string(s.memory_load) + "\n";
  out += "bluetooth_mode " + std::to_string(s.bluetooth_mode) + "\n";
  out += std::string("tray ") + (s.tray_wanted ? "1" : "0") + "\n";
  out += "sound " + std::to_string(s.sound) + "\n";
  out += "orientation " + std::to_string(s.orientation) + "\n";
  out += std::string("asleep ") + (s.asleep ? "1" : "0") + "\n";
  out += std::string("swallow_release ") + (s.swallow_release ? "1" : "0") + "\n";
  return out;
}

PhoneState read_phone_state() {
  Device* device = Device::current();
  std::string text;
  if (!device || !read_file(state_file(*device), text)) return {};
  return parse_phone_state(text);
}

bool update_phone_state(const std::function<void(PhoneState&)>& change) {
  Device* device = Device::current();
  if (!device) return false;
  const std::filesystem::path lock_file = device->system_dir() / "phone.lock";
  // The lock lives in its own file because the state file is replaced on every write, so a lock
  // held on the state file would stay on the old copy.
  const int lock = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) {
    diag("phone", "cannot open " + lock_file.string());
    return false;
  }
  // Retries only when a signal interrupts the wait for the lock.
  while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  std::string text;
  // A missing or unreadable file starts the change from the defaults.
  PhoneState state = read_file(state_file(*device), text) ? parse_phone_state(text) : PhoneState{};
  change(state);
  const bool ok = write_state_file(state_file(*device), format_phone_state(state));
  if (!ok) diag("phone", "cannot write " + state_file(*device).string());
  ::close(lock);
  return ok;
}

}  // namespace platform
