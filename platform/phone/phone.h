// The simulated phone's hardware, driven from outside: what lumivale-ctl's
// "phone" verbs and the device's own services change. Programs never call
// this; they read the phone through the registry's system state values and
// the system calls of system.h, bluetooth.h and sound.h.
//
// Every change is device-wide and lasts. Changes a running program cannot
// see by reading (the screen turning, the phone sleeping) are announced to
// every process of the device, which turns its screen, tells its windows
// (msg::setting_change) and re-reads the activation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/phone/phone_state.h"
#include "platform/profile.h"

namespace platform::phone {

// The phone's model: the profile it was switched on as, else this process's.
const DeviceProfile& model();

// Called when a program opens its screen as `profile`. When no other program
// with a screen runs, the phone is switched on as that model: awake, the
// screen in the panel's own orientation, the Bluetooth tray running when the
// model has one, the "Bluetooth" state value published only when the model
// publishes it. Otherwise the phone stays as it is and this process takes
// its screen's orientation.
void power_on(const DeviceProfile& profile);

enum class Counter { sms, email, im, missed_calls, tasks };
bool set_counter(Counter counter, uint32_t count);
// nullopt: no operator (the value is removed).
bool set_operator(const std::optional<std::u16string>& name);
bool set_signal(int percent);  // 0-100
// percent 0-100 or battery::unknown_percent; without a flag the level gives
// it (high above 66, low below 33, critical below 5; unknown for unknown).
bool set_battery(int percent, std::optional<int> flag);
int battery_flag_for(int percent);
bool set_wifi(bool on);
bool set_cradled(bool cradled);
// On sets the first alarm; off clears all three.
bool set_alarm(bool on);
bool set_sound(int type);  // a sound_type
bool set_memory_load(int percent);

// The radio: 0 off, 1 connectable, 2 discoverable. The stack updates the
// "Bluetooth" state value when the model publishes it.
bool set_bluetooth_mode(int mode);
int bluetooth_mode();

// Starts or stops the Bluetooth tray program and waits (a few seconds at
// most) until its window is there or gone. False with `error` on failure.
bool set_tray(bool run, std::string* error);
bool tray_running();

// Turns the device's screen to `orientation` quarter turns (0-3).
bool rotate(int orientation);
// Sleep: the screen goes dark and the program in front loses the activation;
// wake gives it back. A key or a tap on a sleeping phone only wakes it.
bool sleep();
bool wake();
bool asleep();

// Called by injected input: when the phone sleeps, the press wakes it and it
// and its release are dropped (true: drop this event).
bool take_wake_input(bool press);

}  // namespace platform::phone
