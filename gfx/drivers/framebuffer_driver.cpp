/*
 * Turns a framebuffer described by its strides into its native layout, and gives the framebuffer
 * drivers a bitmap view over it. native_layout classifies the orientation and swaps width and
 * height for the odd ones. It takes the pitch from the stride that runs along memory rows and
 * moves the address to the native first pixel. use_framebuffer then checks and wraps that layout,
 * and use_pixels re-wraps it at a new address.
 */
#include "gfx/drivers/framebuffer_driver.h"

#include <cstdlib>

namespace lv {

int orientation_from_strides(int x_stride, int y_stride) {
  // Positive x and y strides give 0, and positive x with non-positive y gives 1. Non-positive x
  // gives 3 when y is non-negative, and 2 otherwise.
  if (x_stride <= 0) return y_stride >= 0 ? 3 : 2;
  return y_stride <= 0 ? 1 : 0;
}

ptrdiff_t offset_to_native(const StridedFramebuffer& fb, int orientation) {
  const ptrdiff_t xs = fb.x_stride, ys = fb.y_stride;
  switch (orientation) {
    case 1:
      return (fb.bits_per_pixel + 7) / 8 - static_cast<ptrdiff_t>(fb.height) * fb.bits_per_pixel / 8;
    case 2:
      return xs * (fb.width - 1) + ys * (fb.height - 1);
    case 3:
      return xs * (fb.width - 1);
    default:
      return 0;
  }
}

NativeFramebuffer native_layout(const StridedFramebuffer& fb) {
  NativeFramebuffer n;
  n.orientation = orientation_from_strides(fb.x_stride, fb.y_stride);
  const bool odd = n.orientation % 2 == 1;
  n.width = odd ? fb.height : fb.width;
  n.height = odd ? fb.width : fb.height;
  // In odd orientations memory rows run along the screen's x, so the x stride is the pitch.
  n.pitch = std::abs(odd ? fb.x_stride : fb.y_stride);
  n.pixel = fb.pixel ? fb.pixel + offset_to_native(fb, n.orientation) : nullptr;
  return n;
}

bool FramebufferDriver::use_framebuffer(const NativeFramebuffer& fb, BufferKind kind) {
  // Refuses a pitch that is odd or cannot hold a row of 16-bit pixels: a width of 240 needs a
  // pitch of at least 480.
  if (!fb.pixel || fb.width <= 0 || fb.height <= 0 || fb.pitch < fb.width * 2 || fb.pitch % 2) return false;
  view_ = std::make_unique<Bitmap>(fb.width, fb.height, fb.pitch, fb.pixel);
  describe(fb.width, fb.height, fb.pitch, fb.orientation, kind);
  set_update_rect({0, 0, fb.width, fb.height});
  return true;
}

void FramebufferDriver::use_pixels(void* pixels) {
  // Before use_framebuffer has succeeded there is no layout to reuse, so this does nothing.
  if (view_ && pixels) view_ = std::make_unique<Bitmap>(width(), height(), pitch(), pixels);
}

}  // namespace lv
