#include "gfx/drivers/video_detect.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "gfx/drivers/gdi_driver.h"
#include "platform/profile.h"
#include "platform/screen/screen.h"

namespace lv {

bool VideoInfo::accepts(int orientation) const {
  return orientation == kAnyOrientation ||
         std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.orientation == orientation; });
}

std::vector<DisplayMode> display_modes(int width, int height, int native_orientation) {
  std::vector<DisplayMode> modes{{width, height, native_orientation}};
  if (width % 16 == 0 && height % 16 == 0) {
    modes.push_back({height, width, (native_orientation + 1) % 4});
    modes.push_back({width, height, (native_orientation + 2) % 4});
    modes.push_back({height, width, (native_orientation + 3) % 4});
  } else if (native_orientation != 0) {
    // Width and height as they are in orientation 0.
    const bool odd = native_orientation % 2 == 1;
    modes.push_back({odd ? height : width, odd ? width : height, 0});
  }
  return modes;
}

namespace {

std::mutex detect_mutex;
std::optional<VideoInfo> detected;

// The screen's device context gives its size as the screen is turned now;
// the native size is the unturned one.
bool detect_gdi(VideoInfo& info) {
  const auto screen = platform::DeviceContext::of_screen();
  if (!screen) return false;
  int width = screen->caps(platform::Caps::horizontal_resolution);
  int height = screen->caps(platform::Caps::vertical_resolution);
  if (width <= 0 || height <= 0) return false;
  const int orientation = platform::display_orientation();
  if (orientation == 1 || orientation == 3) std::swap(width, height);
  info.width = width;
  info.height = height;
  info.bits_per_pixel = screen->caps(platform::Caps::bits_per_pixel);
  info.pitch = Bitmap::pitch_for(width);
  info.candidates.push_back(DriverId::gdi);
  return true;
}

VideoInfo run_detection() {
  VideoInfo info;
  detect_gdi(info);
  // Drivers that reach the framebuffer itself (raw framebuffer escape, game
  // display library, LCD controllers, graphics chips) join here, for 16-bit
  // screens only, each appending its id after the GDI driver's. The device
  // offers none of them.
  if (info.native_orientation == kAnyOrientation) info.native_orientation = 0;
  info.modes = display_modes(info.width, info.height, info.native_orientation);
  return info;
}

}  // namespace

void VideoDetect::DetectDrivers(VideoInfo& info) {
  std::lock_guard lock(detect_mutex);
  if (!detected) detected = run_detection();
  info = *detected;
}

void VideoDetect::forget() {
  std::lock_guard lock(detect_mutex);
  detected.reset();
}

std::unique_ptr<VideoDriver> CreateDriver(DriverId id) {
  switch (id) {
    case DriverId::gdi:
      return std::make_unique<GDIDriver>();
    default:
      return nullptr;
  }
}

}  // namespace lv
