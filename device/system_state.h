// The phone's state as the launcher shows it: small stateless readers, each
// called on every tick and right after a user action, so each is cheap and
// never fails loudly. A value that is missing (or of another type), or a
// system call that is not there, reads as 0, false, 0.0 or the default given.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace lv {

// Counters the system and other programs publish.
int unread_email_count();
int unread_sms_count();
int unread_im_count();
int active_task_count();
int missed_call_count();

// The network operator's name; `fallback` when none is published.
std::u16string operator_name(std::u16string_view fallback);
// 0.0-1.0 (the raw value is a percentage).
double signal_strength();

bool wifi_on();
// The "Bluetooth" state value; without it the Bluetooth tray is asked for
// the stack status, and without the tray the utility library for the mode.
bool bluetooth_on();
bool cradled();
// True unless all three alarms hold exactly the single byte 0.
bool alarm_set();

// The battery level (percent x 0.01; unknown is 2.55) and the flag byte as the
// system reports it (1 high, 2 low, 4 critical, 8 charging, 128 no battery,
// 255 unknown), from a fresh reading.
std::pair<double, int> battery_status();
// The used share of physical and of virtual memory.
std::pair<double, double> memory_usage();

}  // namespace lv
