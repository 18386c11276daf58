// The phone's console from outside: lumivale-ctl phone changes the phone
// while a program runs on the device, and the program sees each change at its
// next tick (lumivale-phone-watcher prints what its readers answer), its
// screen turning and its activation going and coming with sleep and wake.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/registry.h"
#include "tests/base/test_log_reader.h"
#include "tests/platform/window/child.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using testing_support::bin_path;
using testing_support::Child;
using testing_support::run_process;

class PhoneConsole : public testing_support::DeviceTest {
 protected:
  // Starts lumivale-phone-watcher on this test's device with the given profile. It waits up to 10
  // s for "ready", which the watcher prints after its first tick has printed every reader once.
  // Later waits therefore see only changes. A failed wait is recorded, but the child is still
  // returned.
  std::unique_ptr<Child> watcher(const std::string& profile = "pocketpc") {
    auto child = std::make_unique<Child>(std::vector<std::string>{
        bin_path("lumivale-phone-watcher"), "--device", device_.root().string(), "--profile", profile});
    EXPECT_EQ(child->wait_for("ready", 10000), "ready");
    return child;
  }
  testing_support::ProcessResult ctl(std::vector<std::string> args) {
    // The ctl binary, the device and the "phone" verb go in front of the test's words. With no
    // further words, the console prints its listing.
    args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", device_.root().string(), "phone"});
    return run_process(args);
  }
  // The console's own listing as "name value" lines.
  std::string listing() { return ctl({}).out; }
};

bool lists(const std::string& listing, const std::string& line) {
  // The trailing newline makes the value end there, so "unread_sms_count 1" does not match a
  // listed "unread_sms_count 12".
  return listing.find(line + "\n") != std::string::npos;
}

// Reads the program's lines until each of `wanted` was seen, in any order
// (a tick may read the turned phone before the window hears of it).
bool saw_all(Child& program, std::vector<std::string> wanted) {
  // Each read waits up to 5 s for one line, and a timeout gives false. Lines not wanted are
  // ignored, and a seen line is erased from wanted.
  while (!wanted.empty()) {
    const auto line = program.line(5000);
    if (!line) return false;
    std::erase(wanted, *line);
  }
  return true;
}

