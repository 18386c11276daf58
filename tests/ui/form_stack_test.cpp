// The form stack: what the snapshot holds under overlays, the dim steps, the
// closing of a form that is not on top, transitions and the frame-time box.
#include "ui/form_stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/registry.h"
#include "tests/testing/input.h"
#include "tests/testing/temp_device.h"
#include "ui/element_form_stack.h"
#include "ui/form.h"
#include "ui/kinds.h"
#include "ui/point_animation.h"

namespace {

using namespace lv;

constexpr int kSide = 8;
constexpr Pixel kRed = rgb565(255, 0, 0);
constexpr Pixel kGreen = rgb565(0, 252, 0);
constexpr Pixel kBlue = rgb565(0, 0, 255);

Pixel dimmed(Pixel p, int level) {
  brightness_op(level).row(&p, 1);
  return p;
}

// A screen painted in one colour; `block` paints only the 2x2 square at the
// top-left corner, leaving the rest to what lies beneath.
class Screen : public ScreenRoot {
 public:
  Screen(Pixel colour, bool block = false, const char16_t* animation = u"") {
    auto c = std::make_unique<ColorElement>();
    c->set_color({static_cast<uint8_t>((colour >> 11) << 3),
                  static_cast<uint8_t>(((colour >> 5) & 0x3F) << 2),
                  static_cast<uint8_t>((colour & 0x1F) << 3), 255});
    if (block) {
      c->set_anchor(AnchorMode::MIN_SIDE_NO_SIZE, AnchorMode::MIN_SIDE_NO_SIZE);
      c->set_design_size({2, 2});
    }
    add_child(std::move(c));
    set_visibility_animation(make_visibility_animation(animation));
  }
};

class Recorder final : public FormStackListener {
 public:
  void on_form_pushed(Form*) override { events.push_back("pushed"); }
  void on_form_removed(Form*, bool animated) override {
    events.push_back(animated ? "removed animated" : "removed");
  }
  std::vector<std::string> events;
};

class FormStackTest : public testing_support::DeviceTest {
 protected:
  FormStackTest() {
    stack_.set_screen_size({kSide, kSide});
    stack_.set_listener(&recorder_);
  }
  // Renders one frame and answers the pixel at (x, y).
  Pixel frame(int x = kSide - 1, int y = kSide - 1) {
    stack_.render(screen_);
    return at(x, y);
  }
  Pixel at(int x, int y) const { return screen_.target()->at(x, y); }
  Pixel snapshot_at(int x, int y) const { return stack_.snapshot().target()->at(x, y); }

  ElementFormStack stack_;
  Recorder recorder_;
  RenderSurface screen_{Size{kSide, kSide}};
  testing_support::InputDriver input_{stack_};
};

TEST_F(FormStackTest, TheSnapshotAlwaysHoldsTheTopmostFullScreenForm) {
  Screen main(kRed), overlay_a(kGreen, true), overlay_b(kBlue, true), full(kBlue);
  stack_.show_form(main, false, false);
  EXPECT_EQ(stack_.snapshot().size(), (Size{0, 0}));

  stack_.show_form(overlay_a, true, true);
  ASSERT_EQ(stack_.snapshot().size(), (Size{kSide, kSide}));
  EXPECT_EQ(snapshot_at(0, 0), kRed);
  EXPECT_FALSE(main.visible());

  // An overlay over an overlay keeps the picture of the form beneath both.
  stack_.show_form(overlay_b, true, true);
  EXPECT_EQ(snapshot_at(0, 0), kRed);
  EXPECT_TRUE(stack_.close_form(overlay_b, true));
  EXPECT_TRUE(overlay_a.visible());

  // A full-screen form over the overlay drops the snapshot; closing it draws
  // the main form into it again, never the overlay.
  stack_.show_form(full, false, false);
  EXPECT_EQ(stack_.snapshot().size(), (Size{0, 0}));
  EXPECT_EQ(stack_.dim_level(), ElementFormStack::kFullBrightness);
  EXPECT_TRUE(stack_.close_form(full, false));
  ASSERT_EQ(stack_.snapshot().size(), (Size{kSide, kSide}));
  EXPECT_EQ(snapshot_at(0, 0), kRed);
  EXPECT_TRUE(stack_.top_is_overlay());

  // Closing the last overlay drops the snapshot and shows the main form.
  EXPECT_TRUE(stack_.close_form(overlay_a, false));
  EXPECT_EQ(stack_.snapshot().size(), (Size{0, 0}));
  EXPECT_TRUE(main.visible());
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"pushed", "pushed", "pushed", "removed animated",
                                                        "pushed", "removed", "removed"}));
}

