// The display layer on the device's screen: frames reaching the screen in
// both drawing modes, the update rectangle, suspending with the window's
// activation, and turned pictures with their pointer positions and keys.
#include "gfx/drivers/display.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <tuple>
#include <vector>

#include "app/application.h"
#include "gfx/drivers/screen_display_layer.h"
#include "gfx/drivers/video_detect.h"
#include "platform/keys.h"
#include "platform/profile.h"
#include "platform/screen/screen.h"
#include "platform/window/shell_ui.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace lv;
namespace msg = platform::msg;
namespace vk = platform::vk;

Pixel screen_at(int x, int y) {
  const platform::Screen& screen = platform::Screen::instance();
  return screen
      .pixels()[static_cast<size_t>(y) * static_cast<size_t>(screen.width()) + static_cast<size_t>(x)];
}

void clear_screen() {
  platform::Screen& screen = platform::Screen::instance();
  std::fill(screen.pixels(), screen.pixels() + screen.width() * screen.height(), 0);
}

void pump() {
  platform::Message m;
  while (platform::peek_message(m)) platform::dispatch_message(m);
}

// A full-screen window that remembers what its own procedure was given.
class DisplayTest : public testing_support::DeviceTest {
 protected:
  DisplayTest() {
    VideoDetect::forget();
    clear_screen();
    platform::detail::reset_shell_ui();
    platform::register_class(
        {u"DisplayTest",
         [this](platform::WindowHandle w, uint32_t m, platform::WParam wp, platform::LParam lp) {
           if (m == msg::pointer_down) pointer = {platform::pointer_x(lp), platform::pointer_y(lp)};
           if (m == msg::key_down) key = static_cast<uint32_t>(wp);
           return platform::default_window_proc(w, m, wp, lp);
         },
         0});
    platform::CreateParams params;
    params.class_name = u"DisplayTest";
    params.style = platform::style_visible;
    params.rect = {0, 0, 240, 320};
    window = platform::create_window(params);
  }
  ~DisplayTest() override {
    platform::destroy_window(window);
    platform::unregister_class(u"DisplayTest");
  }

  platform::WindowHandle window = 0;
  platform::Point pointer;
  uint32_t key = 0;
};

// Draws a pattern and presents it; only the even-widened update rectangle
// reaches the screen.
TEST_F(DisplayTest, APresentCopiesTheEvenWidenedUpdateRectangleToTheScreen) {
  DisplayParameters parameters;
  parameters.swap_effect = 0;
  std::unique_ptr<Display> display = Display::Create(window, parameters);
  ASSERT_TRUE(display);
  EXPECT_EQ(parameters.width, 240);
  EXPECT_EQ(parameters.height, 320);
  EXPECT_EQ(parameters.orientation, 0);
  EXPECT_EQ(parameters.swap_effect, kSwapCopy) << "the GDI bitmap keeps its content";
  EXPECT_FALSE(platform::taskbar_shown());
  EXPECT_FALSE(platform::start_icon_shown());
  EXPECT_TRUE(platform::all_keys());

  EXPECT_EQ(display->back_buffer(), nullptr) << "no frame begun";
  ASSERT_TRUE(display->begin_frame());
  Bitmap* back = display->back_buffer();
  ASSERT_TRUE(back);
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) back->set(x, y, static_cast<Pixel>(x + y * 240 + 1));
  display->set_update_rect({3, 3, 4, 4});  // 3,3 - 7,7
  EXPECT_EQ(display->update_rect(), (Rect{2, 2, 6, 6}));
  display->present();
  EXPECT_EQ(display->back_buffer(), nullptr) << "the frame ended";
  struct Case {
    int x, y;
    bool copied;
  } cases[] = {{2, 2, true}, {7, 7, true}, {1, 2, false}, {2, 1, false}, {8, 7, false}, {7, 8, false}};
  for (const Case& c : cases)
    EXPECT_EQ(screen_at(c.x, c.y), c.copied ? static_cast<Pixel>(c.x + c.y * 240 + 1) : 0)
        << c.x << "," << c.y;

  display->set_update_rect({-10, 300, 1000, 1000});
  EXPECT_EQ(display->update_rect(), (Rect{0, 300, 240, 20}));
  display->set_update_rect({500, 0, 10, 10});
  EXPECT_EQ(display->update_rect(), (Rect{}));
  display.reset();
  EXPECT_FALSE(platform::all_keys());
}