TEST_F(PhoneConsole, EveryVerbReachesTheRunningProgramAtItsNextTick) {
  auto program = watcher();
  struct Case {
    std::vector<std::string> args;
    std::string answer;  // the console's one line
    std::string reader;  // what the program's reader then answers
  };
  const std::vector<Case> cases = {
      {{"sms", "12"}, "unread SMS: 12", "unread_sms_count 12"},
      {{"email", "3"}, "unread e-mails: 3", "unread_email_count 3"},
      {{"im", "2"}, "unread instant messages: 2", "unread_im_count 2"},
      {{"missed", "5"}, "missed calls: 5", "missed_call_count 5"},
      {{"tasks", "4"}, "active tasks: 4", "active_task_count 4"},
      {{"operator", "Nordwave"}, "operator: Nordwave", "operator_name Nordwave"},
      {{"operator", "--none"}, "operator: none", "operator_name (none)"},
      {{"signal", "40"}, "signal strength: 40%", "signal_strength 0.40"},
      {{"battery", "40", "charging"}, "battery: 40%, flag 8", "battery_status 0.40 8"},
      {{"battery", "unknown"}, "battery: unknown, flag 255", "battery_status 2.55 255"},
      {{"battery", "3"}, "battery: 3%, flag 4", "battery_status 0.03 4"},
      {{"bluetooth", "discoverable"}, "Bluetooth radio: discoverable", "bluetooth_on true"},
      {{"bluetooth", "off"}, "Bluetooth radio: off", "bluetooth_on false"},
      {{"wifi", "on"}, "Wi-Fi: on", "wifi_on true"},
      {{"cradle", "on"}, "cradle: in", "cradled true"},
      {{"alarm", "on"}, "alarm: set", "alarm_set true"},
      {{"alarm", "off"}, "alarm: cleared", "alarm_set false"},
      {{"profile", "vibrate"}, "sound profile: vibrate", "get_profile 1"},
      {{"profile", "silent"}, "sound profile: silent", "get_profile 2"},
      {{"memory", "60"}, "memory in use: 60%", "memory_usage 0.60 0.60"},
  };
  // The cases run in order against one running watcher. Each one checks the console's exact answer
  // and then the watcher's line for that reader. The reader's name is the text before the first
  // space, and the wait is for "tick NAME ", which skips lines of other readers. The watcher
  // prints fractions with two places, so 40% reads 0.40 and the unknown battery's 255 reads 2.55.
  for (const Case& c : cases) {
    // "operator --none" leaves no name, and the watcher then prints the "(none)" it passes to
    // operator_name.
    const auto result = ctl(c.args);
    EXPECT_EQ(result.exit_code, 0) << c.args[0] << result.err;
    EXPECT_EQ(result.out, c.answer + "\n") << c.args[0];
    const std::string name = c.reader.substr(0, c.reader.find(' '));
    EXPECT_EQ(program->wait_for("tick " + name + " "), "tick " + c.reader) << c.args[0];
  }
  // The console's own listing agrees with the program.
  const std::string state = listing();
  for (const char* line :
       {"unread_sms_count 12", "unread_email_count 3", "unread_im_count 2", "missed_call_count 5",
        "active_task_count 4", "operator_name (none)", "signal_strength 0.40", "wifi_on true",
        "bluetooth_on false", "cradled true", "alarm_set false", "battery_status 0.03 4",
        "memory_usage 0.60 0.60", "get_profile 2", "display_orientation 0", "phone_model pocketpc",
        "bttray running", "asleep false"})
    EXPECT_TRUE(lists(state, line)) << line << "\n" << state;
}

TEST_F(PhoneConsole, RotatingGivesTheProgramATurnedScreen) {
  auto program = watcher();
  // A turn of 90 degrees swaps the 240x320 screen to 320x240 and gives orientation 1. A turn of
  // 180 brings back 240x320 with orientation 2.
  const auto turn = ctl({"rotate", "90"});
  EXPECT_EQ(turn.exit_code, 0) << turn.err;
  EXPECT_EQ(turn.out, "screen: 90 degrees, 320x240\n");
  // The metrics and the process's screen have turned when the window hears of it.
  EXPECT_TRUE(saw_all(*program, {"screen 320x240 320x240", "tick display_orientation 1"}));
  EXPECT_TRUE(lists(listing(), "display_orientation 1"));

  EXPECT_EQ(ctl({"rotate", "180"}).exit_code, 0);
  EXPECT_TRUE(saw_all(*program, {"screen 240x320 240x320", "tick display_orientation 2"}));
}

