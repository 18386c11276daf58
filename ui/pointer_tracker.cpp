/*
 * Turns pointer events into press, drag and hold state. feed records a press and ignores moves
 * inside the threshold square until the first one outside it. After that it keeps a short window
 * of samples, and the window's oldest and newest entries give the velocity. update advances a
 * millisecond clock that feed resets to each real event's time and that move_at stamps moves with.
 */
#include "ui/pointer_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lv {

void PointerTracker::set_scale_shift(int scale_shift) {
  // Clamping keeps the square between 10 and 160 pixels; a shift of 2 gives 40.
  threshold_ = 10 << std::clamp(scale_shift, 0, 4);
}

void PointerTracker::feed(const PointerEvent& event) {
  // A move stamped by move_at keeps the clock's fraction of a millisecond.
  if (static_cast<uint32_t>(clock_ms_) != event.time) clock_ms_ = event.time;
  if (event.down && !event.move && !event.cancelled) {
    press_ = event;
    down_ = true;
    hold_time_ = 0.0;
    vx_ = vy_ = 0.0;
    samples_.assign(1, Sample{{event.x, event.y}, event.time});
    return;
  }
  down_ = event.down && !event.cancelled;
  if (event.cancelled) return;
  if (hold_time_ != -1.0 && std::abs(event.x - press_.x) < threshold_ &&
      std::abs(event.y - press_.y) < threshold_)
    return;
  // From here until the next press, hold_time_ stays -1, the mark that dragging() reads.
  hold_time_ = -1.0;
  samples_.push_back(Sample{{event.x, event.y}, event.time});
  if (samples_.size() > kMaxSamples) samples_.pop_front();
  // Unsigned differences stay right across the tick count's wrap.
  while (samples_.size() > 1 && event.time - samples_.front().time > kWindowMs) samples_.pop_front();
  const uint32_t span = event.time - samples_.front().time;
  if (span < kMinSpanMs) {
    vx_ = vy_ = 0.0;
    return;
  }
  const int64_t s = span;
  // The oldest sample minus the newest, so a finger moving left gives a positive speed: x going
  // from 300 to 200 over 100 ms gives 1000.
  vx_ = static_cast<double>((static_cast<int64_t>(samples_.front().position.x) - event.x) * 1000 / s);
  vy_ = static_cast<double>((static_cast<int64_t>(samples_.front().position.y) - event.y) * 1000 / s);
}

PointerEvent PointerTracker::move_at(Point position) const {
  PointerEvent e;
  e.x = position.x;
  e.y = position.y;
  e.time = static_cast<uint32_t>(static_cast<int64_t>(std::floor(clock_ms_)));
  e.move = true;
  e.down = down_;
  return e;
}

void PointerTracker::update(double seconds) {
  clock_ms_ += seconds * 1000.0;
  // The clock wraps at 2^32, as the events' 32-bit millisecond times do.
  if (clock_ms_ >= 4294967296.0) clock_ms_ -= 4294967296.0;
  if (down_ && hold_time_ >= 0.0) hold_time_ += seconds;
}

Point PointerTracker::last_step() const {
  if (samples_.size() < 2) return {};
  const Point a = samples_[samples_.size() - 2].position, b = samples_.back().position;
  return {b.x - a.x, b.y - a.y};
}

}  // namespace lv