// A form stack that paints every pixel one colour.
class ColourStack final : public FormStack {
 public:
  Pixel colour = 0;
  bool empty() const override { return false; }
  void tick(double) override {}
  bool needs_redraw(bool) override { return true; }
  void set_redraw() override {}
  void render_frame(const FrameTarget& target) override {
    for (int y = 0; y < target.height; ++y) {
      auto* row = reinterpret_cast<Pixel*>(reinterpret_cast<uint8_t*>(target.pixels) + y * target.stride);
      std::fill(row, row + target.width, colour);
    }
  }
  void pointer_move(const PointerEvent&) override {}
  bool pointer_event(const PointerEvent&) override { return true; }
  bool text_input(const CharEvent&) override { return true; }
  bool key_event(const KeyEvent&) override { return true; }
};

// The program's two ways to the screen: the display layer's present in
// full-screen mode, the window's back buffer in windowed mode.
TEST_F(DisplayTest, FramesReachTheScreenInDisplayLayerAndWindowedMode) {
  {
    Application app(u"Lumivale");
    auto stack = std::make_unique<ColourStack>();
    ColourStack& forms = *stack;
    app.set_form_stack(std::move(stack));
    forms.colour = 0x07E0;
    app.open_display(0);
    ASSERT_TRUE(app.game_base().has_display());
    app.frame(false);
    EXPECT_EQ(screen_at(0, 0), 0x07E0);
    EXPECT_EQ(screen_at(239, 319), 0x07E0) << "the display covers the soft-key bar's place too";

    forms.colour = 0xF800;
    app.set_windowed(true);
    EXPECT_FALSE(app.game_base().has_display());
    platform::update_window(app.game_base().main_window());
    const Rect client = app.client_rect();
    EXPECT_EQ(screen_at(0, client.y), 0xF800);
    EXPECT_EQ(screen_at(0, client.y - 1), platform::kShellBarEdge)
        << "the taskbar's place shows the shell's bar";
  }
}

// Deactivation hands the screen back (taskbar, input-panel button and start
// icon shown) and stops frames; activation takes it again.
TEST_F(DisplayTest, TheDisplaySuspendsWhileItsWindowIsInactive) {
  DisplayParameters parameters;
  std::unique_ptr<Display> display = Display::Create(window, parameters);
  ASSERT_TRUE(display);
  platform::set_foreground_window(window);
  pump();

  platform::CreateParams params;
  params.class_name = u"Static";
  params.style = platform::style_visible;
  const platform::WindowHandle other = platform::create_window(params);
  platform::set_foreground_window(other);
  pump();
  EXPECT_TRUE(display->suspended());
  EXPECT_FALSE(display->begin_frame());
  EXPECT_TRUE(platform::taskbar_shown());
  EXPECT_TRUE(platform::sip_button_shown());
  EXPECT_TRUE(platform::start_icon_shown());

  platform::set_foreground_window(window);
  pump();
  EXPECT_FALSE(display->suspended());
  EXPECT_TRUE(display->begin_frame());
  EXPECT_FALSE(platform::taskbar_shown());
  EXPECT_FALSE(platform::start_icon_shown());
  display->present();
  platform::destroy_window(other);
}

