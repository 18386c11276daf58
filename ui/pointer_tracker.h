// Follows one finger on the screen: where and when it went down, how long it
// has been held without moving, the recent positions and the speed they give.
// Lists scroll by it and the icon pages tell taps, drags and long presses
// apart with it.
#pragma once

#include <cstdint>
#include <deque>

#include "base/events.h"
#include "gfx/geometry.h"

namespace lv {

class PointerTracker {
 public:
  struct Sample {
    Point position;
    uint32_t time = 0;  // ms
  };
  static constexpr size_t kMaxSamples = 25;
  static constexpr uint32_t kWindowMs = 250;  // samples older than this are dropped
  static constexpr uint32_t kMinSpanMs = 50;  // shorter spans give no velocity

  // The square (10 pixels times 2^scale_shift each way) the finger may move
  // in without the press becoming a drag.
  explicit PointerTracker(int scale_shift = 0) { set_scale_shift(scale_shift); }
  void set_scale_shift(int scale_shift);
  int threshold() const { return threshold_; }

  // A press (down and not a move) starts over; moves and releases inside the
  // threshold square of a fresh press are ignored, others become samples.
  // A cancelled release (the capture was lost) carries no position: it only
  // lifts the finger.
  void feed(const PointerEvent& event);
  // Moves in the element tree carry only a position; they are stamped with
  // the tracker's clock: the last event's time plus the frame time since.
  PointerEvent move_at(Point position) const;
  // Called at the start of every frame: advances the clock and, while the
  // finger is down and has not dragged, the hold time.
  void update(double seconds);

  bool down() const { return down_; }
  bool dragging() const { return hold_time_ == -1.0; }
  double hold_time() const { return hold_time_; }
  const PointerEvent& press() const { return press_; }
  Point press_position() const { return {press_.x, press_.y}; }
  const std::deque<Sample>& samples() const { return samples_; }
  // Pixels per second, positive for a finger moving left or up.
  double vx() const { return vx_; }
  double vy() const { return vy_; }
  // The newest sample minus the one before it; (0, 0) with fewer than two.
  Point last_step() const;

 private:
  PointerEvent press_;
  std::deque<Sample> samples_;
  double hold_time_ = 0.0;
  double vx_ = 0.0, vy_ = 0.0;
  double clock_ms_ = 0.0;
  int threshold_ = 10;
  bool down_ = false;
};

}  // namespace lv
