// The simulated phone's hardware state: what the battery, the memory, the
// Bluetooth radio, the sound system, the display and the power button are
// doing right now. One small text file per device (ROOT/system/phone.state),
// shared by every process of the device; writers replace it whole under a
// lock, readers take whatever complete copy is there.
//
// The values the system publishes in the registry (message counts, operator,
// signal, Wi-Fi, cradle, alarms, the "Bluetooth" state value) live in the
// registry, not here; phone.h writes both.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The battery's flag byte as the system reports it.
namespace battery {
constexpr int high = 1;
constexpr int low = 2;
constexpr int critical = 4;
constexpr int charging = 8;
constexpr int no_battery = 128;
constexpr int unknown = 255;
constexpr int unknown_percent = 255;
}  // namespace battery

// Sound types of the sound system's "all sounds" event.
namespace sound_type {
constexpr int on = 0;
constexpr int file = 1;
constexpr int vibrate = 2;
constexpr int none = 3;
}  // namespace sound_type

struct PhoneState {
  std::string model;         // the profile the phone was switched on as; empty: never switched on
  int battery_percent = 80;  // 0-100, or battery::unknown_percent
  int battery_flag = battery::high;
  int memory_load = 40;        // percent of the memory in use
  int bluetooth_mode = 0;      // 0 off, 1 connectable, 2 discoverable
  bool tray_wanted = false;    // the Bluetooth tray program should run
  int sound = sound_type::on;  // a sound_type
  int orientation = 0;         // quarter turns of the screen from the panel's own
  bool asleep = false;
  bool swallow_release = false;  // the press that woke the phone: its release is dropped too
  bool operator==(const PhoneState&) const = default;
};

// The text form: one "name value" a line. Unknown names, malformed lines and
// out-of-range values are skipped (the defaults stay), so a damaged file
// keeps what it can.
PhoneState parse_phone_state(std::string_view text);
std::string format_phone_state(const PhoneState& state);

// The current device's state (the defaults without a device or file).
PhoneState read_phone_state();
// Changes the state under the device's phone lock and writes it back
// (beside, flushed, renamed). False when there is no device or the write
// failed; the old file then stays.
bool update_phone_state(const std::function<void(PhoneState&)>& change);

}  // namespace platform
