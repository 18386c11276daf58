#include "ui/kinetic_scroll.h"

#include <algorithm>
#include <cmath>

namespace lv {
namespace {

// Moves `value` towards `target` by at most `step`.
double approach(double value, double target, double step) {
  if (value < target) return std::min(target, value + step);
  if (value > target) return std::max(target, value - step);
  return value;
}

}  // namespace

// ---- free scrolling -------------------------------------------------------------

double KineticScroll::follow(double step, Overshoot over, double span) {
  const double past = step > 0 ? over.start : step < 0 ? over.end : 0.0;
  if (past <= 0.0 || span <= 0.0) return step;
  return step * std::max(0.0, 1.0 - 2.0 * past / span);
}

void KineticScroll::release(double velocity, Overshoot over) {
  velocity_ = over.any() ? 0.0 : std::clamp(velocity, -kMaxFlingSpeed, kMaxFlingSpeed);
}

// Friction grows with the speed, so a fast fling loses most of it early and
// a slow one still comes to rest; the springs pull harder the further out.
void KineticScroll::slow(double seconds, Overshoot over, bool held) {
  double friction = (2.0 * std::abs(velocity_) + 9.0) * seconds;
  if (held) friction *= 5.0;
  velocity_ = approach(velocity_, 0.0, friction);
  if (velocity_ < 0 && over.end > 0)
    velocity_ = std::min(0.0, velocity_ + (over.end + 1) * 50.0 * seconds);
  else if (velocity_ > 0 && over.start > 0)
    velocity_ = std::max(0.0, velocity_ - (over.start + 1) * 50.0 * seconds);
}

double KineticScroll::settle(double position, double edge, double seconds) {
  return approach(position, edge, kSettleSpeed * seconds);
}

// ---- whole pages ----------------------------------------------------------------

void PageTurn::drag(double pages, int page_count) {
  if (position_ < 0 || position_ > page_count - 1) pages *= 0.5;
  position_ += pages;
  target_ = position_;
}

void PageTurn::release(double velocity) {
  if (std::abs(velocity) >= kFlingSpeed)
    target_ = velocity > 0 ? std::ceil(position_) : std::floor(position_);
  else
    target_ = std::floor(position_ + 0.5);
}

bool PageTurn::glide(double seconds) {
  if (position_ == target_) return false;
  position_ = approach(position_, target_, kTurnSpeed * seconds);
  return true;
}

}  // namespace lv
