// The control-panel applet protocol. A settings library (a ".cpl" file of
// the device) exports "CPlApplet"; a host loads it with Library::load and
// calls it with a window, a message and two parameters.
#pragma once

#include <cstdint>

namespace platform {

// CPlApplet(window, message, param1, param2).
using CplAppletProc = int32_t (*)(uintptr_t window, uint32_t message, intptr_t param1, intptr_t param2);

inline constexpr uint32_t kCplInit = 1;        // 0 means the library cannot serve
inline constexpr uint32_t kCplGetCount = 2;    // the number of applets
inline constexpr uint32_t kCplNewInquire = 8;  // param1: applet index, param2: NewCplInfo*
inline constexpr uint32_t kCplDblClk = 5;      // param1: applet index: open it

// The answer to an inquiry, in the phone's 32-bit layout (468 bytes). The
// caller sets `size` and zeroes the rest; the icon is the id of an icon
// resource of the applet's own library (platform/icons.h), 0 for none.
struct NewCplInfo {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t help_context = 0;
  uint32_t data = 0;
  uint32_t icon = 0;
  char16_t name[32] = {};
  char16_t info[64] = {};
  char16_t help_file[128] = {};
};
static_assert(sizeof(NewCplInfo) == 468);
inline constexpr uint32_t kNewCplInfoSize = 468;

}  // namespace platform
