// The launcher starting a real program: the program's window comes to the
// front and shows on the device's screen; back returns to the launcher,
// whose activation handling runs. Once with the application frame in this
// process (so its activation can be watched), once with the program
// `lumivale` driven by lumivale-ctl.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "app/application.h"
#include "base/registry.h"
#include "device/launch.h"
#include "platform/keys.h"
#include "platform/png.h"
#include "platform/programs/running_programs.h"
#include "platform/screen/device_input.h"
#include "platform/window/window.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::run_process;

constexpr uint16_t kCalendarBackground = (176 >> 3) << 11 | (48 & 0xFC) << 3 | 48 >> 3;

class CountingListener final : public lv::AppListener {
 public:
  void on_activate() override { ++activations; }
  void on_deactivate() override { ++deactivations; }
  int activations = 0;
  int deactivations = 0;
};

// Runs this thread's messages until `done` or 10 s.
bool pump_until(const std::function<bool()>& done) {
  for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
    platform::Message m;
    while (platform::peek_message(m)) {
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
    if (done()) return true;
    platform::wait_message(20);
  }
  return done();
}

uint32_t process_of(platform::WindowHandle window) {
  return static_cast<uint32_t>(window >> 32);
}

using LauncherInThisProcess = testing_support::DeviceTest;

TEST_F(LauncherInThisProcess, AStartedProgramTakesTheScreenAndBackReturnsToTheLauncher) {
  auto app = std::make_unique<lv::Application>(u"Lumivale");
  CountingListener listener;
  app->set_listener(&listener);
  const platform::WindowHandle launcher = app->game_base().main_window();
  ASSERT_TRUE(pump_until([&] { return platform::get_foreground_window() == launcher; }));
  const int activations_before = listener.activations;

  ASSERT_TRUE(lv::start_program(u"%start_menu%/Calendar.lnk", u""));
  EXPECT_TRUE(app->game_base().is_blocked());
  platform::WindowHandle program = 0;
  ASSERT_TRUE(pump_until([&] {
    program = platform::get_foreground_window();
    // The launcher hears of it a moment after the device's order changed.
    return program && process_of(program) != static_cast<uint32_t>(::getpid()) && listener.deactivations >= 1;
  }));
  EXPECT_EQ(platform::window_class_name(program), u"Calendar");

  // The device's screen is the program's: its colour below the title band.
  platform::ScreenPicture picture;
  ASSERT_TRUE(pump_until([&] {
    return platform::capture_screen(picture) &&
           picture.pixels[static_cast<size_t>(picture.height / 2) * picture.width + picture.width - 2] ==
               kCalendarBackground;
  }));

  // Back goes to the program in front; it steps behind the launcher.
  ASSERT_TRUE(platform::inject_key(platform::vk::back, true));
  ASSERT_TRUE(platform::inject_key(platform::vk::back, false));
  ASSERT_TRUE(pump_until([&] { return listener.activations > activations_before; }));
  EXPECT_FALSE(app->game_base().is_blocked());
  EXPECT_EQ(platform::get_foreground_window(), launcher);
  ASSERT_TRUE(platform::capture_screen(picture));
  EXPECT_NE(picture.pixels[static_cast<size_t>(picture.height / 2) * picture.width + picture.width - 2],
            kCalendarBackground);

  // The program still runs behind; a close request ends it.
  const uint32_t pid = process_of(program);
  auto alive = [&] {
    for (const auto& p : platform::running_programs())
      if (p.pid == pid) return true;
    return false;
  };
  EXPECT_TRUE(alive());
  ASSERT_TRUE(platform::post_message(program, platform::msg::close));
  EXPECT_TRUE(pump_until([&] { return !alive(); }));
  EXPECT_EQ(platform::get_foreground_window(), launcher);
  app->set_listener(nullptr);
}

class LauncherProcess : public testing_support::DeviceTest {
 protected:
  uint16_t screen_pixel(const std::string& name, int x, int y) {
    const auto file = device_.root() / name;
    const auto shot = ctl({"screenshot", file.string()});
    EXPECT_EQ(shot.exit_code, 0) << shot.err;
    platform::RgbaImage image;
    if (!platform::read_png_rgba(file, image) || x >= image.width || y >= image.height) return 0;
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] & 0xFC) << 3 | p[2] >> 3);
  }
  bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
};

TEST_F(LauncherProcess, ScreenshotsFollowTheProgramInFront) {
  ASSERT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1));
  const pid_t launcher = fork();
  if (launcher == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const std::string program = bin_path("lumivale");
    execl(program.c_str(), program.c_str(), "--device", device_.root().c_str(), "--headless", "run", nullptr);
    _exit(127);
  }
  const auto log = [&] { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); };
  ASSERT_TRUE(wait_for([&] { return log().find("WinMain 4\n") != std::string::npos; })) << log();
  ASSERT_TRUE(wait_for([&] {
    return ctl({"ps"}).out.find("SkinnerClass_Lumivale\tLumivale\tforeground") != std::string::npos;
  }));
  // The home screen follows the splash: wait until it stands (the splash
  // closed and the transitions, under a second, are over).
  ASSERT_TRUE(wait_for([&] {
    const std::string tree = ctl({"tree", "--json"}).out;
    return tree.find("\"id\":\"FormMain\"") != std::string::npos &&
           tree.find("\"id\":\"Splash\"") == std::string::npos;
  }));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const uint16_t home = screen_pixel("home.png", 238, 160);

  ASSERT_EQ(ctl({"start", "\\Windows\\Start Menu\\Calendar.lnk"}).exit_code, 0);
  EXPECT_TRUE(wait_for(
      [&] { return ctl({"ps"}).out.find("\tCalendar\tCalendar\tforeground") != std::string::npos; }));
  EXPECT_TRUE(wait_for([&] { return screen_pixel("program.png", 238, 160) == kCalendarBackground; }));

  ASSERT_EQ(ctl({"key", "Backspace"}).exit_code, 0);
  EXPECT_TRUE(wait_for([&] {
    return ctl({"ps"}).out.find("SkinnerClass_Lumivale\tLumivale\tforeground") != std::string::npos;
  }));
  EXPECT_EQ(screen_pixel("back.png", 238, 160), home);
  // Keys reach the launcher's window again: it is the active one.
  ASSERT_EQ(ctl({"key", "SOFT_LEFT"}).exit_code, 0);
  EXPECT_TRUE(wait_for([&] { return log().find("WM_KEYDOWN = 112(SOFT_LEFT)") != std::string::npos; }))
      << log();
  EXPECT_EQ(ctl({"starts"}).out, "open\t\\Windows\\Start Menu\\Calendar.lnk\t\n");

  kill(launcher, SIGTERM);
  int status = 0;
  waitpid(launcher, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
