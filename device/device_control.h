// The few device controls the launcher's icons trigger, and the sound
// profile and display orientation they show. Controls report nothing to the
// user: a control that fails leaves the device as it was, and the next tick
// shows the real state.
#pragma once

#include <cstdint>

namespace lv {

// The sound profile as the launcher numbers it.
constexpr int kProfileRing = 0;
constexpr int kProfileVibrate = 1;
constexpr int kProfileSilent = 2;

// How long the Bluetooth tray's answer is awaited before the utility library
// is asked instead.
constexpr uint32_t kTrayAnswerMs = 2000;

// Switches the Bluetooth radio (through the tray when it runs, else the
// utility library). True when the switch was taken.
bool set_bluetooth(bool on);

// 0 ring, 1 vibrate, 2 silent; silent on a phone without "SndGetSound".
int get_profile();
// Does nothing on a phone without "SndSetSound".
void set_profile(int profile);

// The display's orientation as quarter turns (0 for 0 degrees ... 3 for 270),
// from the display settings' test query; 0 when the query fails.
int display_orientation();
// Turns the screen to 0, 90 or 270 degrees; other values do nothing.
void set_display_orientation(int degrees);

// Puts the phone to sleep at once.
void suspend_device();

}  // namespace lv
