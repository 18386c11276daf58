// Bluetooth on the phone: the stack's utility library "bthutil.dll" with
// "BthGetMode" and "BthSetMode", and the Bluetooth tray, a program of its own
// that owns a hidden top-level window of class "WCE_BTTRAY" and answers three
// registered messages.
#pragma once

#include <cstdint>

namespace platform {

constexpr uint32_t bth_power_off = 0;
constexpr uint32_t bth_connectable = 1;
constexpr uint32_t bth_discoverable = 2;

// int BthGetMode(uint32_t* mode), int BthSetMode(uint32_t mode): 0 on success.
using BthGetModeFunction = int (*)(uint32_t* mode);
using BthSetModeFunction = int (*)(uint32_t mode);

inline constexpr char16_t kBluetoothTrayClass[] = u"WCE_BTTRAY";
// Replies 4 plus the radio mode.
inline constexpr char16_t kTrayGetStackStatus[] = u"WIDCOMM_WM_GETSTACKSTATUS";
// Switch the radio; reply nonzero when done.
inline constexpr char16_t kTrayRadioOn[] = u"WIDCOMM_WM_BTRADIO_ON";
inline constexpr char16_t kTrayRadioOff[] = u"WIDCOMM_WM_BTRADIO_OFF";
constexpr int64_t kTrayStatusBase = 4;

}  // namespace platform
