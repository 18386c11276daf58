// lumivale-ctl phone: the phone's console. Without arguments it prints what
// every state reader of the launcher answers now; with a verb it plays one of
// the phone's events (a message arrives, the battery drains, the screen
// turns, the phone sleeps) on the simulated hardware.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "device/device_control.h"
#include "device/system_state.h"
#include "platform/input_journal.h"
#include "platform/phone/phone.h"
#include "platform/phone/phone_notice.h"
#include "platform/unicode.h"
#include "tools/ctl.h"
#include "tools/ctl_json.h"

namespace ctl {
namespace {

using platform::phone::Counter;
using Args = std::vector<std::string>;

int wrong(const std::string& verb, const std::string& accepted) {
  return usage("phone " + verb, accepted);
}

int failed(const std::string& verb) {
  return ctl::failed("phone " + verb, "the phone's state cannot be changed on this device");
}

// Replays and the monkey play many events: they keep the answers to themselves.
bool quiet_answers = false;

int done(bool ok, const std::string& verb, const std::string& line) {
  if (!ok) return failed(verb);
  if (!quiet_answers) std::printf("%s\n", line.c_str());
  return 0;
}

std::optional<long> number(const std::string& text, long low, long high) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno || *end || v < low || v > high || text[0] == '+' || text[0] == ' ') return std::nullopt;
  return v;
}

std::string two_places(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

const char* yes(bool v) {
  return v ? "true" : "false";
}

// Every reader's answer: "name value" lines, or with --json one object.
int list_state(const Args& args) {
  const bool json = args.size() == 1 && args[0] == "--json";
  if (!args.empty() && !json) return wrong("", "the state listing takes no arguments but --json");
  const auto [level, flags] = lv::battery_status();
  const auto [physical, virtual_memory] = lv::memory_usage();
  const std::string operator_name = platform::to_utf8(lv::operator_name(u"(none)"));
  const std::vector<std::pair<std::string, nlohmann::json>> facts = {
      {"unread_email_count", lv::unread_email_count()},
      {"unread_sms_count", lv::unread_sms_count()},
      {"unread_im_count", lv::unread_im_count()},
      {"active_task_count", lv::active_task_count()},
      {"missed_call_count", lv::missed_call_count()},
      {"operator_name", operator_name},
      {"signal_strength", lv::signal_strength()},
      {"wifi_on", lv::wifi_on()},
      {"bluetooth_on", lv::bluetooth_on()},
      {"cradled", lv::cradled()},
      {"alarm_set", lv::alarm_set()},
      {"battery_status", {{"level", level}, {"flags", flags}}},
      {"memory_usage", {{"physical", physical}, {"virtual", virtual_memory}}},
      {"get_profile", lv::get_profile()},
      {"display_orientation", lv::display_orientation()},
      // The hardware behind the readers.
      {"phone_model", platform::phone::model().name},
      {"bluetooth_mode", platform::phone::bluetooth_mode()},
      {"bttray", platform::phone::tray_running() ? "running" : "stopped"},
      {"asleep", platform::phone::asleep()},
  };
  if (json) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [name, value] : facts) object[name] = value;
    print_json(object);
    return 0;
  }
  for (const auto& [name, value] : facts) {
    std::string text;
    if (name == "battery_status") {
      text = two_places(level) + " " + std::to_string(flags);
    } else if (name == "memory_usage") {
      text = two_places(physical) + " " + two_places(virtual_memory);
    } else if (value.is_boolean()) {
      text = yes(value.get<bool>());
    } else if (value.is_number_float()) {
      text = two_places(value.get<double>());
    } else if (value.is_string()) {
      text = value.get<std::string>();
    } else {
      text = value.dump();
    }
    std::printf("%s %s\n", name.c_str(), text.c_str());
  }
  return 0;
}