// A picture turned from the device's orientation: its size, where a program
// pixel lands on the screen, and what a tap and the arrow keys become.
TEST_F(DisplayTest, ATurnedPictureTurnsPointerPositionsAndArrowKeys) {
  // A direct framebuffer, turned in software: with the GDI driver the
  // device would turn its own screen instead.
  const platform::DeviceProfile original = platform::current_profile();
  platform::set_current_profile(*platform::find_device_profile("strongarm"));
  VideoDetect::forget();
  struct Case {
    int orientation;
    int width, height;              // the program's picture
    platform::Point screen_of_5_7;  // where program pixel (5, 7) lands
    platform::Point tap_0_0;        // what a tap at screen (0, 0) becomes
    platform::Point tap_10_20;
    uint32_t left, up;  // what the left and up keys become
  } cases[] = {
      {0, 240, 320, {5, 7}, {0, 0}, {10, 20}, vk::left, vk::up},
      {1, 320, 240, {7, 314}, {319, 0}, {299, 10}, vk::up, vk::right},
      {2, 240, 320, {234, 312}, {239, 319}, {229, 299}, vk::right, vk::down},
      {3, 320, 240, {232, 5}, {0, 239}, {20, 229}, vk::down, vk::left},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    clear_screen();
    DisplayParameters parameters;
    parameters.orientation = c.orientation;
    std::unique_ptr<Display> display = Display::Create(window, parameters);
    ASSERT_TRUE(display);
    EXPECT_EQ(parameters.orientation, c.orientation);
    EXPECT_EQ(parameters.width, c.width);
    EXPECT_EQ(parameters.height, c.height);

    ASSERT_TRUE(display->begin_frame());
    Bitmap* back = display->back_buffer();
    for (int y = 0; y < back->height(); ++y)
      std::fill(back->row(y), back->row(y) + back->width(), Pixel{0x001F});
    back->set(5, 7, 0xFFFF);
    display->present();
    EXPECT_EQ(screen_at(c.screen_of_5_7.x, c.screen_of_5_7.y), 0xFFFF);
    EXPECT_EQ(screen_at(120, 160), 0x001F) << "the whole picture was presented";

    platform::send_message(window, msg::pointer_down, 1, platform::pointer_lparam(0, 0));
    EXPECT_EQ(pointer, c.tap_0_0);
    platform::send_message(window, msg::pointer_down, 1, platform::pointer_lparam(10, 20));
    EXPECT_EQ(pointer, c.tap_10_20);
    platform::send_message(window, msg::key_down, vk::left, 1);
    EXPECT_EQ(key, c.left);
    platform::send_message(window, msg::key_down, vk::up, 1);
    EXPECT_EQ(key, c.up);
    platform::send_message(window, msg::key_down, 'A', 1);
    EXPECT_EQ(key, uint32_t{'A'}) << "other keys pass unchanged";
  }
  // With the display gone the window's own procedure sees the device's
  // positions again.
  platform::send_message(window, msg::pointer_down, 1, platform::pointer_lparam(10, 20));
  EXPECT_EQ(pointer, (platform::Point{10, 20}));
  platform::set_current_profile(original);
  VideoDetect::forget();
}

// A screen whose sides are not multiples of 16 cannot be turned.
TEST_F(DisplayTest, AScreenWithSidesNotMultiplesOf16RefusesATurnedOrientation) {
  const platform::DeviceProfile original = platform::current_profile();
  platform::set_current_profile(*platform::find_device_profile("smartphone"));  // 176 x 220
  VideoDetect::forget();
  VideoInfo info;
  VideoDetect::DetectDrivers(info);
  EXPECT_EQ(info.modes, (std::vector<DisplayMode>{{176, 220, 0}}));
  DisplayParameters parameters;
  parameters.orientation = 1;
  EXPECT_FALSE(Display::Create(window, parameters));
  parameters.orientation = kAnyOrientation;
  EXPECT_TRUE(Display::Create(window, parameters));
  platform::set_current_profile(original);
  VideoDetect::forget();
}

}  // namespace

// A framebuffer the program could draw into directly (buffer kind 0), so the
// display puts a memory back buffer in front of it; counts its waits.
class FramebufferDriver : public VideoDriver {
 public:
  explicit FramebufferDriver(BufferKind kind) : kind_(kind) {}
  bool initialize(platform::WindowHandle, const DisplayParameters&, const VideoInfo&) override {
    framebuffer = MemoryBitmap::create({240, 320});
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) framebuffer->set(x, y, 0);
    describe(240, 320, framebuffer->pitch(), 0, kind_);
    return true;
  }
  Bitmap* lock() override { return framebuffer.get(); }
  void unlock_and_present(int) override { ++presents; }
  void wait() override { ++waits; }

  std::unique_ptr<MemoryBitmap> framebuffer;
  int presents = 0;
  int waits = 0;

 private:
  BufferKind kind_;
};