TEST_F(PhoneConsole, SleepDeactivatesTheProgramAndAKeyOrATapWakesIt) {
  auto program = watcher();
  // Key presses go through ctl's "key" verb, not through "phone".
  const auto key = [&](const std::string& name) {
    return run_process({bin_path("lumivale-ctl"), "--device", device_.root().string(), "key", name});
  };
  // Going to sleep shows in the watcher as its window being deactivated.
  EXPECT_EQ(ctl({"sleep"}).out, "phone: asleep\n");
  EXPECT_EQ(program->wait_for("activate "), "activate 0");
  EXPECT_TRUE(lists(listing(), "asleep true"));
  // The key only wakes the phone: the program is activated and hears no key.
  EXPECT_EQ(key("SOFT_LEFT").exit_code, 0);
  EXPECT_EQ(program->wait_for("activate "), "activate 1");
  EXPECT_EQ(key("5").exit_code, 0);
  EXPECT_EQ(program->wait_for("key_down "), "key_down 53");  // the next key is the program's

  EXPECT_EQ(ctl({"sleep"}).exit_code, 0);
  EXPECT_EQ(program->wait_for("activate "), "activate 0");
  // The tap that wakes the phone is used up by the wake, like the key above. Only the second tap
  // reaches the program as pointer_down.
  EXPECT_EQ(run_process({bin_path("lumivale-ctl"), "--device", device_.root().string(), "tap", "10", "20"})
                .exit_code,
            0);
  EXPECT_EQ(program->wait_for("activate "), "activate 1");
  EXPECT_EQ(run_process({bin_path("lumivale-ctl"), "--device", device_.root().string(), "tap", "30", "40"})
                .exit_code,
            0);
  EXPECT_EQ(program->wait_for("pointer_down "), "pointer_down 30 40");  // not the waking tap

  EXPECT_EQ(ctl({"sleep"}).exit_code, 0);
  EXPECT_EQ(program->wait_for("activate "), "activate 0");
  // The wake verb activates the program without any key or tap.
  EXPECT_EQ(ctl({"wake"}).out, "phone: awake\n");
  EXPECT_EQ(program->wait_for("activate "), "activate 1");
}

TEST_F(PhoneConsole, WrongValuesNameWhatIsAccepted) {
  // This test runs ctl alone, without a watcher. Each wrong use must exit 2 with nothing on
  // stdout, and stderr must contain the text that names what is accepted.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"sms"}, "takes one count N from 0 to 99999"},
      {{"sms", "-1"}, "takes one count N"},
      {{"missed", "many"}, "takes one count N"},
      {{"operator"}, "takes a NAME, or --none"},
      {{"signal", "101"}, "takes a PERCENT from 0 to 100"},
      {{"battery", "50", "full"}, "high, low, critical, charging or none"},
      {{"battery", "x"}, "PERCENT (0-100) or unknown"},
      {{"bluetooth", "maybe"}, "takes off, on or discoverable"},
      {{"bttray", "1"}, "takes on or off"},
      {{"wifi", "yes"}, "takes on or off"},
      {{"profile", "loud"}, "takes ring, vibrate or silent"},
      {{"memory", "200"}, "from 0 to 100"},
      {{"rotate", "45"}, "takes 0, 90, 180 or 270"},
      {{"sleep", "now"}, "takes no arguments"},
      {{"fly"}, "the verbs are sms, email"},
  };
  for (const auto& [args, accepted] : cases) {
    const auto result = ctl(args);
    EXPECT_EQ(result.exit_code, 2) << args[0];
    EXPECT_EQ(result.out, "") << args[0];
    EXPECT_NE(result.err.find(accepted), std::string::npos) << args[0] << ": " << result.err;
  }
  // Nothing changed.
  EXPECT_TRUE(lists(listing(), "signal_strength 0.75"));
}

// The three ways bluetooth_on finds the radio, each on the model that has it.
struct BluetoothCase {
  // profile is the model to run. state_value says whether that model has the Bluetooth value under
  // System\State\Hardware. tray says whether the tray program runs when the watcher starts.
  const char* profile;
  bool state_value;
  bool tray;
};

// gtest prints this in failure messages in place of the struct's bytes.
void PrintTo(const BluetoothCase& c, std::ostream* os) {
  *os << c.profile;
}

class PhoneBluetooth : public PhoneConsole, public ::testing::WithParamInterface<BluetoothCase> {};

