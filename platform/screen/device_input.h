// Driving a device from outside a program: the stylus and the keys, as the
// desktop window and lumivale-ctl produce them, and screenshots. Input goes to
// the process that owns the foreground window (or holds the hot key); there it
// becomes the pointer and key messages of its windows, on their thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_journal.h"  // PointerAction

namespace platform {

// x, y in screen pixels. Returns once the target process has taken the event,
// so events injected one after another are handled in that order. False with
// `error` when no process of the device can take the input.
bool inject_pointer(PointerAction action, int x, int y, std::string* error = nullptr);
// A press (down) or release of a virtual key; a press while the key is
// already down is an auto-repeat.
bool inject_key(uint32_t virtual_key, bool down, std::string* error = nullptr);

struct ScreenPicture {
  int width = 0;
  int height = 0;
  std::vector<uint16_t> pixels;  // RGB565, rows top-down, no padding
};
// The screen of the foreground process (or the newest process with a screen).
bool capture_screen(ScreenPicture& out, std::string* error = nullptr);

// Live processes of the device that registered with the window system.
struct DeviceProcess {
  uint32_t process_id = 0;
  std::u16string module;  // program file
  bool has_screen = false;
};
std::vector<DeviceProcess> device_processes();

// A fault planted for the stress run's own test: in test (debug) builds an
// injected press of `virtual_key` that reaches this process writes past a
// heap block. Release builds ignore it; nothing calls it unless asked to by
// the program's environment.
void plant_fault_on_key(uint32_t virtual_key);
namespace detail {
void check_planted_fault(uint32_t virtual_key, bool down);
}

}  // namespace platform