TEST_F(FormStackTest, AnOverlayDimsTheScreenInEightFramesAndItBrightensBackInEight) {
  Screen main(kRed), menu(kGreen, true);
  stack_.show_form(main, false, false);
  EXPECT_EQ(frame(), kRed);
  stack_.show_form(menu, true, true);
  std::vector<int> levels;
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(frame(), dimmed(kRed, ElementFormStack::kFullBrightness - 16 * std::min(i, 8))) << i;
    EXPECT_EQ(at(0, 0), kGreen) << "the overlay itself is not dimmed";
    levels.push_back(stack_.dim_level());
    if (i < 8) {
      EXPECT_TRUE(stack_.needs_redraw(false));
    }
  }
  EXPECT_EQ(levels, (std::vector<int>{240, 224, 208, 192, 176, 160, 144, 128, 128}));
  // Settled: one more frame follows the last needed one, then none.
  EXPECT_FALSE(stack_.needs_redraw(false));
  EXPECT_TRUE(stack_.needs_redraw(true));
  frame();
  EXPECT_FALSE(stack_.needs_redraw(true));

  stack_.close_form(menu, true);
  levels.clear();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(frame(), dimmed(kRed, 128 + 16 * i)) << i;
    levels.push_back(stack_.dim_level());
  }
  EXPECT_EQ(levels, (std::vector<int>{144, 160, 176, 192, 208, 224, 240, 256}));
  EXPECT_EQ(frame(), kRed);
}

// The display opened over an empty stack hands over the screen as it was
// (another program's picture); the first overlay dims that, and a form on the
// stack no longer takes such a picture.
TEST_F(FormStackTest, AnOverlayOnAnEmptyStackDimsTheScreenAsItWas) {
  std::vector<Pixel> shell(kSide * kSide, kBlue);
  stack_.take_screen_picture({shell.data(), kSide, kSide, kSide * sizeof(Pixel)});
  Screen menu(kGreen, true);
  stack_.show_form(menu, true, true);
  EXPECT_EQ(frame(), kBlue);
  EXPECT_EQ(frame(), dimmed(kBlue, ElementFormStack::kFullBrightness - 16));
  EXPECT_EQ(at(0, 0), kGreen);

  std::vector<Pixel> other(kSide * kSide, kRed);
  stack_.take_screen_picture({other.data(), kSide, kSide, kSide * sizeof(Pixel)});
  EXPECT_EQ(snapshot_at(kSide - 1, kSide - 1), kBlue);
}

TEST_F(FormStackTest, ClosingAFormThatIsNotOnTopChangesNothingThatIsShown) {
  Screen main(kRed), middle(kGreen, false, u"right"), top(kBlue);
  stack_.show_form(main, false, false);
  stack_.show_form(middle, false, false);
  stack_.show_form(top, false, false);
  EXPECT_EQ(frame(), kBlue);

  EXPECT_TRUE(stack_.close_form(middle, true));
  EXPECT_EQ(stack_.transition(), nullptr);
  EXPECT_EQ(stack_.size(), 2u);
  EXPECT_EQ(stack_.top(), &top);
  EXPECT_TRUE(top.visible());
  EXPECT_FALSE(middle.visible());
  EXPECT_EQ(frame(), kBlue);

  // A form that is not open: false and nothing happens.
  const size_t events = recorder_.events.size();
  EXPECT_FALSE(stack_.close_form(middle, true));
  EXPECT_EQ(recorder_.events.size(), events);
  // Closing the top now shows the form beneath the closed one.
  EXPECT_TRUE(stack_.close_form(top, false));
  EXPECT_EQ(frame(), kRed);
}

