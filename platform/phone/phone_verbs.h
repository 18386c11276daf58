// The phone console's verbs, one row each: what its arguments may be, how it
// changes the phone, how the stress run draws a random use of it, and its
// help line. lumivale-ctl phone, the recording's "phone" lines and the
// monkey all go through this table, so a use is taken or refused the same
// way wherever it is typed, recorded or drawn.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::phone {

// The stress run's random source (the monkey's seeded generator).
class VerbRandom {
 public:
  virtual ~VerbRandom() = default;
  // Uniform in [0, n), n > 0.
  virtual uint32_t below(uint32_t n) = 0;
  // Uniform in [low, high].
  int between(int low, int high) {
    return low + static_cast<int>(below(static_cast<uint32_t>(high - low + 1)));
  }
};

struct VerbResult {
  enum class Status { done, wrong, failed };
  Status status = Status::done;
  std::string answer;  // done and applied: the console's one line
  std::string error;   // failed: what went wrong; empty when the phone's state could not be written
};

using VerbArgs = std::vector<std::string>;

struct PhoneVerb {
  std::string_view name;
  std::string_view args;      // the arguments in the help: "N", "on|off"; empty for none
  std::string_view help;      // what it does (may be empty; "\n" continues on the next line)
  std::string_view accepted;  // a wrong use is told this: "takes on or off"
  // A recording's wrong line says "phone VERB " and this; empty: `accepted`.
  std::string_view recorded;
  // Checks `args` (the words after the verb) and, with `apply`, plays the
  // event. A wrong use is never applied.
  VerbResult (*run)(std::string_view verb, const VerbArgs& args, bool apply);
  // A random use for the stress run (the words after the verb); null for a
  // verb the stress run leaves alone (the tray program is no user input).
  VerbArgs (*draw)(VerbRandom& random);
};

// Every verb, in the help's order.
std::span<const PhoneVerb> phone_verbs();
const PhoneVerb* find_phone_verb(std::string_view name);

// "sms, email, ..., sleep, wake"
std::string phone_verb_names();

// The help's lines ("  phone sms|email|im|missed|tasks N    the unread or
// active count"); rows next to each other with the same arguments and text
// share a line.
std::string phone_verb_help();

// A recording's "phone" words (verb first): nothing when the console would
// take them, else the complaint ("phone rotate takes 0, 90, 180 or 270 ...").
std::string check_phone_words(const VerbArgs& words);

}  // namespace platform::phone
