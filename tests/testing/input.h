// Input for the tests as the frame delivers it: pointer and key events into a
// form stack (or a bare element tree) on a fake clock. Time moves only by
// ticking the target with a fixed frame time, and every pointer event carries
// that clock's tick count, so the times a PointerTracker stamps on moves (the
// last event's time plus the frame time since) agree with the times of the
// presses and releases. Frame times in whole milliseconds keep them exactly
// equal.
//
//   testing_support::InputDriver input(stack);  // 20 ms frames
//   input.drag({200, 100}, {40, 100}, 0.1);     // a flick to the left in five frames
//   input.long_press({120, 160}, 1.0);          // held for fifty frames
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "base/events.h"
#include "gfx/geometry.h"

namespace lv {
class Element;
class FormStack;
}  // namespace lv

namespace testing_support {

class InputDriver {
 public:
  static constexpr double kFrameTime = 0.02;
  static constexpr uint32_t kStartTime = 1000;  // ms, the clock's first reading

  explicit InputDriver(lv::FormStack& stack, double frame_time = kFrameTime);
  // Events go to the root as the form stack hands them to its top form.
  explicit InputDriver(lv::Element& root, double frame_time = kFrameTime);

  double frame_time() const { return frame_time_; }
  void set_frame_time(double seconds) { frame_time_ = seconds; }
  // The fake tick count, ms; wraps as the real one does.
  uint32_t now() const;
  // Runs after every tick; a test renders there as the frame does.
  void on_frame(std::function<void()> hook) { on_frame_ = std::move(hook); }

  // Ticks the target by the frame time, `frames` times.
  void tick(int frames = 1);
  // As many frames as fit in `seconds`, rounded to the nearest frame.
  void wait(double seconds);

  // ---- single pointer events, at the current time -------------------------
  // The answers are the target's: whether it took the event.
  bool press(lv::Point p);
  void move(lv::Point p);
  bool release() { return release(position_); }
  bool release(lv::Point p);
  // The release the frame sends when the capture ended without a pointer-up:
  // cancelled and without a position.
  bool lose_capture();
  // Moves the finger from where it is to `to` in `steps` moves spread evenly
  // over the frames of `seconds`; steps = 0 moves once a frame.
  void slide(lv::Point to, double seconds, int steps = 0);
  lv::Point position() const { return position_; }

  // ---- gestures -------------------------------------------------------------
  // A press and a release at `p` within one frame; answers the press's.
  bool tap(lv::Point p) { return long_press(p, 0.0); }
  // A press at `from`, slide() to `to`, the release there.
  void drag(lv::Point from, lv::Point to, double seconds, int steps = 0);
  // A press, the frames of `seconds` with the finger still, the release;
  // answers the press's.
  bool long_press(lv::Point p, double seconds);

  // ---- keys -----------------------------------------------------------------
  // The key goes down and comes up; answers whether the press was taken.
  bool key(int code);
  // `first` is false for the auto-repeated presses of a held key.
  bool key_down(int code, bool first = true);
  bool key_up(int code);

 private:
  int frames_in(double seconds) const;
  bool send(const lv::PointerEvent& event);

  lv::FormStack* stack_ = nullptr;
  lv::Element* root_ = nullptr;
  double frame_time_;
  double clock_ms_ = kStartTime;  // as PointerTracker keeps it, fractions and all
  lv::Point position_{};
  std::function<void()> on_frame_;
};

}  // namespace testing_support
