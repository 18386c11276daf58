// Contact photos fitted into a frame: a picture smaller than the frame both
// ways keeps its size and is centred on the background colour; a landscape
// one is scaled to the frame's height and its middle shown; any other is
// scaled to the frame's width and shown from the top.
#pragma once

#include <cstdint>
#include <span>

#include "gfx/picture.h"

namespace lv {

struct PhotoPlacement {
  int width = 0;  // the picture's size after scaling
  int height = 0;
  int x = 0;  // where its top-left corner lands in the frame
  int y = 0;
  bool scaled = false;
};

PhotoPlacement place_photo(int width, int height, int frame_width, int frame_height);

// Decodes a JPEG or PNG picture and fits it into a new frame_width x
// frame_height picture; null when the bytes cannot be decoded.
PictureRef fit_photo(std::span<const uint8_t> bytes, int frame_width, int frame_height, uint8_t red,
                     uint8_t green, uint8_t blue);

}  // namespace lv
