// The weather the companion weather program obtains from its service: where
// the phone is, the temperature there as a text, the condition code (0-47,
// 48 not known) and whether the program shows the condition as a picture.
// lumivale-ctl sets it; the weather daemon publishes it under
// HKEY_CURRENT_USER\Software\NELM\Weather ("Top", "TopTemp", "TopCode",
// "Icon"), which is all that other programs see.
//
// It lives in ROOT/system/weather.state, UTF-8, one "name value" a line,
// replaced whole (written beside, flushed, renamed). A damaged file keeps
// what it can; without a file the service reports the default weather.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct Weather {
  static constexpr int kUnknownCode = 48;
  static constexpr size_t kMaxText = 64;

  std::u16string place = u"Lumivale City";  // empty: the service does not know where the phone is
  std::u16string temperature = u"18\u00B0";
  int code = 30;          // -1 to 48
  bool show_icon = true;  // the condition as a picture rather than the temperature
  bool operator==(const Weather&) const = default;
};

// Lines with unknown names, out-of-range values or texts that are too long
// are skipped (the defaults stay).
Weather parse_weather(std::string_view text);
std::string format_weather(const Weather& weather);

// The current device's weather (the default without a device or file).
Weather read_weather();
// False when there is no device or the write failed; the old file then stays.
bool write_weather(const Weather& weather);
// Back to the default weather (the file is removed).
bool reset_weather();

// Writes the four values the weather program publishes. False when the
// registry cannot be written.
bool publish_weather(const Weather& weather);

}  // namespace platform
