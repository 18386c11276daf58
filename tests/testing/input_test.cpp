// The input driver's clock against the PointerTracker's: the times stamped on
// presses and releases and those the tracker gives moves must agree, through
// a bare element tree and through a form stack alike.
#include "tests/testing/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "base/keys.h"
#include "ui/element_form_stack.h"
#include "ui/form.h"
#include "ui/pointer_tracker.h"

namespace {

using namespace lv;

// Follows the finger as the list does: presses and releases as they come,
// moves stamped by the tracker's own clock, which each tick advances.
class Probe : public Element {
 public:
  bool pointer_event(const PointerEvent& e) override {
    tracker.feed(e);
    return true;
  }
  void pointer_move(Point p) override { tracker.feed(tracker.move_at(p)); }
  void tick(double seconds) override {
    Element::tick(seconds);
    tracker.update(seconds);
    ++ticks;
  }
  bool key_event(const KeyEvent& e) override {
    keys.push_back(e);
    return true;
  }
  PointerTracker tracker;
  int ticks = 0;
  std::vector<KeyEvent> keys;
};

// The probe filling a 240 x 320 screen, driven one way or the other.
struct Rig {
  explicit Rig(bool through_stack) {
    probe = static_cast<Probe*>(screen.add_child(std::make_unique<Probe>()));
    if (through_stack) {
      stack.set_screen_size({240, 320});
      stack.show_form(screen, false, false);
      input = std::make_unique<testing_support::InputDriver>(stack);
    } else {
      screen.set_visible(true);  // a root starts hidden until a stack shows it
      layout_root(screen, 240, 320);
      input = std::make_unique<testing_support::InputDriver>(screen);
    }
  }
  ElementFormStack stack;
  ScreenRoot screen;
  Probe* probe = nullptr;
  std::unique_ptr<testing_support::InputDriver> input;
};

std::vector<uint32_t> sample_times(const PointerTracker& t) {
  std::vector<uint32_t> out;
  for (const auto& s : t.samples()) out.push_back(s.time - t.press().time);
  return out;
}

TEST(InputDriver, MovesAndReleasesAreStampedOnTheClockTheTicksAdvance) {
  for (const bool through_stack : {false, true}) {
    SCOPED_TRACE(through_stack ? "through a form stack" : "into an element tree");
    Rig rig(through_stack);
    PointerTracker& t = rig.probe->tracker;

    // 200 pixels up in 100 ms, a move each 20 ms frame.
    rig.input->drag({100, 300}, {100, 100}, 0.1);
    EXPECT_EQ(rig.probe->ticks, 5);
    EXPECT_EQ(t.press().time, testing_support::InputDriver::kStartTime);
    EXPECT_EQ(sample_times(t), (std::vector<uint32_t>{0, 20, 40, 60, 80, 100, 100}));
    EXPECT_EQ(t.samples()[1].position, (Point{100, 260}));
    EXPECT_EQ(t.vy(), 2000);
    EXPECT_FALSE(t.down());

    // Fewer moves than frames: spread evenly, the last on the last frame.
    rig.input->drag({100, 100}, {100, 300}, 0.1, 2);
    EXPECT_EQ(t.press().time, testing_support::InputDriver::kStartTime + 100);
    EXPECT_EQ(sample_times(t), (std::vector<uint32_t>{0, 40, 100, 100}));
    EXPECT_EQ(t.samples()[1].position, (Point{100, 200}));
    EXPECT_EQ(t.vy(), -2000);

    // A long press holds still for its frames; a tap takes none.
    const int ticks = rig.probe->ticks;
    EXPECT_TRUE(rig.input->long_press({50, 50}, 0.5));
    EXPECT_EQ(rig.probe->ticks - ticks, 25);
    EXPECT_NEAR(t.hold_time(), 0.5, 1e-9);
    EXPECT_FALSE(t.dragging());
    EXPECT_TRUE(rig.input->tap({60, 60}));
    EXPECT_EQ(rig.probe->ticks - ticks, 25);
    EXPECT_EQ(t.press_position(), (Point{60, 60}));
    EXPECT_EQ(rig.input->now(), testing_support::InputDriver::kStartTime + 700);
  }
}

TEST(InputDriver, KeysGoDownAndUpAndAHeldKeyRepeats) {
  for (const bool through_stack : {false, true}) {
    Rig rig(through_stack);
    EXPECT_TRUE(rig.input->key(key_enter));
    EXPECT_TRUE(rig.input->key_down(key_down, false));
    const std::vector<KeyEvent>& keys = rig.probe->keys;
    ASSERT_EQ(keys.size(), 3u) << through_stack;
    const std::tuple<int, bool, bool> expected[] = {
        {key_enter, true, true}, {key_enter, false, true}, {key_down, true, false}};
    for (size_t i = 0; i < keys.size(); ++i)
      EXPECT_EQ(std::tuple(keys[i].code, keys[i].down, keys[i].first), expected[i])
          << through_stack << " " << i;
  }
}

TEST(InputDriver, TheFrameHookRunsAfterEveryTick) {
  Rig rig(true);
  std::vector<int> seen;
  rig.input->on_frame([&] { seen.push_back(rig.probe->ticks); });
  rig.input->wait(0.06);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

}  // namespace
