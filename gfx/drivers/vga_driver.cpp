/*
 * Reaches the screen through the display driver's raw-framebuffer escape. detect checks that the
 * escape is supported, reads the framebuffer description and fills VideoInfo with its native
 * layout. initialize hands that framebuffer to the framebuffer base as a direct buffer, and each
 * present refreshes the panel.
 */
#include "gfx/drivers/vga_driver.h"

#include "gfx/drivers/video_detect.h"
#include "platform/display/display_hardware.h"

namespace lv {

namespace pd = platform::display;

bool DriverVGA::detect(VideoInfo& info, long gdi_pixels, int model) {
  const int code = pd::kEscapeRawFramebuffer;
  if (pd::display_escape(pd::kEscapeQuerySupport, &code, sizeof code, nullptr, 0) <= 0) return false;
  pd::RawFramebufferInfo raw;
  if (pd::display_escape(code, nullptr, 0, &raw, sizeof raw) <= 0) return false;
  if (raw.width == 0 || raw.height == 0 || raw.format != pd::kRawFormat565) return false;
  // For device model 11 the size is taken as 240 x 320, whatever the escape reported.
  if (model == 11) {
    raw.width = 240;
    raw.height = 320;
  }
  // For example, 240 x 320 = 76800 must equal the GDI width x height; on any mismatch detection
  // fails and the next driver is tried.
  if (static_cast<long>(raw.width) * raw.height != gdi_pixels) return false;
  const NativeFramebuffer n = native_layout({static_cast<uint8_t*>(raw.framebuffer), raw.x_stride,
                                             raw.y_stride, raw.width, raw.height, raw.bits_per_pixel});
  info.width = n.width;
  info.height = n.height;
  info.pitch = n.pitch;
  info.framebuffer = n.pixel;
  // Model 8 replaces the orientation derived by native_layout with 3.
  info.native_orientation = model == 8 ? 3 : n.orientation;
  return true;
}

bool DriverVGA::initialize(platform::WindowHandle, const DisplayParameters&, const VideoInfo& info) {
  return use_framebuffer({static_cast<uint8_t*>(info.framebuffer), info.width, info.height, info.pitch,
                          info.native_orientation % 4},
                         BufferKind::direct);
}

void DriverVGA::unlock_and_present(int) {
  pd::refresh_panel();
}

}  // namespace lv
