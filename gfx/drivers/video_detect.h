// Which ways to the screen the device offers: detected once per process and
// kept. The candidates are listed in detection order; the display tries them
// from the last to the first, so the GDI driver, always found first, is the
// last resort.
#pragma once

#include <memory>
#include <vector>

#include "gfx/drivers/video_driver.h"

namespace lv {

struct DisplayMode {
  int width = 0;
  int height = 0;
  int orientation = 0;
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

struct VideoInfo {
  int width = 0;  // in the native orientation
  int height = 0;
  int bits_per_pixel = 0;
  int pitch = 0;
  int native_orientation = kAnyOrientation;  // 0-3 once detection ended
  BufferKind buffer_kind = BufferKind::direct;
  void* framebuffer = nullptr;  // pixel (0, 0) in the native orientation, when known
  std::vector<DisplayMode> modes;
  std::vector<DriverId> candidates;

  // Orientation 4, or the orientation of one of the modes.
  bool accepts(int orientation) const;
};

// The native mode first; the three rotations follow when both sides are
// multiples of 16, else the unrotated mode when the native orientation is
// not 0.
std::vector<DisplayMode> display_modes(int width, int height, int native_orientation);

class VideoDetect {
 public:
  // Fills `info` once per process; later calls copy the kept result. The
  // game display library is opened for `window` while it is asked.
  static void DetectDrivers(VideoInfo& info, platform::WindowHandle window = 0);
  // Forgets the kept result, the device model and the looked-up system
  // functions (tests change the device's profile).
  static void forget();
};

// A new driver of that id; null for a driver this device cannot have.
std::unique_ptr<VideoDriver> CreateDriver(DriverId id);

}  // namespace lv
