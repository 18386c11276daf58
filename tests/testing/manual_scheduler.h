// An active scheduler whose clock and window messages the test drives, for
// code that starts timers: nothing fires until the test advances the clock.
//
//   testing_support::ManualScheduler scheduler;
//   form.start_something();        // arms a 5 s timer
//   scheduler.advance(5000);       // the timer runs here
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/active.h"

namespace testing_support {

class ManualScheduler {
 public:
  ManualScheduler() : scheduler_(std::make_unique<Window>(state_)) {}

  // Moves the clock on and runs every timer due by then, in order.
  void advance(uint32_t ms) {
    state_.now += ms;
    scheduler_.check_timers();
    run_ready();
  }
  // Runs what is ready now (a timer started for 0 seconds).
  void run_ready() {
    while (state_.ready > 0) {
      --state_.ready;
      scheduler_.process_actives();
      scheduler_.check_timers();
    }
  }
  uint32_t now() const { return state_.now; }

 private:
  struct State {
    uint32_t now = 1000;
    int ready = 0;
  };
  class Window final : public lv::SchedulerWindow {
   public:
    explicit Window(State& state) : s_(state) {}
    void post_ready() override { ++s_.ready; }
    void start_timer(uint32_t) override {}
    void stop_timer() override {}
    void wait_ready() override {
      if (s_.ready > 0) --s_.ready;
    }
    uint32_t now() override { return s_.now; }

   private:
    State& s_;
  };

  State state_;
  lv::CActiveScheduler scheduler_;
};

}  // namespace testing_support
