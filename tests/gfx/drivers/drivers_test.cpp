// The video drivers on the simulated display hardware of each profile:
// detection, the frame reaching the screen through each driver path, the
// rotation of a direct framebuffer, the model table and its quirks, the
// system functions' replacements, the DMA rectangle and SlowFB.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "gfx/drivers/device_model.h"
#include "gfx/drivers/direct_driver.h"
#include "gfx/drivers/display.h"
#include "gfx/drivers/rotation_driver.h"
#include "gfx/drivers/slow_fb.h"
#include "gfx/drivers/system_functions.h"
#include "gfx/drivers/video_detect.h"
#include "gfx/render_surface.h"
#include "platform/display/display_hardware.h"
#include "platform/library.h"
#include "platform/profile.h"
#include "platform/screen/screen.h"
#include "platform/window/shell_ui.h"
#include "tests/testing/golden.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace lv;
namespace msg = platform::msg;
namespace pd = platform::display;

Pixel pattern(int x, int y) {
  return static_cast<Pixel>((x * 7) ^ (y * 131) ^ ((x / 16 + y / 16) << 11));
}

class DriversTest : public testing_support::DeviceTest {
 protected:
  ~DriversTest() override {
    if (window) platform::destroy_window(window);
    platform::unregister_class(u"DriversTest");
    platform::set_current_profile(*platform::find_device_profile("pocketpc"));
    VideoDetect::forget();
  }

  void use(platform::DeviceProfile profile) {
    if (window) platform::destroy_window(window);
    window = 0;
    platform::set_current_profile(profile);
    VideoDetect::forget();
    platform::Screen::instance().turn(profile.screen_width, profile.screen_height);
    platform::detail::reset_shell_ui();
    platform::unregister_class(u"DriversTest");
    platform::register_class(
        {u"DriversTest",
         [this](platform::WindowHandle w, uint32_t m, platform::WParam wp, platform::LParam lp) {
           if (m == msg::pointer_down) pointer = {platform::pointer_x(lp), platform::pointer_y(lp)};
           return platform::default_window_proc(w, m, wp, lp);
         },
         0});
    platform::CreateParams params;
    params.class_name = u"DriversTest";
    params.style = platform::style_visible;
    params.rect = {0, 0, profile.screen_width, profile.screen_height};
    window = platform::create_window(params);
  }
  void use(const char* name) { use(*platform::find_device_profile(name)); }

  platform::WindowHandle window = 0;
  platform::Point pointer{-1, -1};
};

struct PathCase {
  const char* profile;
  std::vector<DriverId> candidates;
  int width, height, pitch, orientation;
};

// Every driver path finds its hardware, and the same frame drawn through it
// shows on the screen upright.
TEST_F(DriversTest, EachDriverPathShowsTheFrameUpright) {
  using D = DriverId;
  const PathCase cases[] = {
      {"pocketpc", {D::gdi}, 240, 320, 480, 0},
      {"rawfb", {D::gdi, D::vga}, 480, 640, 1024, 0},
      {"gamedisplay", {D::gdi, D::game_display}, 320, 240, 640, 3},
      {"gameinfo", {D::gdi, D::direct}, 320, 240, 704, 1},
      {"strongarm", {D::gdi, D::strong_arm}, 240, 320, 480, 0},
      {"xscale", {D::gdi, D::xscale}, 240, 320, 480, 0},
      {"graphicschip", {D::gdi, D::imageon}, 240, 320, 480, 0},
      {"slowvram", {D::gdi, D::game_display, D::media_q}, 240, 320, 480, 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.profile);
    use(c.profile);
    VideoInfo info;
    VideoDetect::DetectDrivers(info, window);
    EXPECT_EQ(info.candidates, c.candidates);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.pitch, c.pitch);
    EXPECT_EQ(info.native_orientation, c.orientation);
    EXPECT_EQ(info.modes.size(), 4u);

    DisplayParameters parameters;  // orientation 0, as the program asks
    auto display = Display::Create(window, parameters);
    ASSERT_TRUE(display);
    EXPECT_EQ(display->rotated(), c.orientation != 0);
    const int w = parameters.width, h = parameters.height;
    ASSERT_EQ(w, platform::Screen::instance().width());
    ASSERT_EQ(h, platform::Screen::instance().height());
    for (int frame = 0; frame < 2; ++frame) {  // a second frame over a flipped buffer
      ASSERT_TRUE(display->begin_frame());
      Bitmap* back = display->back_buffer();
      ASSERT_TRUE(back);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) back->set(x, y, pattern(x + frame, y));
      display->present();
    }
    const platform::Screen& screen = platform::Screen::instance();
    RenderSurface shot(Size{w, h});
    size_t wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const Pixel p =
            screen.pixels()[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        wrong += p != pattern(x + 1, y);
        shot.target()->set(x, y, p);
      }
    EXPECT_EQ(wrong, 0u);
    testing_support::expect_matches_golden(
        shot, std::filesystem::path(LUMIVALE_DRIVERS_GOLDEN_DIR) / (std::string(c.profile) + ".png"));
  }
}

