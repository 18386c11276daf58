#include "ui/pointer_tracker.h"

#include <gtest/gtest.h>

namespace {

using namespace lv;

PointerEvent at(int x, int y, uint32_t time, bool down) {
  PointerEvent e;
  e.x = x, e.y = y, e.time = time, e.down = down;
  e.move = false;
  return e;
}

PointerEvent move(int x, int y, uint32_t time) {
  PointerEvent e = at(x, y, time, true);
  e.move = true;
  return e;
}

TEST(PointerTracker, TheThresholdSquareKeepsAPressAPress) {
  struct Case {
    int scale_shift;
    Point to;
    bool dragging;
  };
  const Case cases[] = {
      {0, {9, -9}, false},  {0, {10, 0}, true}, {0, {0, -10}, true},
      {1, {19, 19}, false}, {1, {0, 20}, true}, {2, {39, 0}, false},
  };
  for (const Case& c : cases) {
    PointerTracker t(c.scale_shift);
    t.feed(at(100, 100, 5000, true));
    t.update(0.3);
    EXPECT_DOUBLE_EQ(t.hold_time(), 0.3);
    t.feed(move(100 + c.to.x, 100 + c.to.y, 5010));
    EXPECT_EQ(t.dragging(), c.dragging) << c.scale_shift << " " << c.to.x << "," << c.to.y;
    // The first step covers the whole way from the press.
    EXPECT_EQ(t.last_step(), c.dragging ? c.to : Point{});
    t.update(0.1);
    EXPECT_DOUBLE_EQ(t.hold_time(), c.dragging ? -1.0 : 0.4);
  }
}

TEST(PointerTracker, VelocityComesFromTheLast250Milliseconds) {
  PointerTracker t;
  t.feed(at(0, 500, 1000, true));
  // Slowly down for a second, then fast up: only the fast part counts.
  for (int i = 1; i <= 10; ++i) t.feed(move(0, 500 + i * 10, 1000 + i * 100));
  EXPECT_EQ(t.vy(), -100);  // 10 pixels per 100 ms downwards
  for (int i = 1; i <= 5; ++i) t.feed(move(i * 2, 600 - i * 40, 2000 + i * 20));
  // Samples back to 1900 remain: from (0, 590) at 1900 to (10, 400) at 2100.
  EXPECT_EQ(t.samples().front().time, 1900u);
  EXPECT_EQ(t.vy(), (590 - 400) * 1000 / 200);
  EXPECT_EQ(t.vx(), -10 * 1000 / 200);
  EXPECT_EQ(t.last_step(), (Point{2, -40}));
  // A span under 50 ms gives no velocity; a fresh press forgets everything.
  t.feed(at(0, 0, 9000, true));
  t.feed(move(0, 30, 9040));
  EXPECT_EQ(t.vy(), 0);
  EXPECT_EQ(t.samples().size(), 2u);
  t.feed(at(0, 0, 9100, false));
  EXPECT_FALSE(t.down());
  EXPECT_EQ(t.vy(), 0);  // 30 and back in 100 ms: no net motion
}

TEST(PointerTracker, MovesWithoutTimeAreStampedByTheFrameClockAndACancelCarriesNoPosition) {
  PointerTracker t;
  t.feed(at(50, 50, 4'294'967'200u, true));  // just before the tick count wraps
  for (int i = 1; i <= 10; ++i) {
    t.update(0.02);
    t.feed(t.move_at({50, 50 + i * 10}));
  }
  EXPECT_EQ(t.samples().back().time, 104u);  // wrapped
  EXPECT_EQ(t.vy(), -500);
  PointerEvent lost;  // the capture ended without a pointer-up
  lost.x = lost.y = kNoPointerUp;
  lost.cancelled = true;
  t.feed(lost);
  EXPECT_FALSE(t.down());
  EXPECT_EQ(t.samples().back().position, (Point{50, 150}));
  EXPECT_EQ(t.vy(), -500);
}

}  // namespace
