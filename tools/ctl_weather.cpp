// lumivale-ctl weather: the weather the companion weather program's service
// reports. The weather daemon publishes it for the home screen's weather
// icon when it runs (the icon starts it every 30 minutes); --publish does
// what the daemon's next run would do at once.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/programs/weather_service.h"
#include "platform/registry.h"
#include "platform/unicode.h"
#include "tools/ctl.h"

namespace ctl {
namespace {

using platform::Weather;

int wrong(const std::string& what) {
  return usage("weather", what);
}

int failed(const std::string& what) {
  return ctl::failed("weather", what);
}

// Decimal only, at most three characters, from -1 to Weather::kUnknownCode. A leading '+' or space
// is refused although strtol would take it, so "-1" passes and "+5" and "0048" fail.
bool parse_code(const std::string& text, int& out) {
  if (text.empty() || text.size() > 3) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno || *end || v < -1 || v > Weather::kUnknownCode || text[0] == '+' || text[0] == ' ') return false;
  out = static_cast<int>(v);
  return true;
}

// Length is counted in UTF-16 units up to kMaxText. Control characters below 0x20 and DEL are
// refused. An empty text passes, which is why set checks PLACE for emptiness itself.
bool valid_text(const std::u16string& text) {
  if (text.size() > Weather::kMaxText) return false;
  for (char16_t c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

void print_weather(const char* label, const Weather& w) {
  std::printf("%s place=%s temperature=%s code=%d icon=%d\n", label, platform::to_utf8(w.place).c_str(),
              platform::to_utf8(w.temperature).c_str(), w.code, w.show_icon ? 1 : 0);
}

// What the weather program published last, as the icon reads it.
void print_published() {
  platform::Registry& reg = platform::Device::current()->registry();
  const std::u16string key = u"Software\\NELM\\Weather";
  platform::RegValue v;
  // A missing value prints "(none)". Both lambdas share v, and each query overwrites it.
  const auto text = [&](const char16_t* name) {
    return reg.query(platform::RegRoot::current_user, key, name, v) == platform::RegStatus::ok
               ? platform::to_utf8(v.as_string())
               : std::string("(none)");
  };
  const auto number = [&](const char16_t* name) {
    if (reg.query(platform::RegRoot::current_user, key, name, v) != platform::RegStatus::ok || !v.as_dword())
      return std::string("(none)");
    // DWORDs print as signed, so a stored 0xFFFFFFFF shows as -1.
    return std::to_string(static_cast<int32_t>(*v.as_dword()));
  };
  const std::string top = text(u"Top"), temp = text(u"TopTemp");
  const std::string code = number(u"TopCode"), icon = number(u"Icon");
  std::printf("published place=%s temperature=%s code=%s icon=%s\n", top.c_str(), temp.c_str(), code.c_str(),
              icon.c_str());
}

}  // namespace

int run_weather(const std::vector<std::string>& all) {
  std::vector<std::string> args;
  bool publish = false;
  bool icon = true;
  // Flags may appear anywhere and are removed before the verb is read. Between --icon and --text
  // the last one wins; the icon is shown by default.
  for (const auto& a : all) {
    if (a == "--publish")
      publish = true;
    else if (a == "--icon" || a == "--text")
      icon = a == "--icon";
    else
      args.push_back(a);
  }
  if (args.empty()) {
    // Without a verb nothing is written: only the service's weather and the published values are
    // printed.
    if (publish) return wrong("--publish goes with set, nowhere or default");
    print_weather("service", platform::read_weather());
    print_published();
    return 0;
  }
  Weather weather;
  const std::string& verb = args[0];
  if (verb == "set") {
    if (args.size() != 4) return wrong("set needs PLACE TEMPERATURE CODE");
    weather.place = platform::from_utf8(args[1]);
    weather.temperature = platform::from_utf8(args[2]);
    if (weather.place.empty() || !valid_text(weather.place) || !valid_text(weather.temperature))
      return wrong("PLACE and TEMPERATURE are texts of 1-64 characters (TEMPERATURE may be empty)");
    if (!parse_code(args[3], weather.code)) return wrong("CODE is -1 to 48");
    weather.show_icon = icon;
    if (!platform::write_weather(weather)) return failed("cannot write the weather");
  } else if (verb == "nowhere" && args.size() == 1) {
    weather.place.clear();
    weather.temperature.clear();
    weather.code = Weather::kUnknownCode;
    weather.show_icon = false;
    if (!platform::write_weather(weather)) return failed("cannot write the weather");
  } else if (verb == "default" && args.size() == 1) {
    if (!platform::reset_weather()) return failed("cannot remove the weather file");
  } else {
    return wrong("unknown verb or arguments '" + verb + "'");
  }
  // The weather is read back after every change, so what is printed and published is what the
  // service stored, not what was parsed.
  weather = platform::read_weather();
  print_weather("service", weather);
  // Publishing happens only after a successful write or reset.
  if (publish && !platform::publish_weather(weather)) return failed("cannot publish the weather");
  if (publish) print_published();
  return 0;
}

}  // namespace ctl
