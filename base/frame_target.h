// A 16-bit RGB565 picture a frame is drawn into: the display layer's back
// buffer or the window's back buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lv {

struct FrameTarget {
  uint16_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  size_t stride = 0;  // bytes per row
};

// Bytes per row of a frame picture of `width` pixels: rows start on 4-byte
// boundaries, as in the device's 16-bit bitmaps, so that two-pixel stores
// stay aligned whatever the width.
constexpr size_t frame_stride(int width) {
  return width > 0 ? (static_cast<size_t>(width) * sizeof(uint16_t) + 3) & ~size_t{3} : 0;
}

}  // namespace lv
