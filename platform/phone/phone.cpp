/*
 * Changes the simulated phone from outside. Each setter writes either a registry state value,
 * through set_value or remove_value, or the shared PhoneState, through update_phone_state. Changes
 * a program cannot notice by reading, such as rotation and sleep, are followed by announce_change.
 * power_on switches the phone on only when no other screen program runs, so the first program's
 * model sets the state. The Bluetooth tray is found by its window class and is stopped by posting
 * a close message.
 */
#include "platform/phone/phone.h"

#include <chrono>
#include <thread>

#include "platform/device.h"
#include "platform/phone/bluetooth.h"
#include "platform/phone/phone_notice.h"
#include "platform/phone/state_values.h"
#include "platform/programs/desktop.h"
#include "platform/registry.h"
#include "platform/window/window.h"
#include "platform/window/window_ipc.h"
#include "platform/window/window_state.h"

namespace platform::phone {
namespace {

namespace sv = state_value;

// Writes one state value into the device registry. Returns false without a current device or when
// the write fails.
bool set_value(const sv::Value& at, const RegValue& value) {
  Device* device = Device::current();
  return device && device->registry().set(at.root, at.key, at.name, value);
}

bool remove_value(const sv::Value& at) {
  Device* device = Device::current();
  // Any status other than RegStatus::failed counts as success.
  return device && device->registry().delete_value(at.root, at.key, at.name) != RegStatus::failed;
}

// Waits until `done` holds, up to `ms`.
bool wait_until(const std::function<bool()>& done, int ms) {
  // Polls every 20 ms and gives up once the deadline has passed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Another program with a screen; the phone's own helpers (its desktop)
// are no programs.
bool other_screen_running() {
  // Helper processes and this process are skipped, so a program never counts itself.
  for (const auto& p : detail::live_processes())
    if (p.screen && !p.helper && p.pid != detail::this_process()) return true;
  return false;
}

}  // namespace

const DeviceProfile& model() {
  const PhoneState state = read_phone_state();
  // Uses the model stored in the phone state when its profile is known, and otherwise this
  // process's own profile.
  if (!state.model.empty())
    if (const DeviceProfile* p = find_device_profile(state.model)) return *p;
  return current_profile();
}

void power_on(const DeviceProfile& model_given) {
  if (!Device::current()) return;
  const DeviceProfile profile = model_given;  // the caller's may be this process's, which changes below
  const bool fresh = !other_screen_running();
  // This process is one of the phone's programs before the helpers started
  // here look for one (opening a desktop window can take seconds).
  detail::register_process();
  int orientation = profile.orientation;
  update_phone_state([&](PhoneState& s) {
    if (fresh) {
      s.model = profile.name;
      s.asleep = false;
      s.swallow_release = false;
      s.orientation = profile.orientation;
      s.tray_wanted = profile.bluetooth_tray;
    }
    // Whether fresh or not, the stored orientation is what this process adopts. A second program
    // therefore takes the orientation already in use.
    orientation = s.orientation;
  });
  if (fresh) {
    // Publishes the value for the new model, or deletes it when the model does not publish one.
    publish_bluetooth_value(profile, bluetooth_mode());
    const bool running = tray_running();
    if (profile.bluetooth_tray && !running) {
      start_tray_program();
    } else if (!profile.bluetooth_tray && running) {
      // A tray still running for a model without one is asked to close, and power_on does not wait
      // for it.
      post_message(find_window(kBluetoothTrayClass), msg::close);
    }
  }
  // The shell's desktop lies behind every program while the phone is on.
  ensure_desktop();
  // Only this process's profile is turned. A 240x400 profile moved to orientation 1 becomes
  // 400x240.
  if (orientation != current_profile().orientation)
    set_current_profile(turned_profile(current_profile(), orientation));
}

bool set_counter(Counter counter, uint32_t count) {
  const RegValue v = RegValue::dword(count);
  // Each counter is stored as a DWORD in its own state value. A value outside these cases returns
  // false.
  switch (counter) {
    case Counter::sms:
      return set_value(sv::kUnreadSms, v);
    case Counter::email:
      return set_value(sv::kUnreadEmail, v);
    case Counter::im:
      return set_value(sv::kUnreadIm, v);
    case Counter::missed_calls:
      return set_value(sv::kMissedCalls, v);
    case Counter::tasks:
      return set_value(sv::kActiveTasks, v);
  }
  return false;
}

bool set_operator(const std::optional<std::u16string>& name) {
  // nullopt deletes the value. An empty name instead stores an empty string.
  if (!name) return remove_value(sv::kOperatorName);
  return set_value(sv::kOperatorName, RegValue::string(*name));
}

bool set_signal(int percent) {
  if (percent < 0 || percent > 100) return false;
  return set_value(sv::kSignalStrength, RegValue::dword(static_cast<uint32_t>(percent)));
}

// Examples: 70 is high, 50 gives 0, 20 is low and 3 is critical. Exactly 33 and 66 fall in the
// middle band.
int battery_flag_for(int percent) {
  if (percent == battery::unknown_percent) return battery::unknown;
  if (percent < 5) return battery::critical;
  if (percent < 33) return battery::low;
  if (percent > 66) return battery::high;
  return 0;
}

bool set_battery(int percent, std::optional<int> flag) {
  if ((percent < 0 || percent > 100) && percent != battery::unknown_percent) return false;
  // A flag given by the caller must fit in a byte. It is stored as given, even if it disagrees
  // with the percent.
  if (flag && (*flag < 0 || *flag > 255)) return false;
  return update_phone_state([&](PhoneState& s) {
    s.battery_percent = percent;
    s.battery_flag = flag ? *flag : battery_flag_for(percent);
  });
}

bool set_wifi(bool on) {
  return set_value(sv::kWifi, RegValue::dword(on ? 0x11 : 0x01));
}

bool set_cradled(bool cradled) {
  return set_value(sv::kCradled, RegValue::dword(cradled ? 1 : 0));
}

bool set_alarm(bool on) {
  // Turning off writes zero to every entry of kAlarmFlags. The result is true only when every
  // write succeeded.
  bool ok = set_value(sv::kAlarmFlags[0], RegValue::binary({static_cast<uint8_t>(on ? 1 : 0)}));
  if (!on) {
    for (size_t i = 1; i < std::size(sv::kAlarmFlags); ++i)
      ok = set_value(sv::kAlarmFlags[i], RegValue::binary({0})) && ok;
  }
  return ok;
}

bool set_sound(int type) {
  // Accepts only values from sound_type::on through sound_type::none.
  if (type < sound_type::on || type > sound_type::none) return false;
  return update_phone_state([&](PhoneState& s) { s.sound = type; });
}

bool set_memory_load(int percent) {
  if (percent < 0 || percent > 100) return false;
  return update_phone_state([&](PhoneState& s) { s.memory_load = percent; });
}

bool set_bluetooth_mode(int mode) {
  if (mode < 0 || mode > 2) return false;
  // The state is written first, so a failed write leaves the registry value untouched. model()
  // then decides whether the value exists at all.
  if (!update_phone_state([&](PhoneState& s) { s.bluetooth_mode = mode; })) return false;
  publish_bluetooth_value(model(), mode);
  return true;
}

int bluetooth_mode() {
  return read_phone_state().bluetooth_mode;
}

bool tray_running() {
  // Any window of the tray's class counts as a running tray.
  return find_window(kBluetoothTrayClass) != 0;
}

bool set_tray(bool run, std::string* error) {
  // The wanted flag is stored even when starting or stopping the tray then fails.
  if (!update_phone_state([&](PhoneState& s) { s.tray_wanted = run; })) {
    if (error) *error = "the phone's state cannot be written";
    return false;
  }
  if (run) {
    if (tray_running()) return true;
    if (!start_tray_program()) {
      if (error) *error = "the Bluetooth tray program cannot be started (lumivale-bttray not found)";
      return false;
    }
    // Waits up to 5 s for the new process to open its window.
    if (!wait_until(tray_running, 5000)) {
      if (error) *error = "the Bluetooth tray program did not open its window";
      return false;
    }
    return true;
  }
  const WindowHandle tray = find_window(kBluetoothTrayClass);
  // Without a tray window, the tray is already stopped.
  if (!tray) return true;
  post_message(tray, msg::close);
  // The close message is only posted, so success means the class's window disappeared within 5 s.
  if (!wait_until([] { return !tray_running(); }, 5000)) {
    if (error) *error = "the Bluetooth tray program did not close";
    return false;
  }
  return true;
}

bool rotate(int orientation) {
  // The stored orientation reaches every process, this one included, only through announce_change.
  if (orientation < 0 || orientation > 3) return false;
  if (!update_phone_state([&](PhoneState& s) { s.orientation = orientation; })) return false;
  announce_change();
  return true;
}

bool sleep() {
  // Clearing swallow_release means a release left from an earlier wake press is not dropped after
  // sleeping again.
  if (!update_phone_state([](PhoneState& s) {
        s.asleep = true;
        s.swallow_release = false;
      }))
    return false;
  announce_change();
  return true;
}

bool wake() {
  if (!update_phone_state([](PhoneState& s) { s.asleep = false; })) return false;
  announce_change();
  return true;
}

bool asleep() {
  return Device::current() && read_phone_state().asleep;
}

bool take_wake_input(bool press) {
  // Example: a tap down on a sleeping phone wakes it and returns true, so it is dropped. The tap
  // up clears the flag and is also dropped. The next tap down returns false.
  const PhoneState s = read_phone_state();
  if (press) {
    if (!s.asleep) return false;
    update_phone_state([](PhoneState& state) {
      state.asleep = false;
      state.swallow_release = true;
    });
    announce_change();
    return true;
  }
  // A release with no pending wake press passes through.
  if (!s.swallow_release) return false;
  update_phone_state([](PhoneState& state) { state.swallow_release = false; });
  return true;
}

}  // namespace platform::phone
