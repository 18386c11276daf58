/*
 * Drives either a FormStack or a bare Element root, whichever the constructor took; each dispatch
 * checks stack_ to choose. Time is a millisecond count kept as a double and advanced only by tick,
 * and events are stamped with its whole milliseconds. position_ remembers the last pointer point,
 * so release() and slide() carry on from where the finger is. Gestures are built from press, then
 * slide or wait, then release, in that order.
 */
#include "tests/testing/input.h"

#include <algorithm>
#include <cmath>

#include "skin/element.h"
#include "ui/form_stack.h"

namespace testing_support {

InputDriver::InputDriver(lv::FormStack& stack, double frame_time) : stack_(&stack), frame_time_(frame_time) {}

InputDriver::InputDriver(lv::Element& root, double frame_time) : root_(&root), frame_time_(frame_time) {}

uint32_t InputDriver::now() const {
  // tick keeps the clock below 2^32, so the cast fits; fractions are dropped, so 1000.9 ms reads
  // 1000.
  return static_cast<uint32_t>(static_cast<uint64_t>(std::floor(clock_ms_)));
}

void InputDriver::tick(int frames) {
  for (int i = 0; i < frames; ++i) {
    // The same sum the tracker makes, so that both clocks read alike.
    clock_ms_ += frame_time_ * 1000.0;
    // Wraps as a 32-bit millisecond counter does.
    if (clock_ms_ >= 4294967296.0) clock_ms_ -= 4294967296.0;
    if (stack_) {
      stack_->tick(frame_time_);
    } else {
      root_->tick(frame_time_);
    }
    if (on_frame_) on_frame_();
  }
}

int InputDriver::frames_in(double seconds) const {
  // With 20 ms frames, 0.1 s gives 5 frames and 0.5 s gives 25.
  return static_cast<int>(std::lround(seconds / frame_time_));
}

void InputDriver::wait(double seconds) {
  tick(frames_in(seconds));
}

bool InputDriver::send(const lv::PointerEvent& event) {
  return stack_ ? stack_->pointer_event(event) : root_->pointer_event(event);
}

bool InputDriver::press(lv::Point p) {
  position_ = p;
  lv::PointerEvent e;
  e.x = p.x;
  e.y = p.y;
  e.time = now();
  e.down = true;
  return send(e);
}

void InputDriver::move(lv::Point p) {
  position_ = p;
  // A stack gets a full event flagged as a move with the finger down; a bare root gets only the
  // point, with no time.
  if (stack_) {
    lv::PointerEvent e;
    e.x = p.x;
    e.y = p.y;
    e.time = now();
    e.move = true;
    e.down = true;
    stack_->pointer_move(e);
  } else {
    root_->pointer_move(p);
  }
}

bool InputDriver::release(lv::Point p) {
  position_ = p;
  lv::PointerEvent e;
  e.x = p.x;
  e.y = p.y;
  // Built like press but without setting down.
  e.time = now();
  return send(e);
}

bool InputDriver::lose_capture() {
  lv::PointerEvent e;
  // A cancelled event carries no real position, only kNoPointerUp.
  e.x = e.y = lv::kNoPointerUp;
  e.time = now();
  e.cancelled = true;
  return send(e);
}

void InputDriver::slide(lv::Point to, double seconds, int steps) {
  const int frames = frames_in(seconds);
  // The max with 1 keeps at least one move even when seconds round to zero frames.
  if (steps <= 0) steps = std::max(frames, 1);
  const lv::Point from = position_;
  int frames_done = 0;
  for (int i = 1; i <= steps; ++i) {
    // Step i lands on frame frames * i / steps: the last on the last frame.
    const int frame = frames * i / steps;
    tick(frame - frames_done);
    frames_done = frame;
    const double f = static_cast<double>(i) / steps;
    // The last step has f = 1, so it lands exactly on `to`.
    move({from.x + static_cast<int>(std::lround((to.x - from.x) * f)),
          from.y + static_cast<int>(std::lround((to.y - from.y) * f))});
  }
}

void InputDriver::drag(lv::Point from, lv::Point to, double seconds, int steps) {
  press(from);
  slide(to, seconds, steps);
  // Releases at position_, which slide left at `to`.
  release();
}

bool InputDriver::long_press(lv::Point p, double seconds) {
  // The release's answer is dropped; with 0 seconds, as in tap, no frames pass between press and
  // release.
  const bool taken = press(p);
  wait(seconds);
  release(p);
  return taken;
}

bool InputDriver::key(int code) {
  const bool taken = key_down(code);
  key_up(code);
  return taken;
}

bool InputDriver::key_down(int code, bool first) {
  const lv::KeyEvent e{code, true, first};
  return stack_ ? stack_->key_event(e) : root_->key_event(e);
}

bool InputDriver::key_up(int code) {
  // A key-up always carries first = true.
  const lv::KeyEvent e{code, false, true};
  return stack_ ? stack_->key_event(e) : root_->key_event(e);
}

}  // namespace testing_support
