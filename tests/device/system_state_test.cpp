// The state readers and device controls over the simulated phone: registry
// values as the system publishes them, the power and memory status, the
// three ways to the Bluetooth radio (one through the tray, a real program),
// the sound functions of models with and without them, the display.
#include "device/system_state.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "base/registry.h"
#include "device/device_control.h"
#include "platform/phone/bluetooth.h"
#include "platform/phone/phone.h"
#include "platform/profile.h"
#include "platform/window/window.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/temp_device.h"

namespace {

using platform::DeviceProfile;

constexpr std::u16string_view kHardware = u"HKEY_LOCAL_MACHINE\\System\\State\\Hardware";

class SystemState : public testing_support::DeviceTest {
 protected:
  SystemState() { use_model("pocketpc"); }
  ~SystemState() override {
    std::string error;
    platform::phone::set_tray(false, &error);  // the tray program ends with the test
    platform::set_current_profile(platform::device_profiles()[0]);
  }
  // This process is the phone's model, without switching the phone on.
  static void use_model(const char* name) {
    platform::set_current_profile(*platform::find_device_profile(name));
  }
  void set_dword(std::u16string_view key, std::u16string_view name, uint32_t v) {
    ASSERT_TRUE(lv::reg_write_dword(key, name, v));
  }
  void remove(std::u16string_view subkey, std::u16string_view name) {
    device_.device().registry().delete_value(platform::RegRoot::local_machine, subkey, name);
  }
  void set_bytes(int alarm, std::vector<uint8_t> bytes) {
    const std::u16string key = u"Software\\Microsoft\\Clock\\" + std::u16string(1, u'0' + alarm);
    ASSERT_TRUE(device_.device().registry().set(platform::RegRoot::local_machine, key, u"AlarmFlags",
                                                platform::RegValue::binary(std::move(bytes))));
  }
  // The test process is the program "Lumivale.exe" of the device.
  std::string log() { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); }
};

TEST_F(SystemState, RegistryValuesReadAsTheirMeaning) {
  set_dword(kHardware, u"WiFi", 0x10);
  EXPECT_TRUE(lv::wifi_on());
  for (uint32_t off : {0x01u, 0x0Fu, 0x20u}) {
    set_dword(kHardware, u"WiFi", off);
    EXPECT_FALSE(lv::wifi_on()) << off;
  }
  set_dword(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Signal Strength Raw", 75);
  EXPECT_DOUBLE_EQ(lv::signal_strength(), 0.75);
  set_dword(kHardware, u"Cradled", 2);
  EXPECT_TRUE(lv::cradled());

  // Missing values and values of another type read as the neutral value.
  remove(u"System\\State\\Phone", u"Signal Strength Raw");
  EXPECT_EQ(lv::signal_strength(), 0.0);
  remove(u"System\\State\\Phone", u"Current Operator Name");
  EXPECT_EQ(lv::operator_name(u"No service"), u"No service");
  ASSERT_TRUE(
      lv::reg_write_string(u"HKEY_LOCAL_MACHINE\\System\\State\\Messages\\SMS\\Unread", u"Count", u"12"));
  EXPECT_EQ(lv::unread_sms_count(), 0);
  ASSERT_TRUE(platform::phone::set_counter(platform::phone::Counter::sms, 12));
  EXPECT_EQ(lv::unread_sms_count(), 12);
}

TEST_F(SystemState, AnAlarmIsSetUnlessAllThreeHoldOneZeroByte) {
  EXPECT_FALSE(lv::alarm_set());  // the new phone's three cleared alarms
  struct Case {
    std::vector<std::vector<uint8_t>> flags;  // empty: the value is missing
    bool set;
  };
  const std::vector<Case> cases = {
      {{{}, {0}, {0}}, true},  // the first is missing: set, whatever the others hold
      {{{}, {}, {}}, true},       {{{0}, {0}, {1}}, true},
      {{{0}, {0, 0}, {0}}, true},  // two bytes are not the single zero byte
      {{{0}, {0}, {0}}, false},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 3; ++i) {
      if (c.flags[i].empty()) {
        remove(u"Software\\Microsoft\\Clock\\" + std::u16string(1, u'0' + i), u"AlarmFlags");
      } else {
        set_bytes(i, c.flags[i]);
      }
    }
    EXPECT_EQ(lv::alarm_set(), c.set);
  }
  ASSERT_TRUE(platform::phone::set_alarm(true));
  EXPECT_TRUE(lv::alarm_set());
  ASSERT_TRUE(platform::phone::set_alarm(false));
  EXPECT_FALSE(lv::alarm_set());
}

TEST_F(SystemState, BluetoothFromTheStateValue) {
  set_dword(kHardware, u"Bluetooth", 3);
  EXPECT_TRUE(lv::bluetooth_on());
  set_dword(kHardware, u"Bluetooth", 2);  // discoverable bit without power
  EXPECT_FALSE(lv::bluetooth_on());
}

TEST_F(SystemState, BluetoothFromTheUtilityLibraryWithoutValueOrTray) {
  remove(u"System\\State\\Hardware", u"Bluetooth");
  ASSERT_FALSE(platform::phone::tray_running());
  ASSERT_TRUE(platform::phone::set_bluetooth_mode(2));  // discoverable
  EXPECT_TRUE(lv::bluetooth_on());
  EXPECT_TRUE(lv::set_bluetooth(false));
  EXPECT_EQ(platform::phone::bluetooth_mode(), 0);
  EXPECT_FALSE(lv::bluetooth_on());
  EXPECT_TRUE(lv::set_bluetooth(true));
  EXPECT_EQ(platform::phone::bluetooth_mode(), 1);  // connectable
}

