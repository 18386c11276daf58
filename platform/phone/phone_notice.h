// Inside the phone: telling the device's processes that the phone changed in
// a way they must act on (the screen turned, the phone slept or woke).
#pragma once

#include "platform/profile.h"

namespace platform::phone {

// Every live process of the device (this one included, through its own
// queue) re-reads the phone. Never waits long for any of them.
void announce_change();

// `profile` turned to `orientation`: the sides swap when the turn is odd.
DeviceProfile turned_profile(const DeviceProfile& profile, int orientation);

// The tray program: started detached, without waiting for its window.
bool start_tray_program();
// The Bluetooth state value as the model publishes it (or removes it).
void publish_bluetooth_value(const DeviceProfile& model, int mode);

}  // namespace platform::phone