// A direct framebuffer turned by the RotationDriver: the program sees a
// landscape picture and its pointer positions; the GDI driver has the
// device turn its own screen instead.
TEST_F(DriversTest, ATurnedOrientationOnADirectFramebufferGetsARotationDriver) {
  use("strongarm");
  DisplayParameters parameters;
  parameters.orientation = 1;
  auto display = Display::Create(window, parameters);
  ASSERT_TRUE(display);
  EXPECT_TRUE(display->rotated());
  EXPECT_EQ(parameters.width, 320);
  EXPECT_EQ(parameters.height, 240);
  EXPECT_EQ(parameters.orientation, 1);
  ASSERT_TRUE(display->begin_frame());
  ASSERT_TRUE(display->back_buffer());
  EXPECT_EQ(display->back_buffer()->width(), 320);
  EXPECT_EQ(display->back_buffer()->height(), 240);
  display->back_buffer()->set(0, 0, 0x1234);  // the program's top left ...
  display->present();
  // ... is the screen's bottom left, as the device is held turned.
  EXPECT_EQ(platform::Screen::instance().pixels()[319 * 240], 0x1234);
  platform::send_message(window, msg::pointer_down, 0, platform::pointer_lparam(0, 0));
  EXPECT_EQ(pointer.x, 319);
  EXPECT_EQ(pointer.y, 0);
  display.reset();

  use("pocketpc");
  parameters = {};
  parameters.orientation = 1;
  display = Display::Create(window, parameters);
  ASSERT_TRUE(display);
  EXPECT_FALSE(display->rotated());
  EXPECT_EQ(query_device_orientation(), 1);
  EXPECT_EQ(parameters.orientation, 1);
  display.reset();
  change_device_orientation(0);
}

// A game display library that reports another size than the screen's (an
// old one on a VGA screen) is refused without leaving its size, pitch,
// orientation or framebuffer behind: the GDI driver draws the whole screen.
TEST_F(DriversTest, ARefusedGameDisplayLeavesTheScreensOwnSize) {
  platform::DeviceProfile old_library = *platform::find_device_profile("gamedisplay");
  old_library.screen_width = 480;
  old_library.screen_height = 640;
  old_library.dpi = 192;
  old_library.game_display_half_size = true;
  use(old_library);
  VideoInfo info;
  VideoDetect::DetectDrivers(info, window);
  EXPECT_EQ(info.candidates, std::vector<DriverId>{DriverId::gdi});
  EXPECT_EQ(info.width, 480);
  EXPECT_EQ(info.height, 640);
  EXPECT_EQ(info.pitch, 960);
  EXPECT_EQ(info.native_orientation, 0);
  EXPECT_EQ(info.framebuffer, nullptr);
  EXPECT_EQ(info.buffer_kind, BufferKind::direct);
  EXPECT_EQ(info.modes.size(), 4u);

  DisplayParameters parameters;
  auto display = Display::Create(window, parameters);
  ASSERT_TRUE(display);
  EXPECT_EQ(parameters.width, 480);
  EXPECT_EQ(parameters.height, 640);
  ASSERT_TRUE(display->begin_frame());
  display->back_buffer()->set(479, 639, 0x1234);
  display->present();
  EXPECT_EQ(platform::Screen::instance().pixels()[640 * 480 - 1], 0x1234);
}