TEST_F(SystemState, BluetoothFromTheTrayProgram) {
  ASSERT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1));
  // The phone is a model without the state value, with the tray running.
  use_model("landscape");
  platform::phone::power_on(platform::current_profile());
  std::string error;
  ASSERT_TRUE(platform::phone::set_tray(true, &error)) << error;
  uint32_t value = 0;
  EXPECT_FALSE(lv::reg_read_dword(kHardware, u"Bluetooth", value));
  ASSERT_TRUE(platform::phone::set_bluetooth_mode(0));
  // The tray replies 4: off, and the log says status 0.
  EXPECT_FALSE(lv::bluetooth_on());
  EXPECT_NE(log().find("Bluetooth status is 0\n"), std::string::npos) << log();
  // Switching goes through the tray, which switches the radio.
  EXPECT_TRUE(lv::set_bluetooth(true));
  EXPECT_EQ(platform::phone::bluetooth_mode(), 1);
  EXPECT_TRUE(lv::bluetooth_on());
  EXPECT_NE(log().find("Bluetooth status is 1\n"), std::string::npos) << log();
  EXPECT_TRUE(lv::set_bluetooth(false));
  EXPECT_EQ(platform::phone::bluetooth_mode(), 0);
}

TEST_F(SystemState, AHungTrayIsPassedOverAfterItsTime) {
  use_model("landscape");
  platform::phone::power_on(platform::current_profile());
  std::string error;
  ASSERT_TRUE(platform::phone::set_tray(true, &error)) << error;
  const platform::WindowHandle tray = platform::find_window(platform::kBluetoothTrayClass);
  ASSERT_NE(tray, 0u);
  const pid_t pid = static_cast<pid_t>(platform::window_process_id(tray));
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  const auto started = std::chrono::steady_clock::now();
  lv::bluetooth_on();  // the library's answer
  lv::set_bluetooth(true);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  kill(pid, SIGCONT);
}

TEST_F(SystemState, TheSoundProfile) {
  ASSERT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1));
  for (const auto& [type, profile] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 1}, {3, 2}}) {
    ASSERT_TRUE(platform::phone::set_sound(type));
    EXPECT_EQ(lv::get_profile(), profile) << type;
    EXPECT_NE(log().find("SndGetSound " + std::to_string(type) + "\n"), std::string::npos);
  }
  for (int profile : {lv::kProfileVibrate, lv::kProfileRing, lv::kProfileSilent}) {
    lv::set_profile(profile);
    EXPECT_EQ(lv::get_profile(), profile);
  }
  EXPECT_EQ(platform::read_phone_state().sound, 3);  // silent is the sound type "none"
}

TEST(SystemStateWithoutSoundFunctions, TheProfileIsSilentAndCannotBeChosen) {
  platform::set_current_profile(*platform::find_device_profile("smartphone"));
  {
    testing_support::TempDevice device;
    ASSERT_TRUE(platform::phone::set_sound(platform::sound_type::on));
    EXPECT_EQ(lv::get_profile(), lv::kProfileSilent);
    lv::set_profile(lv::kProfileVibrate);
    EXPECT_EQ(platform::read_phone_state().sound, platform::sound_type::on);  // unchanged
    EXPECT_EQ(lv::get_profile(), lv::kProfileSilent);
  }
  platform::set_current_profile(platform::device_profiles()[0]);
}

TEST_F(SystemState, BatteryAndMemory) {
  ASSERT_TRUE(platform::phone::set_battery(40, platform::battery::charging));
  EXPECT_NEAR(lv::battery_status().first, 0.40, 1e-9);
  EXPECT_EQ(lv::battery_status().second, 8);
  ASSERT_TRUE(platform::phone::set_battery(platform::battery::unknown_percent, std::nullopt));
  EXPECT_NEAR(lv::battery_status().first, 2.55, 1e-9);  // unknown: displays clamp it
  EXPECT_EQ(lv::battery_status().second, 255);
  ASSERT_TRUE(platform::phone::set_battery(20, std::nullopt));
  EXPECT_EQ(lv::battery_status().second, platform::battery::low);

  ASSERT_TRUE(platform::phone::set_memory_load(60));
  const auto [physical, virtual_memory] = lv::memory_usage();
  EXPECT_NEAR(physical, 0.60, 1e-6);
  EXPECT_NEAR(virtual_memory, 0.60, 1e-6);
}

TEST_F(SystemState, TheDisplayTurnsToTheThreeAngles) {
  EXPECT_EQ(lv::display_orientation(), 0);
  lv::set_display_orientation(90);
  EXPECT_EQ(lv::display_orientation(), 1);
  lv::set_display_orientation(270);
  EXPECT_EQ(lv::display_orientation(), 3);
  lv::set_display_orientation(180);  // not one the launcher asks for: nothing changes
  EXPECT_EQ(lv::display_orientation(), 3);
  lv::set_display_orientation(0);
  EXPECT_EQ(lv::display_orientation(), 0);
}

TEST_F(SystemState, SuspendingPutsThePhoneToSleep) {
  lv::suspend_device();
  EXPECT_TRUE(platform::phone::asleep());
  ASSERT_TRUE(platform::phone::wake());
  EXPECT_FALSE(platform::phone::asleep());
}

}  // namespace
