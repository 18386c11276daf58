// The drawing mode's states: the display layer, windowed drawing (chosen or
// after a refusal) and the text-edit overlay, which returns to the mode
// chosen before or during it; a display reopened after an edit keeps the
// size it reported, and the game-input mode reaches every display opened.
#include "app/drawing_mode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lv::DisplayLayer;
using lv::DisplayParameters;
using lv::DrawingMode;
using State = DrawingMode::State;

struct Opened {
  DisplayParameters asked;  // as the frame passed them
  bool game_input = true;
};
std::vector<Opened> g_opened;
bool g_refuse = false;

class FakeDisplay final : public DisplayLayer {
 public:
  int width() const override { return 240; }
  int height() const override { return 320; }
  int orientation() const override { return 0; }
  bool begin_frame() override { return true; }
  lv::FrameTarget back_buffer() override { return {}; }
  void present() override {}
  void set_game_input(bool open) override { g_opened.back().game_input = open; }
};

std::unique_ptr<DisplayLayer> open_fake(platform::WindowHandle, DisplayParameters& parameters) {
  if (g_refuse) return nullptr;
  g_opened.push_back({parameters});
  parameters.width = 240;  // what the layer found
  parameters.height = 320;
  return std::make_unique<FakeDisplay>();
}

class DrawingModeTest : public testing::Test {
 protected:
  DrawingModeTest() {
    g_opened.clear();
    g_refuse = false;
  }
  // As the frame opens the display: choose, then open when asked to.
  bool choose_display(int orientation) { return mode_.choose_display(orientation) && mode_.open_display(0); }
  void expect(State state, bool windowed, bool has_display) {
    EXPECT_EQ(mode_.state(), state);
    EXPECT_EQ(mode_.windowed(), windowed);
    EXPECT_EQ(mode_.display() != nullptr, has_display);
  }
  DrawingMode mode_{open_fake};
};

TEST_F(DrawingModeTest, AnEditOverlayReturnsToTheModeChosenBeforeOrDuringIt) {
  expect(State::windowed, true, false);
  ASSERT_TRUE(choose_display(0));
  expect(State::display_layer, false, true);

  mode_.begin_edit_overlay();
  expect(State::edit_overlay, false, false);
  EXPECT_TRUE(mode_.end_edit_overlay(0));
  expect(State::display_layer, false, true);

  // Windowed chosen during the edit: it waits for the edit's end.
  mode_.begin_edit_overlay();
  EXPECT_FALSE(mode_.choose_windowed());
  expect(State::edit_overlay, true, false);
  EXPECT_TRUE(mode_.end_edit_overlay(0));
  expect(State::windowed, true, false);

  // And the display chosen during the edit opens at its end.
  mode_.begin_edit_overlay();
  EXPECT_FALSE(mode_.choose_display(1));
  EXPECT_EQ(g_opened.size(), 2u);  // nothing opened under the overlay
  EXPECT_TRUE(mode_.end_edit_overlay(0));
  expect(State::display_layer, false, true);
  EXPECT_EQ(g_opened.back().asked.orientation, 1);
}

TEST_F(DrawingModeTest, TheSameOrientationAgainChangesNothing) {
  ASSERT_TRUE(choose_display(0));
  DisplayLayer* display = mode_.display();
  EXPECT_FALSE(mode_.choose_display(0));
  EXPECT_EQ(mode_.display(), display);
  EXPECT_TRUE(mode_.choose_display(2));  // a turn reopens it
  EXPECT_EQ(mode_.display(), nullptr);
}

TEST_F(DrawingModeTest, ARefusedDisplayLeavesWindowedDrawingUntilOneOpens) {
  g_refuse = true;
  ASSERT_TRUE(mode_.choose_display(1));
  EXPECT_FALSE(mode_.open_display(0));
  expect(State::windowed, false, false);
  // The frame falls back as a choice of windowed drawing, marked refused.
  EXPECT_TRUE(mode_.choose_windowed());
  mode_.mark_display_refused();
  EXPECT_TRUE(mode_.display_refused());

  g_refuse = false;
  ASSERT_TRUE(choose_display(0));
  EXPECT_FALSE(mode_.display_refused());
  // The user's choice of windowed drawing is no refusal.
  EXPECT_TRUE(mode_.choose_windowed());
  EXPECT_FALSE(mode_.display_refused());

  // A display that refuses at the end of an edit says so.
  ASSERT_TRUE(choose_display(0));
  mode_.begin_edit_overlay();
  g_refuse = true;
  EXPECT_FALSE(mode_.end_edit_overlay(0));
  expect(State::windowed, false, false);
}

TEST_F(DrawingModeTest, AReopenedDisplayKeepsItsSizeAndEveryDisplayTheGameInputMode) {
  mode_.set_game_input(false);
  ASSERT_TRUE(choose_display(0));
  EXPECT_EQ(g_opened.back().asked.width, 0);  // the native size asked for
  EXPECT_FALSE(g_opened.back().game_input);

  mode_.begin_edit_overlay();
  ASSERT_TRUE(mode_.end_edit_overlay(0));
  EXPECT_EQ(g_opened.back().asked.width, 240);  // the size it reported before
  EXPECT_EQ(g_opened.back().asked.height, 320);
  EXPECT_FALSE(g_opened.back().game_input);

  ASSERT_TRUE(mode_.choose_display(3) && mode_.open_display(0));
  EXPECT_EQ(g_opened.back().asked.width, 0);  // a turn asks for the native size again
}

}  // namespace
