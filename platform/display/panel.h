// The phone's display panel: its framebuffer memory laid out in the panel's
// own orientation and pitch, and the controller that scans it out to the
// device's screen (platform/screen/). Every way to the framebuffer of
// display_hardware.h ends here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/profile.h"

namespace platform::display {

class Panel {
 public:
  // The panel of this process's profile; made anew when the profile changed
  // (pointers into the old one are then stale).
  static Panel& current();

  DisplayHardware hardware() const { return hardware_; }
  // In the panel's orientation: row 0 of the framebuffer is row 0 here.
  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }
  int orientation() const { return orientation_; }
  int screen_width() const { return screen_width_; }
  int screen_height() const { return screen_height_; }
  uint8_t* framebuffer() { return framebuffer_; }
  size_t bytes() const { return static_cast<size_t>(pitch_) * static_cast<size_t>(height_); }
  bool contains(const void* address, size_t bytes) const;

  // Screen pixel (x, y) as the user sees it, and the byte steps to the pixel
  // on its right and below it.
  uint8_t* screen_pixel(int x, int y);
  int x_stride() const;
  int y_stride() const;

  // Shows a picture laid out as the framebuffer (same size, orientation and
  // this pitch) on the screen and presents it.
  void scan_out(const uint8_t* native, int pitch);
  // The controller refreshes the screen from the framebuffer.
  void scan_out() { scan_out(framebuffer_, pitch_); }

  // Slow video memory takes this long per bus access.
  static constexpr int kSlowAccessNanoseconds = 200;
  bool slow() const { return hardware_ == DisplayHardware::slow_video_memory; }

 private:
  void native_of(int x, int y, int& nx, int& ny) const;
  explicit Panel(const DeviceProfile& profile);

  std::string profile_name_;
  DisplayHardware hardware_;
  int screen_width_;
  int screen_height_;
  int width_;
  int height_;
  int pitch_;
  int orientation_;
  std::vector<uint8_t> storage_;
  uint8_t* framebuffer_ = nullptr;
};

// A writer made `accesses` bus accesses to the `bytes` at `at`: in slow video
// memory it waits for the bus as long as the real part takes.
void video_bus_access(const void* at, size_t bytes, size_t accesses);

}  // namespace platform::display
