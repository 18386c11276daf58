// Drawing modes of the frame with a stand-in display layer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "app/application.h"
#include "platform/clock.h"
#include "platform/screen/screen.h"
#include "platform/window/shell_ui.h"
#include "platform/window/window.h"
#include "tests/testing/temp_device.h"
#include "ui/edit_overlay.h"

namespace {

using namespace lv;
namespace msg = platform::msg;

struct DisplayLog {
  int opened = 0;
  int presents = 0;
};
DisplayLog display_log;

class FakeDisplay final : public DisplayLayer {
 public:
  FakeDisplay() : pixels_(240 * 320, 0xFFFF) { ++display_log.opened; }
  int width() const override { return 240; }
  int height() const override { return 320; }
  int orientation() const override { return 0; }
  bool begin_frame() override { return true; }
  FrameTarget back_buffer() override { return {pixels_.data(), 240, 320, 480}; }
  void present() override { ++display_log.presents; }
  void set_game_input(bool) override {}

 private:
  std::vector<uint16_t> pixels_;
};

std::unique_ptr<DisplayLayer> open_fake(platform::WindowHandle, DisplayParameters&) {
  return std::make_unique<FakeDisplay>();
}

// A display that takes only the upright screen, as on a phone whose sides
// are not multiples of 16.
std::unique_ptr<DisplayLayer> open_upright_only(platform::WindowHandle window,
                                                DisplayParameters& parameters) {
  return parameters.orientation == 0 ? open_fake(window, parameters) : nullptr;
}

class CountingStack final : public FormStack {
 public:
  explicit CountingStack(int& ticks, int& renders) : ticks_(ticks), renders_(renders) {}
  bool empty() const override { return empty_; }
  void tick(double seconds) override {
    EXPECT_GE(seconds, 0.001);
    EXPECT_LE(seconds, 0.1);
    ++ticks_;
  }
  bool needs_redraw(bool) override { return redraw_; }
  bool asleep() const override { return asleep_; }
  void set_redraw() override { redraw_ = true; }
  void render_frame(const FrameTarget&) override {
    redraw_ = false;
    ++renders_;
  }
  void pointer_move(const PointerEvent&) override {}
  bool pointer_event(const PointerEvent&) override { return true; }
  bool text_input(const CharEvent&) override { return true; }
  bool key_event(const KeyEvent&) override { return true; }
  void take_screen_picture(const FrameTarget& picture) override {
    pictures.push_back(
        std::vector<uint16_t>(picture.pixels, picture.pixels + picture.width * picture.height));
  }

  std::vector<std::vector<uint16_t>> pictures;
  bool empty_ = false;
  bool asleep_ = false;