int counter(const std::string& verb, const Args& args) {
  static const std::map<std::string, std::pair<Counter, const char*>> kCounters = {
      {"sms", {Counter::sms, "unread SMS"}},
      {"email", {Counter::email, "unread e-mails"}},
      {"im", {Counter::im, "unread instant messages"}},
      {"missed", {Counter::missed_calls, "missed calls"}},
      {"tasks", {Counter::tasks, "active tasks"}}};
  const auto& [which, what] = kCounters.at(verb);
  const auto n = args.size() == 1 ? number(args[0], 0, 99999) : std::nullopt;
  if (!n) return wrong(verb, "takes one count N from 0 to 99999");
  return done(platform::phone::set_counter(which, static_cast<uint32_t>(*n)), verb,
              std::string(what) + ": " + std::to_string(*n));
}

int operator_verb(const Args& args) {
  if (args.size() != 1 || args[0].empty())
    return wrong("operator", "takes a NAME, or --none for no operator");
  if (args[0] == "--none")
    return done(platform::phone::set_operator(std::nullopt), "operator", "operator: none");
  return done(platform::phone::set_operator(platform::from_utf8(args[0])), "operator",
              "operator: " + args[0]);
}

int signal(const Args& args) {
  const auto n = args.size() == 1 ? number(args[0], 0, 100) : std::nullopt;
  if (!n) return wrong("signal", "takes a PERCENT from 0 to 100");
  return done(platform::phone::set_signal(static_cast<int>(*n)), "signal",
              "signal strength: " + args[0] + "%");
}

int battery(const Args& args) {
  namespace b = platform::battery;
  static const std::map<std::string, int> kFlags = {{"high", b::high},
                                                    {"low", b::low},
                                                    {"critical", b::critical},
                                                    {"charging", b::charging},
                                                    {"none", b::no_battery}};
  constexpr const char* kAccepted =
      "takes PERCENT (0-100) or unknown, then optionally high, low, critical, charging or none";
  if (args.empty() || args.size() > 2) return wrong("battery", kAccepted);
  std::optional<long> percent =
      args[0] == "unknown" ? std::optional<long>(b::unknown_percent) : number(args[0], 0, 100);
  if (!percent) return wrong("battery", kAccepted);
  std::optional<int> flag;
  if (args.size() == 2) {
    const auto it = kFlags.find(args[1]);
    if (it == kFlags.end()) return wrong("battery", kAccepted);
    flag = it->second;
  }
  const int p = static_cast<int>(*percent);
  const int f = flag ? *flag : platform::phone::battery_flag_for(p);
  return done(platform::phone::set_battery(p, flag), "battery",
              "battery: " + (p == b::unknown_percent ? std::string("unknown") : std::to_string(p) + "%") +
                  ", flag " + std::to_string(f));
}

int bluetooth(const Args& args) {
  static const std::map<std::string, int> kModes = {{"off", 0}, {"on", 1}, {"discoverable", 2}};
  const auto it = args.size() == 1 ? kModes.find(args[0]) : kModes.end();
  if (it == kModes.end()) return wrong("bluetooth", "takes off, on or discoverable");
  static const char* kNames[] = {"off", "on (connectable)", "discoverable"};
  return done(platform::phone::set_bluetooth_mode(it->second), "bluetooth",
              std::string("Bluetooth radio: ") + kNames[it->second]);
}

std::optional<bool> on_off(const Args& args) {
  if (args.size() != 1) return std::nullopt;
  if (args[0] == "on") return true;
  if (args[0] == "off") return false;
  return std::nullopt;
}

int bttray(const Args& args) {
  const auto run = on_off(args);
  if (!run) return wrong("bttray", "takes on or off");
  std::string error;
  if (!platform::phone::set_tray(*run, &error)) {
    std::fprintf(stderr, "lumivale-ctl phone bttray: %s\n", error.c_str());
    return 1;
  }
  if (!quiet_answers) std::printf("Bluetooth tray: %s\n", *run ? "running" : "stopped");
  return 0;
}

