/*
 * Finds out once per process how the screen can be reached and lists the drivers to try. The GDI
 * screen size is read first. Only on 16-bit screens are the framebuffer drivers then probed, in
 * groups. The display modes are derived last, from the native size and orientation. The result is
 * cached under a mutex until forget() clears it, and CreateDriver turns each listed id into a
 * driver object.
 */
#include "gfx/drivers/video_detect.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "gfx/drivers/device_model.h"
#include "gfx/drivers/direct_driver.h"
#include "gfx/drivers/gapi_driver.h"
#include "gfx/drivers/gdi_driver.h"
#include "gfx/drivers/imageon_driver.h"
#include "gfx/drivers/lcd_driver.h"
#include "gfx/drivers/media_q_driver.h"
#include "gfx/drivers/slow_fb.h"
#include "gfx/drivers/system_functions.h"
#include "gfx/drivers/vga_driver.h"
#include "platform/library.h"
#include "platform/profile.h"
#include "platform/screen/screen.h"

namespace lv {

bool VideoInfo::accepts(int orientation) const {
  // kAnyOrientation matches without looking at the modes; with an empty mode list, nothing else is
  // accepted.
  return orientation == kAnyOrientation || std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
           return m.orientation == orientation;
         });
}

std::vector<DisplayMode> display_modes(int width, int height, int native_orientation) {
  std::vector<DisplayMode> modes{{width, height, native_orientation}};
  // For example, 240 x 320 at native orientation 1 gives 240x320 (1), 320x240 (2), 240x320 (3) and
  // 320x240 (0).
  if (width % 16 == 0 && height % 16 == 0) {
    modes.push_back({height, width, (native_orientation + 1) % 4});
    modes.push_back({width, height, (native_orientation + 2) % 4});
    modes.push_back({height, width, (native_orientation + 3) % 4});
  } else if (native_orientation != 0) {
    // Width and height as they are in orientation 0.
    const bool odd = native_orientation % 2 == 1;
    // For example, 100 x 50 at native orientation 1 adds 50 x 100 at orientation 0.
    modes.push_back({odd ? height : width, odd ? width : height, 0});
  }
  return modes;
}

namespace {

// Guards `detected`, which DetectDrivers fills and forget clears.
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
  const int orientation = query_device_orientation();
  // For example, a screen reporting 320 x 240 while turned to orientation 1 is stored as 240 x
  // 320.
  if (orientation == 1 || orientation == 3) std::swap(width, height);
  info.width = width;
  info.height = height;
  info.bits_per_pixel = screen->caps(platform::Caps::bits_per_pixel);
  info.pitch = Bitmap::pitch_for(width);
  info.candidates.push_back(DriverId::gdi);
  return true;
}

// The drivers that reach the framebuffer itself, for 16-bit screens: the
// first that works of each group is appended; a driver whose buffer the
// system copies itself does not end its group, so a faster way may follow.
void detect_framebuffer_drivers(VideoInfo& info, platform::WindowHandle window) {
  const int model = device_model();
  const long gdi_pixels = static_cast<long>(info.width) * info.height;
  platform::os_version();  // recorded only
  // Records whether the last appended driver closes its group; the later groups are probed only
  // while it is false.
  bool ended = false;
  auto append = [&](DriverId id, bool ends) {
    info.candidates.push_back(id);
    ended = ends;
  };
  if (DriverVGA::detect(info, gdi_pixels, model)) {
    append(DriverId::vga, true);
  } else if (GAPI::detect(info, window, gdi_pixels, model)) {
    // The game display ends the groups only when its buffer is kept; otherwise the processor and
    // graphics-chip probes still run.
    append(DriverId::game_display, info.buffer_kind == BufferKind::kept);
  } else if (!platform::Library::load(u"gx.dll") && DriverDirect::detect(info, model)) {
    append(DriverId::direct, info.buffer_kind == BufferKind::kept);
  }
  if (!ended) {
    const Processor processor = device_processor();
    if (processor == Processor::strong_arm && StrongARM::detect(info)) {
      append(DriverId::strong_arm, true);
    } else if (processor == Processor::xscale && XScale::detect(info)) {
      append(DriverId::xscale, true);
    }
  }
  if (!ended) {
    if (Imageon100::detect(model)) {
      append(DriverId::imageon, true);
    } else if (MediaQ::detect(info)) {
      append(DriverId::media_q, true);
    }
  }
}

VideoInfo run_detection(platform::WindowHandle window) {
  VideoInfo info;
  // Framebuffer drivers are probed only when GDI detection succeeds with 16 bits per pixel;
  // otherwise at most the GDI candidate is listed.
  if (detect_gdi(info) && info.bits_per_pixel == 16) detect_framebuffer_drivers(info, window);
  // When no driver set an orientation, 0 is assumed before the modes are built.
  if (info.native_orientation == kAnyOrientation) info.native_orientation = 0;
  info.modes = display_modes(info.width, info.height, info.native_orientation);
  return info;
}

}  // namespace

void VideoDetect::DetectDrivers(VideoInfo& info, platform::WindowHandle window) {
  std::lock_guard lock(detect_mutex);
  // The first caller's window is the one used for detection; later callers get a copy whatever
  // window they pass.
  if (!detected) detected = run_detection(window);
  info = *detected;
}

void VideoDetect::forget() {
  std::lock_guard lock(detect_mutex);
  // All three caches are reset together, so the next DetectDrivers probes the device afresh.
  detected.reset();
  forget_device_model();
  forget_system_functions();
}

std::unique_ptr<VideoDriver> CreateDriver(DriverId id) {
  switch (id) {
    case DriverId::gdi:
      return std::make_unique<GDIDriver>();
    case DriverId::direct:
      return std::make_unique<DriverDirect>();
    case DriverId::game_display:
      return std::make_unique<GAPI>();
    case DriverId::strong_arm:
      return std::make_unique<StrongARM>();
    case DriverId::xscale:
      return std::make_unique<XScale>();
    case DriverId::imageon:
      return std::make_unique<Imageon100>();
    case DriverId::media_q:
      return std::make_unique<SlowFB>(std::make_unique<MediaQ>());
    case DriverId::vga:
      return std::make_unique<DriverVGA>();
    // Any other id gives null.
    default:
      return nullptr;
  }
}

}  // namespace lv