TEST_F(FormStackTest, ATransitionSlidesBetweenTheOldAndTheNewScreenAndKeepsTheOverlaySnapshot) {
  Screen main(kRed), menu(kGreen, true), full(kBlue, false, u"right");
  stack_.show_form(main, false, false);
  stack_.show_form(menu, true, true);
  for (int i = 0; i < 8; ++i) frame();
  stack_.show_form(full, false, true);
  ASSERT_NE(stack_.transition(), nullptr);
  stack_.tick(0.1);  // t = 0.5: each picture covers half the screen
  EXPECT_EQ(frame(0, 4), dimmed(kRed, 128));
  EXPECT_EQ(at(kSide - 1, 4), kBlue);
  stack_.tick(0.1);
  EXPECT_EQ(stack_.transition(), nullptr);
  EXPECT_EQ(frame(0, 4), kBlue);

  // Closing it runs the slide backwards onto the main form under the overlay;
  // the overlay's snapshot survives the transition.
  EXPECT_TRUE(stack_.close_form(full, true));
  ASSERT_NE(stack_.transition(), nullptr);
  stack_.tick(0.1);
  EXPECT_EQ(frame(0, 4), kRed);
  EXPECT_EQ(at(kSide - 1, 4), kBlue);
  stack_.tick(0.1);
  EXPECT_EQ(stack_.transition(), nullptr);
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_EQ(frame(kSide - 1, 4), dimmed(kRed, 128));
  EXPECT_EQ(at(0, 0), kGreen);
}

TEST_F(FormStackTest, ShowingAnOpenFormAgainLeavesOneEntry) {
  Screen main(kRed), menu(kGreen, true);
  stack_.show_form(main, false, false);
  stack_.show_form(menu, true, true);
  stack_.show_form(menu, true, true);
  EXPECT_EQ(stack_.size(), 2u);
  EXPECT_TRUE(stack_.close_form(menu, false));
  EXPECT_EQ(stack_.top(), &main);
  EXPECT_TRUE(main.visible());
}

TEST_F(FormStackTest, InputGoesToTheTopFormAndAnEmptyStackTakesEverything) {
  struct Input : Screen {
    Input() : Screen(kRed) {}
    bool key_event(const KeyEvent& e) override {
      codes.push_back(e.code);
      return false;
    }
    bool pointer_event(const PointerEvent& e) override {
      presses.push_back(e.down);
      return false;
    }
    std::vector<int> codes;
    std::vector<bool> presses;  // the down flags
  } below, above;
  EXPECT_TRUE(input_.key(key_0));
  EXPECT_TRUE(input_.tap({1, 1}));
  stack_.show_form(below, false, false);
  stack_.show_form(above, false, false);
  EXPECT_FALSE(input_.key(key_0 + 1));
  EXPECT_EQ(above.codes, (std::vector<int>{key_0 + 1, key_0 + 1}));  // down and up
  EXPECT_FALSE(input_.tap({1, 1}));
  EXPECT_EQ(above.presses, (std::vector<bool>{true, false}));
  EXPECT_TRUE(below.codes.empty());
  EXPECT_TRUE(below.presses.empty());
}

TEST(PointAnimation, GrowsOutOfThePointIntoPlace) {
  testing_support::TempDevice device;
  struct Case {
    double t;
    Point point;
    Rect expected;  // where the picture lands
  };
  // An 8x8 picture: at t = 0.5 it is a quarter of its size, its centre a
  // quarter of the way from the point to its place.
  const Case cases[] = {
      {0.5, {0, 0}, {0, 0, 2, 2}},
      {0.5, {8, 8}, {6, 6, 2, 2}},
      {0.75, {0, 0}, {1, 1, 4, 4}},
  };
  for (const Case& c : cases) {
    auto animation = make_point_animation(c.point);
    RenderSurface picture(Size{kSide, kSide});
    fill(picture, {0, 0, kSide, kSide}, 0, 0, 255);
    animation->start(nullptr, 1, &picture);
    animation->update(c.t * 0.2);
    RenderSurface out(Size{kSide, kSide});
    fill(out, {0, 0, kSide, kSide}, 0, 0, 0);
    animation->draw(out, {0, 0});
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const bool inside = x >= c.expected.x && x < c.expected.x + c.expected.width && y >= c.expected.y &&
                            y < c.expected.y + c.expected.height;
        EXPECT_EQ(out.target()->at(x, y), inside ? kBlue : 0) << c.t << " at " << x << "," << y;
      }
    EXPECT_NE(animation->clone(), nullptr);
  }
}

