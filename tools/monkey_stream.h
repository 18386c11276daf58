// The seeded random input of lumivale-ctl monkey. The numbers come from
// std::mt19937, whose output the C++ standard fixes, through our own range
// code (the standard distributions differ between libraries), so the same
// seed gives the same stream everywhere.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/phone/phone_verbs.h"
#include "tools/input_recording.h"

namespace rec {

class MonkeyRandom : public platform::phone::VerbRandom {
 public:
  explicit MonkeyRandom(uint32_t seed) : engine_(seed) {}
  // Uniform in [0, n), n > 0: values of the top partial range are drawn again.
  uint32_t below(uint32_t n) override;

 private:
  std::mt19937 engine_;
};

// How often each kind of action comes, in percent.
struct MonkeyMix {
  int touch = 45;
  int drag = 20;
  int long_press = 10;
  int key = 20;
  int phone = 5;
};

// Percentages given on the command line (-1: not given). The ones not given
// share what is left of 100 in the proportion of their defaults; when all
// are given they add up to 100. False with `error` otherwise.
bool complete_mix(const int given[5], MonkeyMix& mix, std::string& error);

// One action of the stream: its line in the recording format and the events
// it is made of.
struct MonkeyAction {
  std::string line;  // "+5 tap 10 20", "+5 drag 1 2 3 4 96", "+5 phone sms 3", ...
  std::vector<Event> events;
};

class MonkeyStream {
 public:
  // Coordinates fall on a width x height screen; each action comes
  // `throttle_ms` after the previous one ended.
  MonkeyStream(uint32_t seed, const MonkeyMix& mix, int width, int height, int throttle_ms);
  MonkeyAction next();

 private:
  MonkeyRandom random_;
  MonkeyMix mix_;
  int width_;
  int height_;
  int throttle_ms_;
};

}  // namespace rec
