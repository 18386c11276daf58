// The simulated phone's hardware: its state file, the system services over
// it, the libraries that reach it, registered window messages, and what a
// process's windows hear when the screen turns or the phone sleeps.
#include "platform/phone/phone.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/keys.h"
#include "platform/library.h"
#include "platform/phone/phone_state.h"
#include "platform/phone/sound.h"
#include "platform/phone/system.h"
#include "platform/profile.h"
#include "platform/screen/device_input.h"
#include "platform/screen/screen.h"
#include "platform/window/window.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;

// Two checks: every field set away from its default must survive format_phone_state then
// parse_phone_state unchanged, and a damaged text keeps only the lines the parser accepts. In the
// expected state only memory_load and asleep differ from a default PhoneState, so every other line
// leaves its field at the default. The "memory_load 7\r" line is accepted, so a carriage return
// before the newline is tolerated. Note that 255 is a valid battery_percent in the round trip
// while 101 is not.
TEST(PhoneStateText, ReadsWhatWasWrittenAndKeepsWhatItCanOfADamagedFile) {
  PhoneState s;
  s.model = "smartphone";
  s.battery_percent = 255;
  s.battery_flag = 8;
  s.memory_load = 61;
  s.bluetooth_mode = 2;
  s.tray_wanted = true;
  s.sound = 3;
  s.orientation = 3;
  s.asleep = true;
  EXPECT_EQ(parse_phone_state(format_phone_state(s)), s);

  using namespace std::string_literals;
  // The s suffix makes a std::string that keeps the embedded '\0' and the text after it; a plain
  // literal converted to std::string would stop at the '\0'.
  const std::string text =
      "model ../../etc\nbattery_percent 101\nmemory_load 7\r\nbluetooth_mode 3\norientation\nsound 2 x\n"
      "asleep 1\nbattery_flag 999999999999\n\0garbage\ntray"s;
  const PhoneState damaged = parse_phone_state(text);
  PhoneState expected;
  expected.memory_load = 7;
  expected.asleep = true;
  EXPECT_EQ(damaged, expected);
}

class Phone : public testing_support::DeviceTest {
 protected:
  // Tests below switch to other models ("vga", "smartphone"); putting the first device profile
  // back keeps that switch from reaching later tests.
  ~Phone() override { set_current_profile(device_profiles()[0]); }
};

