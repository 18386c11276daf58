// lumivale-ctl phone: the phone's console. Without arguments it prints what
// every state reader of the launcher answers now; with a verb it plays one of
// the phone's events (a message arrives, the battery drains, the screen
// turns, the phone sleeps) on the simulated hardware.
#include <cstdio>
#include <string>

#include "device/device_control.h"
#include "device/system_state.h"
#include "platform/input_journal.h"
#include "platform/phone/phone.h"
#include "platform/phone/phone_verbs.h"
#include "platform/unicode.h"
#include "tools/ctl.h"
#include "tools/ctl_json.h"

namespace ctl {
namespace {

using Args = std::vector<std::string>;

int wrong(const std::string& verb, const std::string& accepted) {
  return usage("phone " + verb, accepted);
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

// One verb of the console's table (platform/phone/phone_verbs.h).
int play_phone(const Args& args, bool quiet) {
  const platform::phone::PhoneVerb* verb = platform::phone::find_phone_verb(args[0]);
  if (!verb) return wrong(args[0], "unknown verb; the verbs are " + platform::phone::phone_verb_names());
  const auto result = verb->run(verb->name, Args(args.begin() + 1, args.end()), true);
  using Status = platform::phone::VerbResult::Status;
  if (result.status == Status::wrong) return wrong(args[0], std::string(verb->accepted));
  if (result.status == Status::failed)
    return ctl::failed("phone " + args[0], result.error.empty()
                                               ? "the phone's state cannot be changed on this device"
                                               : result.error);
  // Replays and the monkey play many events: they keep the answers to themselves.
  if (!quiet) std::printf("%s\n", result.answer.c_str());
  return 0;
}

}  // namespace

std::string_view phone_help() {
  static const std::string text =
      "  phone [--json]            every state reader's answer, one \"reader_name value\" a line\n"
      "                            (unread_sms_count 12, signal_strength 0.75, bluetooth_on true,\n"
      "                            battery_status 0.40 8, get_profile 1, ...), then the hardware;\n"
      "                            --json: one JSON object of the same\n" +
      platform::phone::phone_verb_help();
  return text;
}

int run_phone(const std::vector<std::string>& args, bool quiet) {
  if (args.empty() || args[0] == "--json") return list_state(args);
  const int result = play_phone(args, quiet);
  if (result == 0) {
    // A console event reached the phone: a running recorder hears of it.
    platform::InputEvent event;
    event.kind = platform::InputKind::phone;
    event.words = args;
    platform::journal_input(event);
  }
  return result;
}

}  // namespace ctl