TEST_F(DisplayTest, ADirectFramebufferGetsAMemoryBackBufferCopiedOnPresent) {
  auto owned = std::make_unique<FramebufferDriver>(BufferKind::direct);
  FramebufferDriver* driver = owned.get();
  DisplayParameters parameters;  // swap effect 0: discard
  std::unique_ptr<Display> display = Display::create_with(window, parameters, std::move(owned));
  ASSERT_TRUE(display);
  EXPECT_EQ(parameters.swap_effect, kSwapCopy) << "the memory back buffer keeps its content";
  EXPECT_EQ(display->back_buffer(), nullptr) << "outside a frame";
  ASSERT_TRUE(display->begin_frame());
  Bitmap* back = display->back_buffer();
  ASSERT_NE(back, nullptr);
  EXPECT_NE(back, driver->framebuffer.get());
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) back->set(x, y, 0x1234);

  // A small update rectangle: only its even-widened area is copied, after
  // a wait for the hardware when asked.
  display->set_update_rect({3, 3, 4, 4});
  display->present(kPresentWait);
  EXPECT_EQ(driver->waits, 1);
  EXPECT_EQ(driver->presents, 1);
  for (const auto& [x, y, expected] : std::vector<std::tuple<int, int, Pixel>>{
           {2, 2, 0x1234}, {7, 7, 0x1234}, {1, 2, 0}, {8, 7, 0}, {2, 8, 0}, {100, 100, 0}})
    EXPECT_EQ(driver->framebuffer->at(x, y), expected) << x << "," << y;

  // Rectangles reaching past the screen (or the int range) are clamped.
  display->set_update_rect({-5, 300, INT_MAX, INT_MAX});
  EXPECT_EQ(display->update_rect(), (Rect{0, 300, 240, 20}));
  display->set_update_rect({250, 0, 10, 10});
  EXPECT_EQ(display->update_rect(), Rect{});

  // The whole screen goes as one block of rows; no wait unless asked.
  ASSERT_TRUE(display->begin_frame());
  display->back_buffer()->set(239, 319, 0x0F0F);
  display->set_update_rect_whole();
  display->present();
  EXPECT_EQ(driver->waits, 1);
  EXPECT_EQ(driver->framebuffer->at(100, 100), 0x1234);
  EXPECT_EQ(driver->framebuffer->at(239, 319), 0x0F0F);
  display->present();
  EXPECT_EQ(driver->presents, 2) << "a present outside a frame does nothing";
}

TEST_F(DisplayTest, AKeptBufferIsDrawnIntoDirectlyUnlessTheCallerAsksToKeepAFlippedOne) {
  struct Case {
    BufferKind kind;
    int asked;
    bool memory_back_buffer;
    int swap_effect;
  };
  for (const Case& c : {Case{BufferKind::kept, kSwapDiscard, false, kSwapCopy},
                        Case{BufferKind::kept, kSwapCopy, false, kSwapCopy},
                        Case{BufferKind::flipped, kSwapDiscard, false, kSwapDiscard},
                        Case{BufferKind::flipped, kSwapCopy, true, kSwapCopy}}) {
    auto owned = std::make_unique<FramebufferDriver>(c.kind);
    FramebufferDriver* driver = owned.get();
    DisplayParameters parameters;
    parameters.swap_effect = c.asked;
    std::unique_ptr<Display> display = Display::create_with(window, parameters, std::move(owned));
    ASSERT_TRUE(display);
    EXPECT_EQ(parameters.swap_effect, c.swap_effect) << static_cast<int>(c.kind) << " " << c.asked;
    ASSERT_TRUE(display->begin_frame());
    EXPECT_EQ(display->back_buffer() != driver->framebuffer.get(), c.memory_back_buffer)
        << static_cast<int>(c.kind) << " " << c.asked;
    display->present();
  }
}
