/*
 * Reads the phone's status for the launcher, mostly from registry DWORDs named by state values,
 * where a value that cannot be read counts as 0. Bluetooth state falls back in order: the registry
 * value, then the tray window's status message with a timeout, then the utility library's mode.
 * Battery and memory come from the system's status calls and are scaled to fractions of one.
 */
#include "device/system_state.h"

#include <cstdint>
#include <vector>

#include "base/log.h"
#include "base/registry.h"
#include "device/device_control.h"
#include "platform/library.h"
#include "platform/phone/bluetooth.h"
#include "platform/phone/state_values.h"
#include "platform/phone/system.h"
#include "platform/window/window.h"

namespace lv {
namespace {

namespace sv = platform::state_value;

uint32_t dword_or_zero(const sv::Value& at) {
  uint32_t value = 0;
  return reg_read_dword(at.key_path(), at.name, value) ? value : 0;
}

int count(const sv::Value& at) {
  return static_cast<int>(dword_or_zero(at));
}

// The radio mode from the stack's utility library; false when it cannot say.
bool utility_library_radio_on() {
  const auto library = platform::Library::load(u"bthutil.dll");
  const auto get_mode =
      library ? reinterpret_cast<platform::BthGetModeFunction>(library->find("BthGetMode")) : nullptr;
  uint32_t mode = platform::bth_power_off;
  return get_mode && get_mode(&mode) == 0 && mode != platform::bth_power_off;
}

}  // namespace

int unread_email_count() {
  return count(sv::kUnreadEmail);
}

int unread_sms_count() {
  return count(sv::kUnreadSms);
}

int unread_im_count() {
  return count(sv::kUnreadIm);
}

int active_task_count() {
  return count(sv::kActiveTasks);
}

int missed_call_count() {
  return count(sv::kMissedCalls);
}

std::u16string operator_name(std::u16string_view fallback) {
  std::u16string name;
  if (reg_read_string(sv::kOperatorName.key_path(), sv::kOperatorName.name, name)) return name;
  return std::u16string(fallback);
}

double signal_strength() {
  // The stored value is taken as hundredths: 75 gives 0.75.
  return dword_or_zero(sv::kSignalStrength) * 0.01;
}

bool wifi_on() {
  return (dword_or_zero(sv::kWifi) & 0x10) != 0;
}

bool bluetooth_on() {
  uint32_t value = 0;
  if (reg_read_dword(sv::kBluetooth.key_path(), sv::kBluetooth.name, value)) return (value & 1) != 0;
  const uint32_t get_status = platform::register_window_message(platform::kTrayGetStackStatus);
  const platform::WindowHandle tray = platform::find_window(platform::kBluetoothTrayClass);
  // A tray that hangs is passed over after its time: the library answers.
  if (const auto answer =
          tray ? platform::send_message_timeout(tray, get_status, 0, 0, kTrayAnswerMs) : std::nullopt) {
    // The tray answers with an offset from kTrayStatusBase; any status other than 0 after
    // subtracting the base counts as on.
    const int64_t status = *answer - platform::kTrayStatusBase;
    log() << u"Bluetooth status is " << status << u"\n";
    return status != 0;
  }
  return utility_library_radio_on();
}

bool cradled() {
  return dword_or_zero(sv::kCradled) != 0;
}

bool alarm_set() {
  // Returns false only when every alarm's flags read as exactly one zero byte; the first alarm
  // that fails this returns true.
  for (const sv::Value& alarm : sv::kAlarmFlags) {
    std::vector<uint8_t> flags;
    // An alarm whose flags cannot be read counts as set.
    if (!reg_read_bytes(alarm.key_path(), alarm.name, flags) || flags.size() != 1 || flags[0] != 0)
      return true;
  }
  return false;
}

std::pair<double, int> battery_status() {
  platform::PowerStatus status;
  if (!platform::get_power_status(status, true)) return {0.0, 0};
  // The percentage becomes a fraction, so 40 gives 0.4. When the status call fails, the pair is
  // 0.0 and flag 0.
  return {status.battery_life_percent * 0.01, status.battery_flag};
}

std::pair<double, double> memory_usage() {
  platform::MemoryStatus status;
  platform::global_memory_status(status);
  // The fraction of the total in use: a total of 100 with 25 available gives 0.75, and a total of
  // zero gives 0 rather than dividing by zero.
  const auto share = [](uint32_t total, uint32_t available) {
    return total ? static_cast<double>(total - available) / total : 0.0;
  };
  return {share(status.total_physical, status.available_physical),
          share(status.total_virtual, status.available_virtual)};
}

}  // namespace lv