 private:
  int& ticks_;
  int& renders_;
  bool redraw_ = false;
};

class Edit final : public OverlayEdit {
 public:
  Rect edit_rect() const override { return {10, 10, 90, 20}; }
  bool multi_line() const override { return false; }
  bool password() const override { return false; }
  std::u16string edit_text() const override { return text; }
  void set_edit_text(const std::u16string& t) override { text = t; }
  uint32_t text_color() const override { return 0; }
  uint32_t background_color() const override { return 0xFFFFFF; }
  std::u16string text = u"hello\nworld";
};

class ModesTest : public testing_support::DeviceTest {
 protected:
  ModesTest() {
    platform::detail::reset_shell_ui();
    display_log = {};
    app_ = std::make_unique<Application>(u"Lumivale");
    app_->game_base().set_display_layer_opener(open_fake);
    auto stack = std::make_unique<CountingStack>(ticks_, renders_);
    stack_ = stack.get();
    app_->set_form_stack(std::move(stack));
  }
  ~ModesTest() override { app_.reset(); }
  int ticks_ = 0, renders_ = 0;
  std::unique_ptr<Application> app_;
  CountingStack* stack_ = nullptr;
};

// Full screen, the main loop polls every 10 ms only while something moves;
// while the forms sleep it waits for the next message, so an idle phone
// does not wake a hundred times a second.
TEST_F(ModesTest, TheFullScreenLoopWaitsForMessagesWhileTheFormsSleep) {
  app_->open_display(0);
  ASSERT_TRUE(app_->game_base().has_display());
  const platform::WindowHandle window = app_->game_base().main_window();
  for (const bool asleep : {true, false}) {
    SCOPED_TRACE(asleep);
    stack_->asleep_ = asleep;
    ticks_ = 0;
    // A message in the middle is handled and followed by one frame.
    std::thread poster([window] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      platform::post_message(window, msg::null, 0, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      platform::post_message(window, msg::quit, 0, 0);
    });
    app_->game_base().run();
    poster.join();
    if (asleep) {
      EXPECT_LE(ticks_, 3);
      EXPECT_GE(ticks_, 2);  // the first frame, and the one after the message
    } else {
      EXPECT_GE(ticks_, 10);
    }
  }
}

// Opening the display over an empty stack keeps the screen as it was, for
// the first overlay to dim; over a form there is nothing to keep.
TEST_F(ModesTest, TheDisplayOpensOverTheScreenAsItWas) {
  platform::Screen& screen = platform::Screen::instance();
  std::vector<uint16_t> shell(static_cast<size_t>(screen.width()) * screen.height(), 0x1234);
  screen.copy_in(0, 0, shell.data(), screen.stride(), screen.width(), screen.height(),
                 {0, 0, screen.width(), screen.height()});
  screen.pixels()[5] = 0xABCD;

  stack_->empty_ = true;
  app_->open_display(0);
  ASSERT_EQ(stack_->pictures.size(), 1u);
  ASSERT_EQ(stack_->pictures[0].size(), 240u * 320u);
  EXPECT_EQ(stack_->pictures[0][0], 0x1234);
  EXPECT_EQ(stack_->pictures[0][5], 0xABCD);

  stack_->empty_ = false;
  app_->open_display(1);
  EXPECT_EQ(stack_->pictures.size(), 1u);
}

TEST_F(ModesTest, TheTextEditSwitchesToWindowedDrawingAndBack) {
  GameBase& base = app_->game_base();
  EXPECT_TRUE(base.is_windowed());
  app_->open_display(0);
  EXPECT_FALSE(base.is_windowed());
  EXPECT_TRUE(base.has_display());
  EXPECT_EQ(app_->client_rect(), (Rect{0, 0, 240, 320}));

  Edit edit;
  app_->set_active_edit(&edit, true);
  EXPECT_FALSE(base.has_display());
  EXPECT_EQ(app_->active_edit(), &edit);
  app_->set_active_edit(nullptr, false);
  EXPECT_TRUE(base.has_display());  // back to the display layer
  EXPECT_EQ(display_log.opened, 2);

  app_->set_windowed(true);
  EXPECT_FALSE(base.has_display());
  app_->set_active_edit(&edit, false);
  app_->set_active_edit(nullptr, false);
  EXPECT_FALSE(base.has_display());  // windowed mode was chosen: it stays
  EXPECT_EQ(display_log.opened, 2);
}

// The soft-key bar, the taskbar and the input panel shape the window in the
// windowed modes; the display layer covers them all.
TEST_F(ModesTest, TheShellChromeShapesTheClientInWindowedModes) {
  GameBase& base = app_->game_base();
  const platform::WindowHandle bar = platform::menu_bar_of(base.main_window());
  ASSERT_TRUE(bar) << "the frame makes a soft-key bar";
  EXPECT_EQ(platform::window_rect(bar).height(), 26);

  app_->set_windowed(true);
  EXPECT_EQ(app_->client_rect(), (Rect{0, 26, 240, 268}));
  EXPECT_EQ(platform::window_rect(bar).top, 320 - 26) << "the bar sits on the bottom edge";
  EXPECT_TRUE(platform::sip_button_shown());

  Edit edit;
  app_->set_active_edit(&edit, true);
  EXPECT_TRUE(platform::input_panel_info().shown) << "the edit took the focus beside its SIPPREF control";
  EXPECT_EQ(app_->client_rect().bottom(), platform::input_panel_info().panel.top);
  app_->set_active_edit(nullptr, false);
  EXPECT_FALSE(platform::input_panel_info().shown);

  app_->open_display(0);
  EXPECT_EQ(app_->client_rect(), (Rect{0, 0, 240, 320}));
  EXPECT_FALSE(platform::taskbar_shown());
  EXPECT_FALSE(platform::sip_button_shown());
  EXPECT_GE(platform::window_rect(bar).top, 320) << "the bar is moved out of sight";
}

TEST_F(ModesTest, AFrameDrawsOnlyWhenAskedAndNotTwiceInOneMillisecond) {
  app_->open_display(0);  // asks for a frame
  app_->frame(false);
  EXPECT_EQ(ticks_, 1);
  EXPECT_EQ(renders_, 1);
  app_->frame(false);
  EXPECT_EQ(renders_, 1);  // nothing asked for one
  app_->set_redraw();
  app_->frame(false);
  EXPECT_EQ(renders_, 2);
  EXPECT_EQ(display_log.presents, 2);

  // Two frames within one millisecond: the second one does nothing.
  for (int attempt = 0; attempt < 100; ++attempt) {
    ticks_ = 0;
    const uint32_t before = platform::tick_count();
    app_->frame(true);
    app_->frame(true);
    if (platform::tick_count() == before) {
      EXPECT_LE(ticks_, 1);
      return;
    }
  }
  GTEST_SKIP() << "the clock never stood still for two frames";
}

// A turn the display refuses leaves the frames to the window's timer
// instead of stopping them; a turn it takes brings the display back.
TEST_F(ModesTest, ARefusedTurnDrawsInTheWindowUntilTheDisplayTakesTheScreenAgain) {
  GameBase& base = app_->game_base();
  base.set_display_layer_opener(open_upright_only);
  const auto frames_drawn = [&] {
    const int before = renders_;
    app_->set_redraw();
    platform::send_message(base.main_window(), platform::msg::timer, GameBase::kFrameTimerId, 0);
    platform::Message message;
    while (platform::peek_message(message)) {
      platform::translate_message(message);
      platform::dispatch_message(message);
    }
    return renders_ > before;
  };
  app_->open_display(0);
  ASSERT_TRUE(base.has_display());
  app_->open_display(1);
  EXPECT_FALSE(base.has_display());
  EXPECT_TRUE(base.is_windowed());
  EXPECT_TRUE(base.display_refused());
  EXPECT_TRUE(base.frame_timer_running());
  EXPECT_TRUE(frames_drawn());
  app_->open_display(0);
  EXPECT_TRUE(base.has_display());
  EXPECT_FALSE(base.is_windowed());
  EXPECT_FALSE(base.display_refused());

  // Turned while an edit is open: the display refuses when the edit closes.
  Edit edit;
  app_->set_active_edit(&edit, false);
  app_->open_display(1);
  app_->set_active_edit(nullptr, false);
  EXPECT_FALSE(base.has_display());
  EXPECT_TRUE(base.display_refused());
  EXPECT_TRUE(frames_drawn());

  // Windowed mode chosen afterwards is the user's.
  app_->set_windowed(true);
  EXPECT_FALSE(base.display_refused());
}

}  // namespace
