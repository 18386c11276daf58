// The weather program's service state (ROOT/system/weather.state), which
// lumivale-ctl writes and the weather daemon reads.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/programs/weather_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::Weather weather = platform::parse_weather(text);
  // What was read is within range, and writing it back reads the same.
  if (weather.code < -1 || weather.code > platform::Weather::kUnknownCode ||
      weather.place.size() > platform::Weather::kMaxText ||
      weather.temperature.size() > platform::Weather::kMaxText)
    std::abort();
  if (!(platform::parse_weather(platform::format_weather(weather)) == weather)) std::abort();
  return 0;
}
