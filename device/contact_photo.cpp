/*
 * Fits a contact picture into a fixed-size frame. place_photo works out the picture's size and
 * offset. fit_photo decodes the bytes straight to that size and fills a frame-sized bitmap with
 * the background colour. It then copies in only the part of the picture that lands inside the
 * frame. A negative offset means the picture overflows and is cut.
 */
#include "device/contact_photo.h"

#include <algorithm>

#include "gfx/pixel.h"
#include "platform/pim/image_decoder.h"

namespace lv {

// Example with a 96x96 frame: a 50x40 picture stays 50x40 at (23,28). A 200x100 one is landscape
// and becomes 192x96 at x = (96-192)/2 = -48, losing 48 columns on each side. A square picture, or
// one as wide as the frame, takes the scaled path.
PhotoPlacement place_photo(int w, int h, int frame_width, int frame_height) {
  PhotoPlacement p;
  if (w < frame_width && h < frame_height) {
    p.width = w;
    p.height = h;
    p.x = (frame_width - w) / 2;
    p.y = (frame_height - h) / 2;
    return p;
  }
  p.scaled = true;
  if (h < w) {
    p.height = frame_height;
    // The product is formed in 64 bits so large frames times large pictures cannot overflow before
    // the division.
    p.width = static_cast<int>(int64_t{frame_height} * w / h);
    p.x = (frame_width - p.width) / 2;  // the overflow is cut equally on both sides
  } else {
    p.width = frame_width;
    p.height = static_cast<int>(int64_t{frame_width} * h / w);  // the overflow is cut at the bottom
  }
  return p;
}

PictureRef fit_photo(std::span<const uint8_t> bytes, int frame_width, int frame_height, uint8_t red,
                     uint8_t green, uint8_t blue) {
  if (frame_width <= 0 || frame_height <= 0) return nullptr;
  auto decoder = platform::pim::ImageDecoder::open(bytes);
  if (!decoder) return nullptr;
  const PhotoPlacement place = place_photo(decoder->width(), decoder->height(), frame_width, frame_height);
  // A tall portrait scaled to the frame's width can exceed the largest bitmap side, so such sizes
  // are refused before decoding.
  if (place.width <= 0 || place.height <= 0 || place.width > kMaxBitmapSide || place.height > kMaxBitmapSide)
    return nullptr;
  std::vector<uint16_t> pixels;
  if (!decoder->thumbnail(place.width, place.height, pixels)) return nullptr;
  auto bitmap = MemoryBitmap::create({frame_width, frame_height});
  if (!bitmap) return nullptr;
  const Pixel background = rgb565(red, green, blue);
  // The whole frame is painted first, so any margin the picture does not cover shows the
  // background.
  for (int y = 0; y < frame_height; ++y) std::fill_n(bitmap->row(y), frame_width, background);
  // Copy the part of the placed picture that falls inside the frame.
  const int x0 = std::max(0, place.x), x1 = std::min(frame_width, place.x + place.width);
  const int y0 = std::max(0, place.y), y1 = std::min(frame_height, place.y + place.height);
  for (int y = y0; y < y1; ++y) {
    const uint16_t* source =
        pixels.data() + static_cast<size_t>(y - place.y) * static_cast<size_t>(place.width);
    // x0 - place.x is the source column of frame column x0: with place.x = -48 and x0 = 0 the copy
    // starts at column 48. Rows are place.width apart in the decoded buffer.
    std::copy(source + (x0 - place.x), source + (x1 - place.x), bitmap->row(y) + x0);
  }
  return std::make_shared<const Picture>(std::move(bitmap), u"");
}

}  // namespace lv
