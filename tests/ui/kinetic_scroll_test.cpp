// The scrolling physics the lists and the icon pages share: a fling slows by
// friction and comes to rest inside the content's bounds (springing back
// from past an end), the finger is followed ever less past an end, and a
// page turn snaps to a whole page and glides there without overshooting.
#include "ui/kinetic_scroll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using lv::KineticScroll;
using lv::Overshoot;
using lv::PageTurn;

constexpr double kFrame = 0.04;  // the windowed frame time

// Content whose position may lie in [kLowest, 0] (a list 1,000 pixels longer
// than its window), run frame by frame as a list runs it.
constexpr double kLowest = -1000.0;

Overshoot past(double position) {
  return {std::max(0.0, position), std::max(0.0, kLowest - position)};
}

struct Flight {
  double position;
  double farthest_out = 0.0;  // the most it went past an end
  double seconds = 0.0;       // until at rest within the bounds
};

Flight fling(double position, double velocity, bool held = false) {
  KineticScroll scroll;
  scroll.release(velocity, past(position));
  Flight run{position};
  for (int frame = 0; frame < 2000; ++frame) {
    run.position += scroll.velocity() * kFrame;
    const Overshoot over = past(run.position);
    run.farthest_out = std::max({run.farthest_out, over.start, over.end});
    scroll.slow(kFrame, over, held);
    if (!scroll.moving() && !held) {
      if (over.start > 0) run.position = KineticScroll::settle(run.position, 0.0, kFrame);
      if (over.end > 0) run.position = KineticScroll::settle(run.position, kLowest, kFrame);
    }
    run.seconds += kFrame;
    if (!scroll.moving() && !past(run.position).any()) return run;
  }
  ADD_FAILURE() << "never came to rest, at " << run.position;
  return run;
}

TEST(KineticScroll, AFlingSlowsAndStopsWithinTheBounds) {
  struct Case {
    const char* what;
    double from, velocity;
    bool passes_an_end;
  };
  const Case cases[] = {
      {"a gentle fling stops on its own", -500, -300, false},
      {"the fastest fling down springs back from the end", -900, -KineticScroll::kMaxFlingSpeed, true},
      {"the fastest fling up springs back from the start", -100, KineticScroll::kMaxFlingSpeed, true},
      {"a fling beyond the fastest goes no further than the fastest", -900, -50000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Flight run = fling(c.from, c.velocity);
    EXPECT_GE(run.position, kLowest);
    EXPECT_LE(run.position, 0.0);
    EXPECT_LT(run.seconds, 5.0);
    EXPECT_EQ(run.farthest_out > 0, c.passes_an_end);
    // The spring turns it back within a keypad phone's screen height (220).
    EXPECT_LT(run.farthest_out, 220.0);
  }
  // Ending past an end, the content settles exactly onto it.
  EXPECT_EQ(fling(-900, -KineticScroll::kMaxFlingSpeed).position, kLowest);
  EXPECT_EQ(fling(-100, KineticScroll::kMaxFlingSpeed).position, 0.0);
  // Clamped: the fastest fling and a faster one travel alike.
  EXPECT_EQ(fling(-900, -50000).farthest_out, fling(-900, -KineticScroll::kMaxFlingSpeed).farthest_out);
}

TEST(KineticScroll, AHeldFingerBrakesHarder) {
  const Flight free = fling(-500, -600);
  const Flight held = fling(-500, -600, true);
  EXPECT_LT(held.seconds, free.seconds / 2);
  EXPECT_GT(held.position, free.position);  // it went less far
}

TEST(KineticScroll, ReleasedPastAnEndTheSpringTakesOver) {
  KineticScroll scroll;
  scroll.release(-800, {30, 0});
  EXPECT_EQ(scroll.velocity(), 0.0);
  scroll.release(-800, {0, 0});
  EXPECT_EQ(scroll.velocity(), -800.0);
}

TEST(KineticScroll, PastAnEndTheContentFollowsTheFingerEverLess) {
  const double span = 400;
  struct Case {
    double step;
    Overshoot over;
    double followed;
  };
  const Case cases[] = {
      {10, {}, 10},           // inside: all of it
      {10, {100, 0}, 5},      // a quarter span out: half
      {10, {200, 0}, 0},      // half a span out: nothing
      {10, {300, 0}, 0},      // and never backwards
      {-10, {100, 0}, -10},   // back towards the bounds: all of it
      {-10, {0, 100}, -5},    // the other end alike
      {10, {0, 100}, 10},     //
      {10, {100, 100}, 5},    // a short list past both ends: the one the step leaves
      {-10, {100, 100}, -5},  //
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(KineticScroll::follow(c.step, c.over, span), c.followed)
        << c.step << " past " << c.over.start << "/" << c.over.end;
}

TEST(PageTurn, AReleaseSnapsToAWholePage) {
  struct Case {
    double position, velocity, target;
  };
  const Case cases[] = {
      {0.3, 0.5, 0}, {0.6, -0.5, 1}, {0.5, 0.0, 1},   // slow: the nearest page
      {0.2, 1.0, 1}, {0.8, -1.0, 0},                  // a fling: the next page its way
      {2.1, 3.0, 3}, {2.9, -3.0, 2}, {-0.4, 1.5, 0},  // also before the first page (the ring)
  };
  for (const Case& c : cases) {
    PageTurn turn;
    turn.jump(c.position, c.position);
    turn.release(c.velocity);
    EXPECT_EQ(turn.target(), c.target) << c.position << " at " << c.velocity;
    // It glides there at the turning speed and lands on the page exactly.
    double seconds = 0;
    double last = turn.position();
    while (turn.glide(kFrame) && seconds < 2.0) {
      seconds += kFrame;
      EXPECT_LE(std::abs(turn.position() - last), PageTurn::kTurnSpeed * kFrame + 1e-9);
      EXPECT_LE(std::abs(turn.target() - turn.position()), std::abs(turn.target() - last));
      last = turn.position();
    }
    EXPECT_EQ(turn.position(), c.target);
    EXPECT_FALSE(turn.turning());
  }
}

TEST(PageTurn, TheFingerDragsAtHalfSpeedOutsideThePages) {
  PageTurn turn;
  turn.drag(0.5, 3);
  EXPECT_DOUBLE_EQ(turn.position(), 0.5);
  EXPECT_EQ(turn.target(), turn.position());  // no glide while held
  turn.jump(2.0, 2.0);
  turn.drag(0.2, 3);  // from the last page on: full step first
  turn.drag(0.2, 3);  // then beyond it: half
  EXPECT_DOUBLE_EQ(turn.position(), 2.3);
  turn.jump(0.0, 0.0);
  turn.drag(-0.2, 3);
  turn.drag(-0.2, 3);
  EXPECT_DOUBLE_EQ(turn.position(), -0.3);
}

}  // namespace