TEST_P(PhoneBluetooth, AnswersOnEveryModel) {
  const BluetoothCase c = GetParam();
  // With Log set, lumivale-ctl writes its own log, which the last check reads.
  ASSERT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1));
  auto program = watcher(c.profile);
  uint32_t value = 0;
  // reg_read_dword's result tells whether the model has the value at all. The value read is not
  // checked.
  EXPECT_EQ(lv::reg_read_dword(u"HKEY_LOCAL_MACHINE\\System\\State\\Hardware", u"Bluetooth", value),
            c.state_value);
  EXPECT_TRUE(lists(listing(), std::string("bttray ") + (c.tray ? "running" : "stopped")));

  EXPECT_EQ(ctl({"bluetooth", "on"}).exit_code, 0);
  EXPECT_EQ(program->wait_for("tick bluetooth_on"), "tick bluetooth_on true");
  EXPECT_TRUE(lists(listing(), "bluetooth_on true"));
  EXPECT_EQ(ctl({"bluetooth", "off"}).exit_code, 0);
  EXPECT_EQ(program->wait_for("tick bluetooth_on"), "tick bluetooth_on false");
  EXPECT_TRUE(lists(listing(), "bluetooth_on false"));
  const std::string log = testing_support::log_text(device_.host(u"\\Temp\\lumivale-ctl.exe.txt"));
  // Only the tray is asked for the stack status; off replies 4.
  EXPECT_EQ(log.find("Bluetooth status is 0\n") != std::string::npos, !c.state_value && c.tray) << log;
}

// The four models cover each pairing of state value and tray. Each instance is named by its
// profile, for example Models/PhoneBluetooth.AnswersOnEveryModel/vga.
INSTANTIATE_TEST_SUITE_P(Models, PhoneBluetooth,
                         ::testing::Values(BluetoothCase{"pocketpc", true, true},
                                           BluetoothCase{"vga", true, false},
                                           BluetoothCase{"landscape", false, true},
                                           BluetoothCase{"smartphone", false, false}),
                         [](const auto& test_case) { return std::string(test_case.param.profile); });

TEST_F(PhoneConsole, TheTrayProgramStartsAndStopsOnRequest) {
  // The smartphone model has neither the state value nor a running tray at start.
  auto program = watcher("smartphone");
  EXPECT_TRUE(lists(listing(), "bttray stopped"));
  EXPECT_EQ(ctl({"bttray", "on"}).out, "Bluetooth tray: running\n");
  EXPECT_TRUE(lists(listing(), "bttray running"));
  // Without the state value the tray now answers for the radio.
  EXPECT_EQ(ctl({"bluetooth", "discoverable"}).exit_code, 0);
  EXPECT_EQ(program->wait_for("tick bluetooth_on"), "tick bluetooth_on true");
  EXPECT_EQ(ctl({"bttray", "off"}).out, "Bluetooth tray: stopped\n");
  EXPECT_TRUE(lists(listing(), "bttray stopped"));
}

