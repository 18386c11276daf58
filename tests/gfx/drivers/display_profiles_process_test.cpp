// The program on every display profile: each picks its own driver, and the
// screen it shows is the one the GDI profile of the same size shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/registry.h"
#include "platform/png.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::run_process;

class DisplayProfiles : public testing_support::DeviceTest {
 protected:
  DisplayProfiles() { EXPECT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1)); }

  std::string log() const { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); }

  bool wait_for(const std::function<bool()>& done) {
    for (int i = 0; i < 1000; ++i) {
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  platform::RgbaImage screenshot() {
    const auto file = device_.root() / "shot.png";
    std::filesystem::remove(file);
    const auto shot = run_process(
        {bin_path("lumivale-ctl"), "--device", device_.root().string(), "screenshot", file.string()});
    platform::RgbaImage image;
    if (shot.exit_code == 0) platform::read_png_rgba(file, image);
    return image;
  }

  static bool drawn(const platform::RgbaImage& image) {
    for (size_t i = 0; i < image.rgba.size(); i += 4)
      if (image.rgba[i] | image.rgba[i + 1] | image.rgba[i + 2]) return true;
    return false;
  }

  // Runs the toolkit demo on `profile` until its screen stands still; the
  // log tells which driver the display chose.
  size_t driver_lines() const {
    const std::string text = log();
    size_t n = 0;
    for (size_t at = text.find("Display::Create driver"); at != std::string::npos;
         at = text.find("Display::Create driver", at + 1))
      ++n;
    return n;
  }

  platform::RgbaImage run_on(const std::string& profile, std::string& driver_line) {
    // Each start begins the log anew; the file goes first so that an
    // earlier run's line is not taken for this one's.
    std::filesystem::remove(device_.host(u"\\Temp\\Lumivale.exe.txt"));
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      const std::string program = bin_path("lumivale");
      execl(program.c_str(), program.c_str(), "--device", device_.root().c_str(), "--headless", "--profile",
            profile.c_str(), "--demo", "run", nullptr);
      _exit(127);
    }
    platform::RgbaImage shot;
    if (wait_for([&] { return driver_lines() > 0; })) {
      const std::string text = log();
      const size_t at = text.rfind("Display::Create driver");
      driver_line = text.substr(at, text.find('\n', at) - at);
      platform::RgbaImage before;
      wait_for([&] {
        before = std::move(shot);
        shot = screenshot();
        return drawn(shot) && shot.rgba == before.rgba;
      });
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    return shot;
  }
};

constexpr int kTimeRows = 20;

struct Path {
  const char* profile;
  const char* reference;  // the GDI profile of the same screen
  const char* driver;
};

TEST_F(DisplayProfiles, EveryDriverPathShowsTheScreenOfTheGdiProfile) {
  const Path paths[] = {
      {"strongarm", "pocketpc", "driver 4 orientation 0 turned 0"},
      {"xscale", "pocketpc", "driver 5 orientation 0 turned 0"},
      {"gamedisplay", "pocketpc", "driver 3 orientation 0 turned 1"},
      {"gameinfo", "pocketpc", "driver 2 orientation 0 turned 1"},
      {"graphicschip", "pocketpc", "driver 6 orientation 0 turned 0"},
      {"slowvram", "pocketpc", "driver 7 orientation 0 turned 0"},
      {"rawfb", "vga", "driver 8 orientation 0 turned 0"},
  };
  std::map<std::string, platform::RgbaImage> references;
  for (const char* reference : {"pocketpc", "vga"}) {
    std::string line;
    references[reference] = run_on(reference, line);
    EXPECT_EQ(line, "Display::Create driver 1 orientation 0 turned 0") << reference;
    ASSERT_TRUE(drawn(references[reference])) << reference;
  }
  for (const Path& path : paths) {
    std::string line;
    const platform::RgbaImage shot = run_on(path.profile, line);
    EXPECT_EQ(line, std::string("Display::Create ") + path.driver) << path.profile;
    const platform::RgbaImage& want = references[path.reference];
    ASSERT_EQ(shot.width, want.width) << path.profile;
    ASSERT_EQ(shot.height, want.height) << path.profile;
    // The log mode writes the frame's time in the top rows; the rest must be
    // the same picture.
    size_t differing = 0;
    const size_t skip = static_cast<size_t>(kTimeRows) * static_cast<size_t>(want.width) * 4;
    for (size_t i = skip; i < want.rgba.size(); i += 4)
      differing += std::memcmp(&want.rgba[i], &shot.rgba[i], 4) != 0;
    EXPECT_EQ(differing, 0u) << path.profile << " shows another screen";
  }
}

}  // namespace