int switch_verb(const std::string& verb, const Args& args) {
  const auto on = on_off(args);
  if (!on) return wrong(verb, "takes on or off");
  if (verb == "wifi")
    return done(platform::phone::set_wifi(*on), verb, std::string("Wi-Fi: ") + (*on ? "on" : "off"));
  if (verb == "cradle")
    return done(platform::phone::set_cradled(*on), verb, std::string("cradle: ") + (*on ? "in" : "out"));
  return done(platform::phone::set_alarm(*on), verb, std::string("alarm: ") + (*on ? "set" : "cleared"));
}

int profile(const Args& args) {
  namespace s = platform::sound_type;
  static const std::map<std::string, int> kSounds = {
      {"ring", s::on}, {"vibrate", s::vibrate}, {"silent", s::none}};
  const auto it = args.size() == 1 ? kSounds.find(args[0]) : kSounds.end();
  if (it == kSounds.end()) return wrong("profile", "takes ring, vibrate or silent");
  return done(platform::phone::set_sound(it->second), "profile", "sound profile: " + args[0]);
}

int memory(const Args& args) {
  const auto n = args.size() == 1 ? number(args[0], 0, 100) : std::nullopt;
  if (!n) return wrong("memory", "takes a PERCENT of memory in use, from 0 to 100");
  return done(platform::phone::set_memory_load(static_cast<int>(*n)), "memory",
              "memory in use: " + args[0] + "%");
}

int rotate(const Args& args) {
  const auto n = args.size() == 1 ? number(args[0], 0, 270) : std::nullopt;
  if (!n || *n % 90 != 0) return wrong("rotate", "takes 0, 90, 180 or 270 (degrees)");
  const int turns = static_cast<int>(*n / 90);
  const platform::DeviceProfile& model = platform::phone::model();
  const platform::DeviceProfile turned = platform::phone::turned_profile(model, turns);
  return done(platform::phone::rotate(turns), "rotate",
              "screen: " + args[0] + " degrees, " + std::to_string(turned.screen_width) + "x" +
                  std::to_string(turned.screen_height));
}

int power(const std::string& verb, const Args& args) {
  if (!args.empty()) return wrong(verb, "takes no arguments");
  if (verb == "sleep") return done(platform::phone::sleep(), verb, "phone: asleep");
  return done(platform::phone::wake(), verb, "phone: awake");
}

int play_phone(const std::vector<std::string>& args) {
  const std::string& verb = args[0];
  const Args rest(args.begin() + 1, args.end());
  if (verb == "sms" || verb == "email" || verb == "im" || verb == "missed" || verb == "tasks")
    return counter(verb, rest);
  if (verb == "operator") return operator_verb(rest);
  if (verb == "signal") return signal(rest);
  if (verb == "battery") return battery(rest);
  if (verb == "bluetooth") return bluetooth(rest);
  if (verb == "bttray") return bttray(rest);
  if (verb == "wifi" || verb == "cradle" || verb == "alarm") return switch_verb(verb, rest);
  if (verb == "profile") return profile(rest);
  if (verb == "memory") return memory(rest);
  if (verb == "rotate") return rotate(rest);
  if (verb == "sleep" || verb == "wake") return power(verb, rest);
  return wrong(
      verb,
      "unknown verb; the verbs are sms, email, im, missed, tasks, operator, signal, battery, bluetooth, "
      "bttray, wifi, cradle, alarm, profile, memory, rotate, sleep, wake");
}

}  // namespace

int run_phone(const std::vector<std::string>& args, bool quiet) {
  if (args.empty() || args[0] == "--json") return list_state(args);
  quiet_answers = quiet;
  const int result = play_phone(args);
  if (result == 0) {
    // A console event reached the phone: a running recorder hears of it.
    std::string event = "phone";
    for (const auto& word : args) event += " " + platform::journal_word(word);
    platform::journal_input(event);
  }
  return result;
}

}  // namespace ctl
