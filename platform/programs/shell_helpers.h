// The phone's own helper programs (the desktop, the Bluetooth tray) run for
// the device's programs and end when none is left: a device whose programs
// all ended, in order or killed, leaves nothing running. A program is a
// process registered with the device's window system (it made a window, a
// screen or a hot key, or switched the phone on) that is no helper.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace platform {

// Marks this process as one of the helpers: it is not counted as a program.
void mark_helper_process();
// Whether a program other than this process runs on the device.
bool program_running();
// The process ids of the helpers running on the device.
std::vector<uint32_t> helper_processes();

// A helper's watch, asked about once a second: ends it when SIGTERM asked it
// to, when its device was removed, or when no program ran for `grace` (a program that starts a
// helper is registered with its screen a moment later; one that is being
// started again finds the helper still there).
class HelperWatch {
 public:
  explicit HelperWatch(std::filesystem::path device_marker,
                       std::chrono::milliseconds grace = std::chrono::seconds(2));
  bool should_end();

 private:
  std::filesystem::path device_marker_;
  std::chrono::milliseconds grace_;
  std::chrono::steady_clock::time_point last_program_;
};

}  // namespace platform