TEST(FrameTimeText, AverageIntervalWithOneDecimalAndPixelsInThousands) {
  struct Case {
    std::deque<uint32_t> ticks;
    bool needed;
    std::u16string expected;
  };
  const Case cases[] = {
      {{1000, 1016, 1033, 1050}, true, u"16.6 ms 12 Kp"},
      {{1000, 1016, 1033, 1050}, false, u"[16.6 ms] 12 Kp"},
      {{5, 105}, true, u"100.0 ms 12 Kp"},
      {{0xFFFFFFF0u, 0x0000000Au}, true, u"26.0 ms 12 Kp"},  // across the tick count's wrap
      {{1000}, true, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(frame_time_text(c.ticks, c.needed, 12345), c.expected);
}

TEST_F(FormStackTest, TheFrameTimeBoxShowsOnlyWhileLogging) {
  Screen main(kRed);
  stack_.show_form(main, false, false);
  RenderSurface wide(Size{200, 40});
  auto frame_at = [&](int x, int y) {
    stack_.render(wide);
    return wide.target()->at(x, y);
  };
  EXPECT_EQ(frame_at(0, 0), kRed);
  ASSERT_TRUE(reg_write_dword(u"HKEY_CURRENT_USER\\Software\\NELM", u"Log", 1));
  EXPECT_EQ(frame_at(0, 0), dimmed(kRed, 128));
  EXPECT_EQ(wide.target()->at(150, 0), kRed);  // the box is 150 x 20
  EXPECT_EQ(wide.target()->at(0, 20), kRed);
  ASSERT_TRUE(reg_write_dword(u"HKEY_CURRENT_USER\\Software\\NELM", u"Log", 0));
  EXPECT_EQ(frame_at(0, 0), kRed);
}

}  // namespace

namespace {

// Counts the ticks that reach it.
class TickCounter final : public Element {
 public:
  void tick(double seconds) override {
    Element::tick(seconds);
    ++ticks;
  }
  int ticks = 0;
};

TEST_F(FormStackTest, AScreenOnWhichNothingChangesSleepsUntilSomethingWakesIt) {
  Screen main(kRed);
  auto* counter = static_cast<TickCounter*>(main.add_child(std::make_unique<TickCounter>()));
  stack_.show_form(main, false, false);
  const auto quiet = [&] {
    for (int i = 0; i < ElementFormStack::kQuietFrames + 5; ++i) {
      stack_.tick(0.01);
      if (stack_.needs_redraw(false)) frame();
    }
  };
  quiet();
  ASSERT_TRUE(stack_.asleep());
  const int asleep_at = counter->ticks;
  stack_.tick(0.01);
  EXPECT_EQ(counter->ticks, asleep_at) << "an asleep screen's tree is not walked";

  struct Wake {
    const char* what;
    std::function<void()> act;
  };
  const Wake wakes[] = {
      {"a key", [&] { stack_.key_event(KeyEvent{}); }},
      {"a pointer move",
       [&] {
         stack_.pointer_move(PointerEvent{5, 5});
       }},
      {"a change from outside", [&] { counter->mark_dirty(); }},
      {"a redraw", [&] { stack_.set_redraw(); }},
  };
  for (const Wake& wake : wakes) {
    SCOPED_TRACE(wake.what);
    quiet();
    const int before = counter->ticks;
    wake.act();
    stack_.tick(0.01);
    EXPECT_EQ(counter->ticks, before + 1);
  }

  // A held pointer keeps it awake: a long press is a matter of time alone.
  PointerEvent press{5, 5};
  press.down = true;
  stack_.pointer_event(press);
  quiet();
  EXPECT_FALSE(stack_.asleep());
  PointerEvent release{5, 5};
  stack_.pointer_event(release);
  quiet();
  EXPECT_TRUE(stack_.asleep());
  stack_.close_form(main, false);
}

}  // namespace
