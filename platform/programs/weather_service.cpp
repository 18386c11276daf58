/*
 * Keeps the weather in a device state file and publishes it to the registry. parse_weather and
 * format_weather convert between Weather and the file's "name value" lines. read_weather and
 * write_weather move that text to and from the current device's system folder, and publish_weather
 * copies the values into four registry values under the current user.
 */
#include "platform/programs/weather_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "platform/device.h"
#include "platform/registry.h"
#include "platform/state_file.h"
#include "platform/unicode.h"

namespace platform {
namespace {

constexpr size_t kMaxFile = 4096;
constexpr std::u16string_view kPublishedKey = u"Software\\NELM\\Weather";

// The whole text must be a decimal number within [low, high]; "12a" or an empty text fails and
// leaves out untouched.
bool parse_int(std::string_view text, int low, int high, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
  out = v;
  return true;
}

// A text of at most kMaxText characters without control characters.
bool parse_text(std::string_view text, std::u16string& out) {
  // Texts over kMaxText * 4 bytes (256) are refused before decoding; the character limit is
  // checked after decoding.
  if (text.size() > Weather::kMaxText * 4) return false;
  std::u16string t = from_utf8(text);
  if (t.size() > Weather::kMaxText) return false;
  for (char16_t c : t)
    if (c < 0x20 || c == 0x7F) return false;
  out = std::move(t);
  return true;
}

// A bad value leaves its field as it was, so the default or an earlier line stays. A name given
// twice keeps its last valid value.
void apply_line(std::string_view name, std::string_view value, Weather& w) {
  int n = 0;
  if (name == "place") {
    parse_text(value, w.place);
  } else if (name == "temperature") {
    parse_text(value, w.temperature);
  } else if (name == "code") {
    if (parse_int(value, -1, Weather::kUnknownCode, n)) w.code = n;
  } else if (name == "icon") {
    if (parse_int(value, 0, 1, n)) w.show_icon = n != 0;
  }
}

std::filesystem::path state_file(const Device& device) {
  return device.system_dir() / "weather.state";
}

}  // namespace

Weather parse_weather(std::string_view text) {
  Weather w;
  // "place" alone: the service does not know where the phone is.
  for_each_state_line(
      text, [&](std::string_view name, std::string_view value, bool) { apply_line(name, value, w); });
  return w;
}

std::string format_weather(const Weather& w) {
  std::string out;
  out += "place " + to_utf8(w.place) + "\n";
  out += "temperature " + to_utf8(w.temperature) + "\n";
  out += "code " + std::to_string(w.code) + "\n";
  out += std::string("icon ") + (w.show_icon ? "1" : "0") + "\n";
  return out;
}

Weather read_weather() {
  Device* device = Device::current();
  if (!device) return {};
  FILE* f = std::fopen(state_file(*device).c_str(), "rb");
  if (!f) return {};
  // At most kMaxFile bytes are read; the rest of a longer file is ignored.
  std::string text(kMaxFile, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  return parse_weather(text);
}

bool write_weather(const Weather& weather) {
  Device* device = Device::current();
  return device && write_state_file(state_file(*device), format_weather(weather));
}

bool reset_weather() {
  Device* device = Device::current();
  if (!device) return false;
  std::error_code ec;
  std::filesystem::remove(state_file(*device), ec);
  return !ec;
}

bool publish_weather(const Weather& w) {
  Device* device = Device::current();
  if (!device) return false;
  Registry& reg = device->registry();
  const std::u16string key(kPublishedKey);
  // Code -1 is stored as the DWORD 0xFFFFFFFF. The writes stop at the first failure, and values
  // already written stay.
  return reg.set(RegRoot::current_user, key, u"Top", RegValue::string(w.place)) &&
         reg.set(RegRoot::current_user, key, u"TopTemp", RegValue::string(w.temperature)) &&
         reg.set(RegRoot::current_user, key, u"Icon", RegValue::dword(w.show_icon ? 1 : 0)) &&
         reg.set(RegRoot::current_user, key, u"TopCode", RegValue::dword(static_cast<uint32_t>(w.code)));
}

}  // namespace platform
