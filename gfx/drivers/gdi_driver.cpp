/*
 * Draws through a GDI bitmap. initialize asks the device to turn its screen and sizes the bitmap
 * to the orientation the device then reports. Each present copies the update rectangle from the
 * bitmap into the window's device context.
 */
#include "gfx/drivers/gdi_driver.h"

#include "gfx/drivers/system_functions.h"
#include "gfx/drivers/video_detect.h"
#include "platform/profile.h"

namespace lv {

bool GDIDriver::initialize(platform::WindowHandle window, const DisplayParameters& requested,
                           const VideoInfo& info) {
  // The device turns its own screen when it can; what it reports back is
  // what the bitmap must match.
  const int wanted = requested.orientation < kAnyOrientation ? requested.orientation : 0;
  // Orientations at or above kAnyOrientation ask for 0, and the device may still report another.
  change_device_orientation(wanted);
  const int orientation = query_device_orientation();
  // In orientations 1 and 3 width and height swap, so a 240 by 320 screen gives a 320 by 240
  // bitmap.
  const bool turned = orientation == 1 || orientation == 3;
  const int width = turned ? info.height : info.width;
  const int height = turned ? info.width : info.height;
  window_dc_ = platform::DeviceContext::of_window(window);
  if (!window_dc_ || width <= 0 || height <= 0) return false;
  bitmap_ = GdiBitmap::create({width, height});
  if (!bitmap_) return false;
  describe(width, height, bitmap_->pitch(), orientation, BufferKind::kept);
  set_update_rect({0, 0, width, height});
  return true;
}

void GDIDriver::unlock_and_present(int) {
  // Only the current update rectangle is copied.
  copy_to_window(update_rect());
}

void GDIDriver::copy_to_window(const Rect& rect) {
  if (!bitmap_ || !window_dc_ || rect.width <= 0 || rect.height <= 0) return;
  // The region is copied from and to the same x and y, and an empty rectangle copies nothing.
  window_dc_->blit_565(
      rect.x, rect.y, rect.width, rect.height, reinterpret_cast<const uint16_t*>(bitmap_->pixels()),
      static_cast<size_t>(bitmap_->pitch()), bitmap_->width(), bitmap_->height(), rect.x, rect.y);
}

}  // namespace lv
