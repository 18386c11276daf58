// The desktop window is the device's screen: under a virtual X display, a
// program started behind it is what the window shows while it is in front,
// and the window's own program again after back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/platform/window/child.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

// Last: the X headers define short macro names (None, Bool) that others use.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::Child;
using testing_support::run_process;

// Packs 8-bit channels into 5-6-5 by dropping low bits. For (200, 112, 32) that is 25<<11 | 28<<5
// | 4 = 0xCB84.
constexpr uint16_t rgb565(unsigned r, unsigned g, unsigned b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g & 0xFC) << 3 | b >> 3);
}
constexpr uint16_t kContactsBackground = rgb565(200, 112, 32);
constexpr uint16_t kHelperBlue = 0x001F;

// How many pixels of the display show the 16-bit colour.
int pixels_showing(const std::string& display, uint16_t colour) {
  Display* x = XOpenDisplay(display.c_str());
  // Answers -1 when the display cannot be opened, so any threshold check made with ">=" fails.
  if (!x) return -1;
  const Window root = DefaultRootWindow(x);
  XWindowAttributes attributes;
  XGetWindowAttributes(x, root, &attributes);
  // Grabs the whole root window in one image. If the grab fails, the loop below never runs and the
  // count stays 0.
  XImage* image = XGetImage(x, root, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  int count = 0;
  for (int yy = 0; image && yy < attributes.height; ++yy) {
    for (int xx = 0; xx < attributes.width; ++xx) {
      const unsigned long p = XGetPixel(image, xx, yy);
      // Reads each pixel as 24-bit with red in bits 16 to 23, then reduces it to 5-6-5 before
      // comparing. Any screen colour that rounds to the same 16-bit value therefore counts.
      count += rgb565((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == colour;
    }
  }
  if (image) XDestroyImage(image);
  XCloseDisplay(x);
  return count;
}

// Polls up to 200 times at 50 ms, about 10 seconds in all.
bool wait_until(const std::function<bool()>& done) {
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

using DesktopScreen = testing_support::DeviceTest;

TEST_F(DesktopScreen, ShowsTheProgramInFront) {
  if (run_process({"/bin/sh", "-c", "command -v Xvfb"}).exit_code != 0)
    GTEST_SKIP() << "Xvfb is not installed";
  int number = 0;
  // Looks for a display number from 120 up whose socket and lock file are both absent, so the test
  // does not collide with a running X server.
  for (number = 120; number < 220; ++number) {
    struct stat st {};
    if (stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &st) != 0 &&
        stat(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), &st) != 0)
      break;
  }
  const std::string display = ":" + std::to_string(number);
  Child xvfb({"/usr/bin/Xvfb", display, "-screen", "0", "640x480x24", "-nolisten", "tcp"});
  // The helper below needs the server's socket to exist before it can connect.
  ASSERT_TRUE(
      wait_until([&] { return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)); }));

  // With --desktop, the helper's window serves as the device's screen on this display.
  Child front({bin_path("lumivale-window-helper"), "--device", device_.root().string(), "--desktop"},
              {"DISPLAY=" + display});
  const auto ready = front.wait_for("ready ");
  // wait_for answers the helper's line starting with "ready ", which must end in " desktop".
  ASSERT_TRUE(ready && ready->ends_with(" desktop")) << ready.value_or("no answer");
  // The device screen is 240 × 320 = 76800 pixels. The checks below use 90% (69120), half (38400)
  // and 10% (7680) of it.
  const int screen_pixels = 240 * 320;
  EXPECT_TRUE(wait_until([&] { return pixels_showing(display, kHelperBlue) >= screen_pixels * 9 / 10; }));

  const auto ctl = [&](std::vector<std::string> args) {
    args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", device_.root().string()});
    return run_process(args);
  };
  // Starting Contacts through lumivale-ctl puts it in front, so at least half the screen turns its
  // background colour and the helper's blue nearly vanishes.
  ASSERT_EQ(ctl({"start", "\\Windows\\Start Menu\\Contacts.lnk"}).exit_code, 0);
  EXPECT_TRUE(wait_until([&] { return pixels_showing(display, kContactsBackground) >= screen_pixels / 2; }));
  EXPECT_LT(pixels_showing(display, kHelperBlue), screen_pixels / 10);

  // Back sends Contacts behind. The helper then reports "activate 1", and its blue must fill the
  // screen again with no Contacts pixel left.
  ASSERT_EQ(ctl({"key", "Backspace"}).exit_code, 0);
  EXPECT_TRUE(front.wait_for("activate 1"));
  EXPECT_TRUE(wait_until([&] { return pixels_showing(display, kHelperBlue) >= screen_pixels * 9 / 10; }));
  EXPECT_EQ(pixels_showing(display, kContactsBackground), 0);

  // Stops the helper before the X server it draws on.
  front.kill(SIGTERM);
  front.wait();
  xvfb.kill(SIGTERM);
  xvfb.wait();
}

}  // namespace
