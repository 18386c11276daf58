// What the drivers that draw straight into a framebuffer share: the layout
// of a framebuffer described by its strides, and a bitmap over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "gfx/drivers/video_driver.h"

namespace lv {

// A framebuffer as its hardware describes it: the address of the screen's
// pixel (0, 0) and the byte steps to the right and down.
struct StridedFramebuffer {
  uint8_t* pixel = nullptr;
  int x_stride = 0;
  int y_stride = 0;
  int width = 0;  // as the screen is seen
  int height = 0;
  int bits_per_pixel = 16;
};

// The same memory in its own orientation: rows along memory.
struct NativeFramebuffer {
  uint8_t* pixel = nullptr;  // native pixel (0, 0)
  int width = 0;
  int height = 0;
  int pitch = 0;
  int orientation = 0;
};

// 0-3 from the signs of the strides.
int orientation_from_strides(int x_stride, int y_stride);
// Bytes from the screen's pixel (0, 0) to the native pixel (0, 0).
ptrdiff_t offset_to_native(const StridedFramebuffer& fb, int orientation);
NativeFramebuffer native_layout(const StridedFramebuffer& fb);

// A driver whose bitmap is a view of a framebuffer.
class FramebufferDriver : public VideoDriver {
 public:
  Bitmap* lock() override { return view_.get(); }

 protected:
  bool use_framebuffer(const NativeFramebuffer& fb, BufferKind kind);
  void use_pixels(void* pixels);  // the same layout at another address

 private:
  std::unique_ptr<Bitmap> view_;
};

}  // namespace lv