TEST_F(Phone, ConcurrentChangesAreNeverLost) {
  // Starting from a known zero lets the final value count exactly the increments made by the
  // children.
  ASSERT_TRUE(update_phone_state([](PhoneState& s) { s.memory_load = 0; }));
  constexpr int kChildren = 4, kEach = 20;
  std::vector<pid_t> children;
  // Four processes each make twenty read-modify-write increments at the same time. The total must
  // be 80; if update_phone_state did not serialise whole updates across processes, an overlapping
  // write would drop increments and leave less.
  for (int c = 0; c < kChildren; ++c) {
    const pid_t pid = fork();
    if (pid == 0) {
      for (int i = 0; i < kEach; ++i) update_phone_state([](PhoneState& s) { ++s.memory_load; });
      // _exit skips atexit handlers and static destructors, so the forked child does not run the
      // test framework's exit work a second time.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  EXPECT_EQ(read_phone_state().memory_load, kChildren * kEach);
}

TEST_F(Phone, PowerStatusGivesAFreshReadingOnlyWhenAsked) {
  ASSERT_TRUE(phone::set_battery(50, battery::charging));
  PowerStatus status;
  // Passing true asks for a fresh reading. A charging flag at 50 % reads back as the charging flag
  // with the AC line online.
  ASSERT_TRUE(get_power_status(status, true));
  EXPECT_EQ(status.battery_life_percent, 50);
  EXPECT_EQ(status.battery_flag, battery::charging);
  EXPECT_EQ(status.ac_line_status, ac_line_online);
  ASSERT_TRUE(phone::set_battery(30, std::nullopt));
  // With false the call returns the last reading, so the change to 30 % is not seen yet.
  ASSERT_TRUE(get_power_status(status, false));
  EXPECT_EQ(status.battery_life_percent, 50);  // the last reading
  // When set_battery is given no flag, the fresh reading at 30 % reports the low flag and the AC
  // line offline.
  ASSERT_TRUE(get_power_status(status, true));
  EXPECT_EQ(status.battery_life_percent, 30);
  EXPECT_EQ(status.battery_flag, battery::low);
  EXPECT_EQ(status.ac_line_status, ac_line_offline);
}

// On the "vga" model the load sets how much physical memory is free: 25 % of 128 MiB in use leaves
// 96 MiB available.
TEST_F(Phone, MemoryComesFromTheModel) {
  set_current_profile(*find_device_profile("vga"));
  ASSERT_TRUE(phone::set_memory_load(25));
  MemoryStatus m;
  global_memory_status(m);
  EXPECT_EQ(m.memory_load, 25u);
  EXPECT_EQ(m.total_physical, 128u << 20);
  EXPECT_EQ(m.available_physical, 96u << 20);
  EXPECT_EQ(m.available_virtual, 24u << 20);
}

TEST_F(Phone, TheSoundFunctionsExistOnlyOnModelsThatHaveThem) {
  // This part runs on the first device profile, which the fixture restores; on that model the
  // shell library exports the sound functions. A return of 0 means success for both of them.
  const auto shell = Library::load(u"\\Windows\\AYGSHELL.DLL");
  ASSERT_TRUE(shell);
  ASSERT_TRUE(shell->find("SndGetSound"));
  const auto get = reinterpret_cast<SndGetSoundFunction>(shell->find("SndGetSound"));
  const auto set = reinterpret_cast<SndSetSoundFunction>(shell->find("SndSetSound"));
  SoundFileInfo info;
  info.type = sound_type::vibrate;
  EXPECT_EQ(set(snd_event_all, &info, snd_no_ui), 0);
  info.type = 9;
  // Type 9 is rejected with a nonzero return, and the stored sound stays vibrate, as the get below
  // shows.
  EXPECT_NE(set(snd_event_all, &info, snd_no_ui), 0);  // no such sound type
  EXPECT_EQ(get(snd_event_all, &info), 0);
  EXPECT_EQ(info.type, static_cast<uint32_t>(sound_type::vibrate));
  EXPECT_NE(get(snd_event_all, nullptr), 0);

  // After the switch, find reports the functions as absent on this model, while the library that
  // exposes BthGetMode still resolves it.
  set_current_profile(*find_device_profile("smartphone"));
  EXPECT_FALSE(shell->find("SndGetSound"));
  EXPECT_FALSE(shell->find("SndSetSound"));
  EXPECT_TRUE(Library::load(u"bthutil.dll")->find("BthGetMode"));
}

TEST_F(Phone, RegisteredMessagesAreTheSameInEveryProcess) {
  // Registered numbers start at first_registered_message. Names are compared without regard to
  // case, and an empty name or a 256-character name gets 0.
  const uint32_t first = register_window_message(u"LUMIVALE_TEST_ONE");
  EXPECT_GE(first, first_registered_message);
  EXPECT_EQ(register_window_message(u"lumivale_test_one"), first);  // without regard to case
  const uint32_t second = register_window_message(u"LUMIVALE_TEST_TWO");
  EXPECT_NE(second, first);
  EXPECT_EQ(register_window_message(u""), 0u);
  EXPECT_EQ(register_window_message(std::u16string(256, u'x')), 0u);

  // Processes registering at the same time agree on every number.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  std::vector<pid_t> children;
  // Each child registers the ten names SHARED_A to SHARED_J, starting at a different letter ((i +
  // c) % 10, so child 2 starts at C). Different processes therefore race to be the first to
  // register different names. Each child writes one line of numbers, each followed by a space, to
  // the shared pipe.
  for (int c = 0; c < 4; ++c) {
    const pid_t pid = fork();
    if (pid == 0) {
      std::string numbers;
      for (int i = 0; i < 10; ++i)
        numbers +=
            std::to_string(register_window_message(u"SHARED_" + std::u16string(1, u'A' + (i + c) % 10))) +
            " ";
      numbers += "\n";
      (void)!write(pipe_fds[1], numbers.data(), numbers.size());
      _exit(0);
    }
    children.push_back(pid);
  }
  // The parent closes its write end and waits for every child before the single read, so all four
  // short lines are already in the pipe and fit well within the 4096-byte buffer.
  close(pipe_fds[1]);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  std::string out(4096, '\0');
  out.resize(static_cast<size_t>(read(pipe_fds[0], out.data(), out.size())));
  close(pipe_fds[0]);
  std::set<uint32_t> all;
  // Each line ends in "\n", so every number has a separator after it. The "\n" that follows a
  // trailing space gives an empty token (end == at), which is skipped.
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find_first_of(" \n", at);
    if (end > at) all.insert(static_cast<uint32_t>(std::stoul(out.substr(at, end - at))));
    at = end + 1;
  }
  EXPECT_EQ(all.size(), 10u);  // ten names, ten numbers, whoever registered first
  // The parent's own registration of each name must also land in the set agreed by the children.
  for (int i = 0; i < 10; ++i)
    EXPECT_TRUE(all.count(register_window_message(u"SHARED_" + std::u16string(1, u'A' + i)))) << i;
}

// A window of this process, recording what it hears.
class PhoneWindow : public Phone {
 protected:
  // The constructor registers the class, creates a visible 240x320 window and pumps its creation
  // messages. It then clears heard, so each test sees only the messages that its own steps cause.
  PhoneWindow() {
    WindowClass c;
    c.name = u"PhoneTestWindow";
    // The procedure records activation as 0 for activate_inactive and 1 for any other state,
    // together with the wparam of setting changes and key downs, then hands every message to the
    // default procedure.
    c.procedure = [this](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
      if (m == msg::activate) heard.push_back("activate " + std::to_string(wp == activate_inactive ? 0 : 1));
      if (m == msg::setting_change) heard.push_back("setting " + std::to_string(wp));
      if (m == msg::key_down) heard.push_back("key " + std::to_string(wp));
      return default_window_proc(w, m, wp, lp);
    };
    register_class(c);
    CreateParams p;
    p.class_name = u"PhoneTestWindow";
    p.style = style_visible;
    p.rect = {0, 0, 240, 320};
    window = create_window(p);
    pump();
    heard.clear();
  }
  ~PhoneWindow() override {
    destroy_window(window);
    unregister_class(u"PhoneTestWindow");
  }
  void pump() {
    // Twenty rounds of draining followed by a 5 ms sleep give messages posted from elsewhere at
    // least 100 ms to arrive.
    for (int i = 0; i < 20; ++i) {
      Message m;
      while (peek_message(m)) dispatch_message(m);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  WindowHandle window = 0;
  std::vector<std::string> heard;
};

TEST_F(PhoneWindow, TurningTheScreenResizesItAndTellsTheWindows) {
  Screen::instance();  // this process shows the screen
  // Orientation 1 swaps the screen's 240x320 into 320x240. The window receives one setting change
  // carrying that wparam.
  ASSERT_TRUE(set_display_orientation(1));
  pump();
  EXPECT_EQ(heard, (std::vector<std::string>{"setting " + std::to_string(0x3002)}));
  EXPECT_EQ(display_orientation(), 1);
  EXPECT_EQ(screen_caps(Caps::horizontal_resolution), 320);
  EXPECT_EQ(screen_caps(Caps::vertical_resolution), 240);
  EXPECT_EQ(Screen::instance().width(), 320);
  DisplayMode mode;
  mode.fields = dm_display_query_orientation;
  // The query with cds_test reads back orientation 1 as dmdo_90.
  ASSERT_EQ(change_display_settings(&mode, cds_test), disp_change_successful);
  EXPECT_EQ(mode.display_orientation, dmdo_90);
  mode.fields = dm_display_orientation;
  mode.display_orientation = 3;  // no such code
  EXPECT_EQ(change_display_settings(&mode, cds_reset), disp_change_bad_mode);
  // Setting orientation 0 again restores the original 240 wide by 320 high screen.
  ASSERT_TRUE(set_display_orientation(0));
  pump();
  EXPECT_EQ(Screen::instance().width(), 240);
  EXPECT_EQ(Screen::instance().height(), 320);
}

TEST_F(PhoneWindow, SleepTakesTheActivationAndTheWakingKeyGoesNoFurther) {
  Screen::instance();
  // The suspend returns 0, deactivates the window, darkens the screen and leaves no foreground
  // window.
  EXPECT_EQ(set_system_power_state(u"", power_state_suspend, power_force), 0u);
  pump();
  EXPECT_EQ(heard, (std::vector<std::string>{"activate 0"}));
  EXPECT_TRUE(Screen::instance().dark());
  EXPECT_EQ(get_foreground_window(), 0u);
  heard.clear();
  // The first press and release wake the phone. The window hears only its reactivation and not the
  // key, because the waking key is consumed.
  ASSERT_TRUE(inject_key(vk::digit0 + 5, true));
  ASSERT_TRUE(inject_key(vk::digit0 + 5, false));
  pump();
  EXPECT_EQ(heard, (std::vector<std::string>{"activate 1"}));
  EXPECT_FALSE(Screen::instance().dark());
  heard.clear();
  // Once the phone is awake, the same key reaches the window as an ordinary key down.
  ASSERT_TRUE(inject_key(vk::digit0 + 5, true));
  pump();
  EXPECT_EQ(heard, (std::vector<std::string>{"key " + std::to_string(vk::digit0 + 5)}));
  // Releasing the key leaves no key held down once the test ends.
  inject_key(vk::digit0 + 5, false);
}

}  // namespace