// The rotation's tile routines give the same picture as turning pixel by
// pixel, for whole and cut tiles.
TEST(RotationTiles, EveryTurnMatchesThePixelByPixelTurn) {
  constexpr int w = 48, h = 40;  // 40: the last row of tiles is cut
  auto from = MemoryBitmap::create({w, h});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) from->set(x, y, pattern(x, y));
  for (int turns = 0; turns < 4; ++turns) {
    SCOPED_TRACE(turns);
    const bool odd = turns % 2 == 1;
    auto to = MemoryBitmap::create({odd ? h : w, odd ? w : h});
    for (int y = 0; y < to->height(); ++y)
      for (int x = 0; x < to->width(); ++x) to->set(x, y, 0);
    copy_turned(*from, {0, 0, w, h}, turns, *to);
    size_t wrong = 0;
    for (int y = 0; y < to->height(); ++y)
      for (int x = 0; x < to->width(); ++x) {
        Point p{x, y};
        if (turns == 1) p = {w - 1 - y, x};
        if (turns == 2) p = {w - 1 - x, h - 1 - y};
        if (turns == 3) p = {y, h - 1 - x};
        wrong += to->at(x, y) != from->at(p.x, p.y);
      }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(DeviceModel, TheOemStringFindsTheModelByPrefix) {
  struct Case {
    std::u16string_view oem;
    int model;
  } cases[] = {
      {u"Compaq iPAQ H3800", 1},
      {u"compaq ipaq h3870 more", 0},
      {u"COMPALE P6C v2", 2},
      {u"Toshiba e740", 6},
      {u"Toshiba e75", 0},
      {u"MotoQ", 8},
      {u"motoq", 8},
      {u"MotoQ9", 0},
      {u"SGH-i607 rev B", 10},
      {u"SGH-i601", 10},
      {u"SAMSUNG SCH-i760", 11},
      {u"TechFaith X", 14},
      {u"Lumivale Reference VGA", 0},
      {u"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(model_of(c.oem), c.model) << std::string(c.oem.begin(), c.oem.end());
  // Only the first 260 characters count.
  EXPECT_EQ(model_of(std::u16string(260, u' ') + u"Typhoon"), 0);

  EXPECT_EQ(processor_type(0x6901B118), Processor::strong_arm);
  EXPECT_EQ(processor_type(0x69052D06), Processor::xscale);
  EXPECT_EQ(processor_type(0x69053000), Processor::other);
  EXPECT_EQ(processor_type(0x41129200), Processor::other);
}

long fake_code = 0;
uint32_t fake_flags = 0;
long fake_settings(const char16_t*, pd::DevMode* mode, platform::WindowHandle, uint32_t flags, void*) {
  fake_flags = flags;
  if (flags & pd::kSettingsTest)
    mode->orientation = static_cast<uint32_t>(fake_code);
  else
    fake_code = mode->orientation;
  return pd::kSettingsSuccessful;
}

// The models' wrapper maps the codes their function reports, and the reset
// flag's changes the other way; plain changes pass as they are.
TEST(DisplaySettings, TheModelsWrapperRemapsReportedCodes) {
  const uint32_t reported[] = {0, 1, 2, 4}, seen[] = {4, 0, 1, 2};
  for (int i = 0; i < 4; ++i) {
    fake_code = reported[i];
    pd::DevMode mode;
    mode.fields = pd::kDisplayOrientationField;
    EXPECT_EQ(remapped_display_settings(&fake_settings, &mode, pd::kSettingsTest), pd::kSettingsSuccessful);
    EXPECT_EQ(mode.orientation, seen[i]);

    mode.orientation = seen[i];
    remapped_display_settings(&fake_settings, &mode, 0);
    EXPECT_EQ(fake_code, seen[i]) << "plain changes are not mapped";
    mode.orientation = seen[i];
    remapped_display_settings(&fake_settings, &mode, pd::kSettingsReset);
    EXPECT_EQ(fake_code, reported[i]);
  }
}

// A device whose function is one step off reads right through the wrapper;
// a device without the function reads 0 and refuses changes, without the
// shell's full-screen call the taskbar window is hidden and shown, and
// without the all-keys function the display still works.
TEST_F(DriversTest, MissingOrShiftedSystemFunctionsAreReplaced) {
  platform::DeviceProfile shifted = *platform::find_device_profile("strongarm");
  shifted.oem_info = u"MotoQ";
  shifted.display_settings_shifted = true;
  use(shifted);
  for (int o = 0; o < 4; ++o) {
    ASSERT_TRUE(change_device_orientation(o));
    pd::DevMode mode;  // the device's own reading, one step off
    mode.fields = pd::kDisplayOrientationField;
    const auto real = reinterpret_cast<pd::ChangeDisplaySettingsEx>(
        platform::Library::load(u"coredll.dll")->find("ChangeDisplaySettingsEx"));
    ASSERT_EQ(real(nullptr, &mode, 0, pd::kSettingsTest, nullptr), pd::kSettingsSuccessful);
    EXPECT_NE(mode.orientation, (o == 3 ? 4u : static_cast<uint32_t>(o)));
    EXPECT_EQ(query_device_orientation(), o);
  }
  ASSERT_TRUE(change_device_orientation(0));

  platform::DeviceProfile bare = *platform::find_device_profile("pocketpc");
  bare.display_settings = false;
  bare.shell_full_screen = false;
  use(bare);
  platform::register_class({u"HHTaskBar", platform::default_window_proc, 0});
  platform::CreateParams params;
  params.class_name = u"HHTaskBar";
  params.style = platform::style_visible;
  params.rect = {0, 0, 240, 26};
  const platform::WindowHandle taskbar = platform::create_window(params);
  EXPECT_FALSE(change_device_orientation(1));
  EXPECT_EQ(query_device_orientation(), 0);
  DisplayParameters parameters;
  auto display = Display::Create(window, parameters);
  ASSERT_TRUE(display);
  EXPECT_FALSE(platform::is_window_visible(taskbar));
  display->suspend();
  EXPECT_TRUE(platform::is_window_visible(taskbar));
  display->resume();
  EXPECT_FALSE(platform::is_window_visible(taskbar));
  display.reset();
  platform::destroy_window(taskbar);
  platform::unregister_class(u"HHTaskBar");
}

// The DMA engine copies whole groups of 4 pixels: the update rectangle's
// left edge goes down and its width up to a multiple of 4.
TEST_F(DriversTest, TheDmaRectangleIsWidenedToGroupsOfFourPixels) {
  use("gameinfo");
  VideoInfo info;
  VideoDetect::DetectDrivers(info, window);
  DriverDirect driver;
  ASSERT_TRUE(driver.initialize(window, DisplayParameters{}, info));
  EXPECT_EQ(driver.buffer_kind(), BufferKind::kept);
  driver.set_update_rect({6, 3, 10, 4});  // x 6 - 16
  EXPECT_EQ(driver.dma_rect(), (Rect{4, 3, 12, 4}));
  driver.set_update_rect({4, 0, 8, 2});
  EXPECT_EQ(driver.dma_rect(), (Rect{4, 0, 8, 2}));
}

// A framebuffer in plain memory that counts what it is given.
class CountingFramebuffer final : public VideoDriver {
 public:
  bool initialize(platform::WindowHandle, const DisplayParameters&, const VideoInfo&) override {
    bitmap = MemoryBitmap::create({32, 8});
    describe(32, 8, bitmap->pitch(), 0, BufferKind::direct);
    return true;
  }
  Bitmap* lock() override { return bitmap.get(); }
  void unlock_and_present(int) override { ++presents; }
  void write_words(uint32_t* at, const uint32_t* from, size_t count) override {
    words += count;
    VideoDriver::write_words(at, from, count);
  }
  std::unique_ptr<MemoryBitmap> bitmap;
  size_t words = 0;
  int presents = 0;
};

// SlowFB writes the whole first frame, then only the words that changed,
// for flipped buffers (drawn anew each frame) and kept ones.
TEST(SlowFBTest, OnlyChangedWordsReachTheSlowFramebuffer) {
  for (const int swap : {kSwapDiscard, kSwapCopy}) {
    SCOPED_TRACE(swap);
    auto owned = std::make_unique<CountingFramebuffer>();
    CountingFramebuffer* slow = owned.get();
    SlowFB fb(std::move(owned));
    DisplayParameters requested;
    requested.swap_effect = swap;
    ASSERT_TRUE(fb.initialize(0, requested, VideoInfo{}));
    ASSERT_TRUE(fb.buffered());
    EXPECT_EQ(fb.buffer_kind(), swap == kSwapCopy ? BufferKind::kept : BufferKind::flipped);
    auto frame = [&](int changed_x) {
      Bitmap* b = fb.lock();
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x)
          b->set(x, y, static_cast<Pixel>(x == changed_x && y == 5 ? 0xFFFF : x + y));
      const size_t before = slow->words;
      fb.unlock_and_present(0);
      return slow->words - before;
    };
    EXPECT_EQ(frame(-1), 32u * 8u / 2u) << "the first present copies everything";
    EXPECT_EQ(frame(3), 1u);
    EXPECT_EQ(frame(3), 0u);
    EXPECT_EQ(frame(10), 2u) << "pixel 3 back, pixel 10 new";
    for (int x = 0; x < 32; ++x) EXPECT_EQ(slow->bitmap->at(x, 5), x == 10 ? 0xFFFF : x + 5);
    fb.lock();
    const size_t before = slow->words;
    fb.unlock_and_present(kPresentAll);
    EXPECT_EQ(slow->words - before, 128u);
  }
}

}  // namespace
