/*
 * Generates random monkey input. `MonkeyStream::next` picks an event kind according to the mix's
 * percentages and writes one recording line for it, with points inside the screen. It then parses
 * that line with `parse_recording`, so the events are exactly those that replaying the same text
 * would give. `complete_mix` fills in the percentages not given from the defaults, and
 * `MonkeyRandom::below` draws without bias by rejection.
 */
#include "tools/monkey_stream.h"

#include <array>
#include <limits>

#include "platform/input_journal.h"

namespace rec {
namespace {

// Keys of a phone's keypad and navigation; none of them ends the program.
constexpr std::array<const char*, 24> kKeys = {
    "SOFT_LEFT", "SOFT_RIGHT", "CALL_MAKE", "CALL_END", "Backspace", "Enter", "Left",      "Right",
    "Up",        "Down",       "0",         "1",        "2",         "3",     "4",         "5",
    "6",         "7",          "8",         "9",        "*",         "#",     "VOLUME_UP", "VOLUME_DOWN"};

}  // namespace

uint32_t MonkeyRandom::below(uint32_t n) {
  // mt19937 gives 32 bits; 2^32 mod n values at the top would favour small results.
  const uint64_t range = uint64_t{1} << 32;
  // `limit` is the largest multiple of n not above 2^32. For n = 3, 2^32 mod 3 = 1, so only the
  // top value 4294967295 is drawn again.
  const uint64_t limit = range - range % n;
  for (;;) {
    const uint64_t v = engine_();
    if (v < limit) return static_cast<uint32_t>(v % n);
  }
}

// A negative given[i] means that kind was not given. Given values are kept, and what is left of
// 100 is shared over the other kinds in proportion to their defaults, with integer division. For
// example, 60 left over defaults 2 and 5 gives 60*2/7 = 17 and 60*5/7 = 42, and the remaining 1
// goes to the first, giving 18 and 42.
bool complete_mix(const int given[5], MonkeyMix& mix, std::string& error) {
  const MonkeyMix defaults;
  const int base[5] = {defaults.touch, defaults.drag, defaults.long_press, defaults.key, defaults.phone};
  int out[5] = {};
  int given_sum = 0, open_defaults = 0;
  for (int i = 0; i < 5; ++i) {
    if (given[i] > 100) {
      error = "a percentage is at most 100";
      return false;
    }
    if (given[i] >= 0) {
      given_sum += given[i];
    } else {
      open_defaults += base[i];
    }
  }
  if (given_sum > 100) {
    error = "the percentages given add up to " + std::to_string(given_sum) + ", more than 100";
    return false;
  }
  // When nothing is left to share out by defaults (`open_defaults` is 0), the given percentages
  // must add up to exactly 100.
  if (open_defaults == 0 && given_sum != 100) {
    error = "the five percentages add up to " + std::to_string(given_sum) + ", not 100";
    return false;
  }
  int share_left = 100 - given_sum;
  for (int i = 0; i < 5; ++i) {
    if (given[i] >= 0) {
      out[i] = given[i];
    } else {
      out[i] = (100 - given_sum) * base[i] / open_defaults;
      share_left -= out[i];
    }
  }
  // What rounding left goes to the first kind not given.
  for (int i = 0; i < 5 && open_defaults > 0; ++i) {
    if (given[i] < 0) {
      out[i] += share_left;
      break;
    }
  }
  mix = {out[0], out[1], out[2], out[3], out[4]};
  return true;
}

// Width and height are kept at 1 or more, so the coordinate draws have a range of at least 0..0.
MonkeyStream::MonkeyStream(uint32_t seed, const MonkeyMix& mix, int width, int height, int throttle_ms)
    : random_(seed),
      mix_(mix),
      width_(std::max(1, width)),
      height_(std::max(1, height)),
      throttle_ms_(throttle_ms) {}

MonkeyAction MonkeyStream::next() {
  const int total = mix_.touch + mix_.drag + mix_.long_press + mix_.key + mix_.phone;
  // `pick` passes the kinds in the order touch, drag, long, key, phone, subtracting each share
  // until it goes negative. With mix 50/20/10/15/5, a pick of 72 leaves 22, then 2, then −8, and
  // so becomes a long press. A total of 0 draws 0 and ends on phone.
  int pick = static_cast<int>(random_.below(static_cast<uint32_t>(std::max(total, 1))));
  const auto x = [&] { return std::to_string(random_.between(0, width_ - 1)); };
  const auto y = [&] { return std::to_string(random_.between(0, height_ - 1)); };
  std::string body;
  if ((pick -= mix_.touch) < 0) {
    const std::string px = x(), py = y();
    // A finger's tap: down, a short hold, up.
    body = "down " + px + " " + py + "\n+" + std::to_string(random_.between(0, 20)) + " up " + px + " " + py;
  } else if ((pick -= mix_.drag) < 0) {
    const std::string x1 = x(), y1 = y(), x2 = x(), y2 = y();
    // The duration is a multiple of 16, so parse_line's count of ms/16 moves has no rounding.
    body = "drag " + x1 + " " + y1 + " " + x2 + " " + y2 + " " + std::to_string(random_.between(2, 8) * 16);
  } else if ((pick -= mix_.long_press) < 0) {
    const std::string px = x(), py = y();
    body = "long " + px + " " + py + " " + std::to_string(random_.between(600, 900));
  } else if ((pick -= mix_.key) < 0) {
    // Key events come in down/up pairs, the release 0 to 20 ms after the press.
    const std::string key = kKeys[random_.below(kKeys.size())];
    body = "key " + key + " down\n+" + std::to_string(random_.between(0, 20)) + " key " + key + " up";
  } else {
    // The console's verbs the stress run plays, in the table's order.
    static const std::vector<const platform::phone::PhoneVerb*> kVerbs = [] {
      std::vector<const platform::phone::PhoneVerb*> verbs;
      for (const auto& v : platform::phone::phone_verbs())
        if (v.draw) verbs.push_back(&v);
      return verbs;
    }();
    const platform::phone::PhoneVerb& verb = *kVerbs[random_.below(static_cast<uint32_t>(kVerbs.size()))];
    body = "phone " + std::string(verb.name);
    for (const std::string& word : verb.draw(random_)) body += " " + platform::journal_word(word);
  }
  MonkeyAction action;
  // The throttle is the delay of each action's first line; the second lines of touch and key keep
  // their own short delay.
  action.line = "+" + std::to_string(throttle_ms_) + " " + body;
  // The name "monkey" stands for the file in any parse error.
  action.events = parse_recording(action.line, "monkey").events;
  return action;
}

}  // namespace rec
