/*
 * Builds the phone console's verbs as one table whose rows each pair a checking-and-applying
 * function with a random-use drawer and help texts, plus lookups, help formatting and checking of
 * recorded words over it. Each run function validates its words first and answers wrong on a bad
 * use. Called without `apply`, it stops there. Called with it, it calls the matching phone setter
 * through outcome, which turns the setter's bool into done with a console line or failed.
 * check_phone_words reuses the same run functions without applying, and phone_verb_help merges
 * neighbouring rows that share arguments and help.
 */
#include "platform/phone/phone_verbs.h"

#include <array>
#include <optional>

#include "platform/phone/phone.h"
#include "platform/phone/phone_notice.h"
#include "platform/unicode.h"

namespace platform::phone {
namespace {

using Status = VerbResult::Status;

// A number is decimal digits only (no sign, no blanks), at most ten of them:
// "090" is 90 at the console and in a recording alike.
std::optional<int> number(const VerbArgs& args, size_t at, int low, int high) {
  // The ten-digit cap keeps the long long accumulation far from overflow before the range check;
  // eleven digits such as "12345678901" are refused outright.
  if (at >= args.size()) return std::nullopt;
  const std::string& text = args[at];
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return std::nullopt;
  return static_cast<int>(v);
}

// The index of args[0] in `words` when it is the only argument.
std::optional<size_t> one_of(const VerbArgs& args, std::span<const std::string_view> words) {
  // Exactly one word, compared case-sensitively; the index it returns selects from arrays laid out
  // in the same order as `words`.
  if (args.size() != 1) return std::nullopt;
  for (size_t i = 0; i < words.size(); ++i)
    if (args[0] == words[i]) return i;
  return std::nullopt;
}

VerbResult wrong() {
  return {Status::wrong, {}, {}};
}

// The outcome of an applied change; a check alone only says the use is right.
VerbResult outcome(bool apply, const auto& change, std::string answer) {
  // Without `apply` the default result is done with an empty answer; check_phone_words only tests
  // that the status is not wrong.
  if (!apply) return {};
  if (!change()) return {Status::failed, {}, {}};
  return {Status::done, std::move(answer), {}};
}

// below(size) gives a uniform index, so `values` must not be empty.
std::string pick(VerbRandom& random, std::span<const char* const> values) {
  return values[random.below(static_cast<uint32_t>(values.size()))];
}

// Index 0 is "on", so callers read `*i == 0` as switched on.
constexpr std::array<std::string_view, 2> kOnOff = {"on", "off"};

// Serves all five count verbs: the count is checked before the verb picks its row, so "missed 3"
// sets Counter::missed_calls to 3 and answers "missed calls: 3".
VerbResult counter(std::string_view verb, const VerbArgs& args, bool apply) {
  struct Kind {
    std::string_view verb;
    Counter counter;
    const char* what;
  };
  static constexpr Kind kKinds[] = {{"sms", Counter::sms, "unread SMS"},
                                    {"email", Counter::email, "unread e-mails"},
                                    {"im", Counter::im, "unread instant messages"},
                                    {"missed", Counter::missed_calls, "missed calls"},
                                    {"tasks", Counter::tasks, "active tasks"}};
  const auto n = args.size() == 1 ? number(args, 0, 0, 99999) : std::nullopt;
  if (!n) return wrong();
  for (const Kind& k : kKinds) {
    if (k.verb != verb) continue;
    return outcome(
        apply, [&] { return set_counter(k.counter, static_cast<uint32_t>(*n)); },
        std::string(k.what) + ": " + std::to_string(*n));
  }
  return wrong();
}

// Draws 0 to 120, well inside the accepted 0 to 99999.
VerbArgs draw_count(VerbRandom& random) {
  return {std::to_string(random.between(0, 120))};
}

// "--none" clears the operator; any other non-empty word becomes the name after conversion from
// UTF-8.
VerbResult operator_verb(std::string_view, const VerbArgs& args, bool apply) {
  if (args.size() != 1 || args[0].empty()) return wrong();
  if (args[0] == "--none")
    return outcome(
        apply, [] { return set_operator(std::nullopt); }, "operator: none");
  return outcome(
      apply, [&] { return set_operator(from_utf8(args[0])); }, "operator: " + args[0]);
}

// One draw in four clears the operator.
VerbArgs draw_operator(VerbRandom& random) {
  static constexpr const char* kNames[] = {"--none", "Vale", "Lumi", "Net 4"};
  return {pick(random, kNames)};
}

VerbResult signal(std::string_view, const VerbArgs& args, bool apply) {
  const auto n = args.size() == 1 ? number(args, 0, 0, 100) : std::nullopt;
  if (!n) return wrong();
  return outcome(
      apply, [&] { return set_signal(*n); }, "signal strength: " + std::to_string(*n) + "%");
}

// Shared by signal, battery and memory, so the stress run only ever draws a plain battery level,
// never "unknown" or a flag.
VerbArgs draw_percent(VerbRandom& random) {
  return {std::to_string(random.between(0, 100))};
}

// The second word goes through one_of by wrapping it in a one-element VerbArgs. Without a flag the
// answer shows battery_flag_for(level) while set_battery gets no flag. "battery unknown charging"
// passes 255 and flag 8 and answers "battery: unknown, flag 8".
VerbResult battery_verb(std::string_view, const VerbArgs& args, bool apply) {
  static constexpr std::array<std::string_view, 5> kFlagNames = {"high", "low", "critical", "charging",
                                                                 "none"};
  static constexpr std::array<int, 5> kFlags = {battery::high, battery::low, battery::critical,
                                                battery::charging, battery::no_battery};
  if (args.empty() || args.size() > 2) return wrong();
  const auto percent =
      args[0] == "unknown" ? std::optional<int>(battery::unknown_percent) : number(args, 0, 0, 100);
  if (!percent) return wrong();
  std::optional<int> flag;
  if (args.size() == 2) {
    const auto i = one_of(VerbArgs{args[1]}, kFlagNames);
    if (!i) return wrong();
    flag = kFlags[*i];
  }
  const int p = *percent;
  const int f = flag ? *flag : battery_flag_for(p);
  return outcome(
      apply, [&] { return set_battery(p, flag); },
      "battery: " + (p == battery::unknown_percent ? std::string("unknown") : std::to_string(p) + "%") +
          ", flag " + std::to_string(f));
}

// The matched index doubles as the mode number: 0 off, 1 connectable, 2 discoverable.
VerbResult bluetooth(std::string_view, const VerbArgs& args, bool apply) {
  static constexpr std::array<std::string_view, 3> kModes = {"off", "on", "discoverable"};
  static constexpr const char* kNames[] = {"off", "on (connectable)", "discoverable"};
  const auto mode = one_of(args, kModes);
  if (!mode) return wrong();
  return outcome(
      apply, [&] { return set_bluetooth_mode(static_cast<int>(*mode)); },
      std::string("Bluetooth radio: ") + kNames[*mode]);
}

VerbArgs draw_bluetooth(VerbRandom& random) {
  static constexpr const char* kModes[] = {"off", "on", "discoverable"};
  return {pick(random, kModes)};
}

// Handled without outcome because set_tray reports an error text, which goes into the failed
// result's error.
VerbResult bttray(std::string_view, const VerbArgs& args, bool apply) {
  const auto i = one_of(args, kOnOff);
  if (!i) return wrong();
  if (!apply) return {};
  const bool run = *i == 0;
  std::string error;
  if (!set_tray(run, &error)) return {Status::failed, {}, error};
  return {Status::done, std::string("Bluetooth tray: ") + (run ? "running" : "stopped"), {}};
}

// Shared by wifi, cradle and alarm; any verb that is neither wifi nor cradle sets the alarm.
VerbResult switch_verb(std::string_view verb, const VerbArgs& args, bool apply) {
  const auto i = one_of(args, kOnOff);
  if (!i) return wrong();
  const bool on = *i == 0;
  if (verb == "wifi")
    return outcome(
        apply, [&] { return set_wifi(on); }, std::string("Wi-Fi: ") + args[0]);
  if (verb == "cradle")
    return outcome(
        apply, [&] { return set_cradled(on); }, std::string("cradle: ") + (on ? "in" : "out"));
  return outcome(
      apply, [&] { return set_alarm(on); }, std::string("alarm: ") + (on ? "set" : "cleared"));
}

// "on" twice: a switch is drawn on two times in three.
VerbArgs draw_switch(VerbRandom& random) {
  static constexpr const char* kValues[] = {"on", "off", "on"};
  return {pick(random, kValues)};
}

VerbResult profile(std::string_view, const VerbArgs& args, bool apply) {
  static constexpr std::array<std::string_view, 3> kNames = {"ring", "vibrate", "silent"};
  // ring maps to sound_type::on, vibrate to vibrate and silent to none; this verb never selects a
  // sound file.
  static constexpr std::array<int, 3> kSounds = {sound_type::on, sound_type::vibrate, sound_type::none};
  const auto i = one_of(args, kNames);
  if (!i) return wrong();
  return outcome(
      apply, [&] { return set_sound(kSounds[*i]); }, "sound profile: " + args[0]);
}

VerbArgs draw_profile(VerbRandom& random) {
  static constexpr const char* kNames[] = {"ring", "vibrate", "silent"};
  return {pick(random, kNames)};
}

VerbResult memory(std::string_view, const VerbArgs& args, bool apply) {
  const auto n = args.size() == 1 ? number(args, 0, 0, 100) : std::nullopt;
  if (!n) return wrong();
  return outcome(
      apply, [&] { return set_memory_load(*n); }, "memory in use: " + std::to_string(*n) + "%");
}

// Only 0, 90, 180 or 270 pass: 180 becomes 2 quarter turns. The answer's size comes from
// turned_profile on the model before rotate runs, so a 240x320 model turned by 90 answers
// "320x240".
VerbResult rotate_verb(std::string_view, const VerbArgs& args, bool apply) {
  const auto degrees = args.size() == 1 ? number(args, 0, 0, 270) : std::nullopt;
  if (!degrees || *degrees % 90 != 0) return wrong();
  const int turns = *degrees / 90;
  if (!apply) return {};
  const DeviceProfile turned = turned_profile(model(), turns);
  return outcome(
      apply, [&] { return rotate(turns); },
      "screen: " + std::to_string(*degrees) + " degrees, " + std::to_string(turned.screen_width) + "x" +
          std::to_string(turned.screen_height));
}

// Each of 0, 90, 180 and 270 degrees is equally likely.
VerbArgs draw_rotate(VerbRandom& random) {
  return {std::to_string(random.below(4) * 90)};
}

// The "sleep" verb puts the phone to sleep; any other verb routed here wakes it.
VerbResult power(std::string_view verb, const VerbArgs& args, bool apply) {
  if (!args.empty()) return wrong();
  if (verb == "sleep")
    return outcome(
        apply, [] { return sleep(); }, "phone: asleep");
  return outcome(
      apply, [] { return wake(); }, "phone: awake");
}

VerbArgs draw_nothing(VerbRandom&) {
  return {};
}

// The console's wording names N; the recorded wording, used by check_phone_words, leaves it out.
constexpr std::string_view kCount = "takes one count N from 0 to 99999";
constexpr std::string_view kCountRecorded = "takes a count from 0 to 99999";
constexpr std::string_view kCountHelp = "the unread or active count";
constexpr std::string_view kOnOffAccepted = "takes on or off";
constexpr std::string_view kSleepHelp =
    "the phone sleeps (screen dark, program deactivated) or wakes;\na key or a tap wakes it too";

// clang-format off
constexpr PhoneVerb kVerbs[] = {
    {"sms", "N", kCountHelp, kCount, kCountRecorded, counter, draw_count},
    {"email", "N", kCountHelp, kCount, kCountRecorded, counter, draw_count},
    {"im", "N", kCountHelp, kCount, kCountRecorded, counter, draw_count},
    {"missed", "N", kCountHelp, kCount, kCountRecorded, counter, draw_count},
    {"tasks", "N", kCountHelp, kCount, kCountRecorded, counter, draw_count},
    {"operator", "NAME | operator --none", "", "takes a NAME, or --none", "", operator_verb, draw_operator},
    {"signal", "PERCENT", "", "takes a PERCENT from 0 to 100", "takes a percent from 0 to 100", signal,
     draw_percent},
    {"battery", "PERCENT|unknown [high|low|critical|charging|none]",
     "the level and the flag (without one the level gives it)",
     "takes PERCENT (0-100) or unknown, then optionally high, low, critical, charging or none", "",
     battery_verb, draw_percent},
    {"bluetooth", "off|on|discoverable", "the radio", "takes off, on or discoverable", "", bluetooth,
     draw_bluetooth},
    {"bttray", "on|off", "the Bluetooth tray program runs or not", kOnOffAccepted, "", bttray, nullptr},
    {"wifi", "on|off", "", kOnOffAccepted, "", switch_verb, draw_switch},
    {"cradle", "on|off", "", kOnOffAccepted, "", switch_verb, draw_switch},
    {"alarm", "on|off", "", kOnOffAccepted, "", switch_verb, draw_switch},
    {"profile", "ring|vibrate|silent", "", "takes ring, vibrate or silent", "", profile, draw_profile},
    {"memory", "PERCENT", "the share of memory in use", "takes a PERCENT of memory in use, from 0 to 100",
     "takes a percent from 0 to 100", memory, draw_percent},
    {"rotate", "0|90|180|270", "turn the screen (a running program gets the new size)",
     "takes 0, 90, 180 or 270 (degrees)", "", rotate_verb, draw_rotate},
    {"sleep", "", kSleepHelp, "takes no arguments", "", power, draw_nothing},
    {"wake", "", kSleepHelp, "takes no arguments", "", power, draw_nothing},
};
// clang-format on

}  // namespace

std::span<const PhoneVerb> phone_verbs() {
  return kVerbs;
}

// Linear search for an exact name; null when no row matches.
const PhoneVerb* find_phone_verb(std::string_view name) {
  for (const PhoneVerb& v : kVerbs)
    if (v.name == name) return &v;
  return nullptr;
}

std::string phone_verb_names() {
  std::string out;
  for (const PhoneVerb& v : kVerbs) out += (out.empty() ? "" : ", ") + std::string(v.name);
  return out;
}

// The synopsis is padded to column 28 when that leaves at least two blanks. Otherwise two blanks
// follow it if the help's first line still ends by column 92, or else the help starts on a new
// indented line. "  phone sms|email|im|missed|tasks N" is 35 characters, and 35 + 2 + 26 = 63
// fits, so the help follows two blanks.
std::string phone_verb_help() {
  constexpr size_t kTextColumn = 28;
  constexpr size_t kLineWidth = 92;
  std::string out;
  const std::span<const PhoneVerb> verbs = kVerbs;
  for (size_t i = 0; i < verbs.size();) {
    std::string line = "  phone " + std::string(verbs[i].name);
    size_t j = i + 1;
    for (; j < verbs.size() && verbs[j].args == verbs[i].args && verbs[j].help == verbs[i].help; ++j)
      line += "|" + std::string(verbs[j].name);
    if (!verbs[i].args.empty()) line += " " + std::string(verbs[i].args);
    const std::string_view help = verbs[i].help;
    if (!help.empty()) {
      // At the text's column, or two blanks after a long synopsis when the
      // first line stays short enough; else on a line of its own.
      const size_t first = help.find('\n') == std::string_view::npos ? help.size() : help.find('\n');
      if (line.size() + 1 < kTextColumn)
        line += std::string(kTextColumn - line.size(), ' ');
      else if (line.size() + 2 + first <= kLineWidth)
        line += "  ";
      else
        line += "\n" + std::string(kTextColumn, ' ');
      // Each "\n" in the help starts a new line indented to the text column.
      for (const char c : help) line += c == '\n' ? "\n" + std::string(kTextColumn, ' ') : std::string(1, c);
    }
    out += line + "\n";
    i = j;
  }
  return out;
}

// An empty result means the words are accepted. Otherwise the complaint uses the recorded wording
// when a row has one: {"signal", "200"} gives "phone signal takes a percent from 0 to 100".
std::string check_phone_words(const VerbArgs& words) {
  if (words.empty()) return "phone needs a VERB (sms, battery, rotate, ...)";
  const PhoneVerb* verb = find_phone_verb(words[0]);
  if (!verb) return "unknown phone verb '" + words[0] + "' (" + phone_verb_names() + ")";
  const VerbArgs args(words.begin() + 1, words.end());
  if (verb->run(verb->name, args, false).status != Status::wrong) return {};
  return "phone " + words[0] + " " + std::string(verb->recorded.empty() ? verb->accepted : verb->recorded);
}

}  // namespace platform::phone