// A tray started for a device that was removed meanwhile (a test's device at
// its end) does not make the device again, which would keep it running.
TEST(PhoneTray, DoesNotMakeAGoneDeviceAgain) {
  // The directory is made and then removed at once, so its path names a device that no longer
  // exists. bttray must fail with exit 1, print an error, and leave the path absent.
  const auto gone = testing_support::make_temp_dir("lumivale-gone-");
  std::filesystem::remove(gone);
  const auto r = run_process({bin_path("lumivale-bttray"), "--device", gone.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(r.err.empty());
  EXPECT_FALSE(std::filesystem::exists(gone));
}

// On a desktop the phone's window turns with its screen.
TEST_F(PhoneConsole, TheDesktopWindowTurnsWithTheScreen) {
  // The test needs an X server to run the watcher's window and xwininfo to read that window's
  // size, so it is skipped without them.
  if (run_process({"/bin/sh", "-c", "command -v Xvfb && command -v xwininfo"}).exit_code != 0)
    GTEST_SKIP() << "Xvfb or xwininfo is not installed";
  int display = 0;
  // Picks the first display number from 120 up that has neither an X socket nor a lock file, so it
  // does not take a display already in use.
  for (display = 120; display < 250; ++display) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
      break;
  }
  const std::string name = ":" + std::to_string(display);
  Child xvfb({"/usr/bin/Xvfb", name, "-screen", "0", "800x600x24", "-nolisten", "tcp"});
  // Waits up to 5 s (100 tries of 50 ms) for the new server's socket to appear.
  for (int i = 0; i < 100 && !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // --desktop turns off the watcher's headless default. With zoom 1 the window is expected to have
  // the screen's size.
  Child program(
      {bin_path("lumivale-phone-watcher"), "--device", device_.root().string(), "--desktop", "--zoom", "1"},
      {"DISPLAY=" + name});
  ASSERT_EQ(program.wait_for("ready", 10000), "ready");
  // The window's size as the X server has it.
  const auto window_size = [&] {
    const auto tree = run_process({"/bin/sh", "-c", "DISPLAY=" + name + " xwininfo -root -tree"}).out;
    const size_t at = tree.find("\"Lumivale device - pocketpc");
    if (at == std::string::npos) return std::string();
    // ... "Lumivale device - pocketpc 240x320": ("class" "class")  WIDTHxHEIGHT+X+Y ...
    const size_t paren = tree.find(")  ", at);
    const size_t end = tree.find('+', paren);
    return paren == std::string::npos || end == std::string::npos ? std::string()
                                                                  : tree.substr(paren + 3, end - paren - 3);
  };
  EXPECT_EQ(window_size(), "240x320");
  EXPECT_EQ(ctl({"rotate", "90"}).exit_code, 0);
  EXPECT_TRUE(saw_all(program, {"screen 320x240 320x240"}));
  std::string size;
  // The watcher's screen line can come before the X server has resized the window, so the size is
  // polled for up to 5 s.
  for (int i = 0; i < 100 && (size = window_size()) != "320x240"; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(size, "320x240");
  // Both children are stopped and waited for here, the watcher before the X server it draws on.
  program.kill(SIGTERM);
  program.wait();
  xvfb.kill(SIGTERM);
  xvfb.wait();
}

// The launcher itself: a turned phone gives it a 320 x 240 screen and the
// resolution change; a sleeping phone's screen is dark.
TEST_F(PhoneConsole, TheLauncherGetsTheTurnedScreen) {
  ASSERT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1));
  // The launcher runs headless on this test's device. With Log set, it writes Lumivale.exe.txt,
  // which is polled below.
  Child program({bin_path("lumivale"), "--device", device_.root().string(), "--headless", "run"});
  const auto log = [&] { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); };
  // Polls the log for up to 10 s (1000 tries of 10 ms).
  const auto wait_for_log = [&](const std::string& needle) {
    for (int i = 0; i < 1000; ++i) {
      if (log().find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ASSERT_TRUE(wait_for_log("WinMain 4\n")) << log();
  EXPECT_EQ(ctl({"rotate", "90"}).exit_code, 0);
  EXPECT_TRUE(wait_for_log("Application::ResolutionChanged 2\n")) << log();
  // A PNG's width and height are big-endian 32-bit numbers at bytes 16 and 20, after the 8-byte
  // signature and the chunk's length and type. A shorter file gives 0x0.
  const auto png_size = [&](const std::filesystem::path& file) {
    const std::string bytes = testing_support::read_bytes(file);
    if (bytes.size() < 24) return std::pair<int, int>{0, 0};
    const auto be32 = [&](size_t at) {
      return (static_cast<unsigned char>(bytes[at]) << 24) |
             (static_cast<unsigned char>(bytes[at + 1]) << 16) |
             (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    return std::pair<int, int>{be32(16), be32(20)};
  };
  const auto shot = device_.root() / "turned.png";
  const auto taken =
      run_process({bin_path("lumivale-ctl"), "--device", device_.root().string(), "screenshot", shot});
  EXPECT_EQ(taken.exit_code, 0) << taken.err;
  EXPECT_EQ(png_size(shot), (std::pair<int, int>{320, 240}));
  program.kill(SIGTERM);
  // The launcher must end with exit code 0 on SIGTERM.
  EXPECT_EQ(program.wait(), 0);
}

}  // namespace
