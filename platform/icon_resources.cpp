/*
 * Decodes a module's PNG icon resource into an IconPicture of the asked square size.
 * decode_icon_resource checks the byte count and the size, has read_png_rgba decode the bytes into
 * RGBA, and checks the decoded sides and buffer length again. Only then does scale average the
 * picture down or up into 0xAARRGGBB pixels.
 */
#include "platform/icon_resources.h"

#include <algorithm>

#include "platform/png.h"

namespace platform {
namespace {

// Averages the source box of every target pixel with the colours weighted by
// their opacity, so transparent pixels lend no colour to the edges.
IconPicture scale(const RgbaImage& image, int size) {
  IconPicture out;
  out.width = size;
  out.height = size;
  out.argb.resize(static_cast<size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    // Each target row covers source rows [y0, y1). The products are taken in 64 bits. When
    // enlarging, y1 is forced past y0, so each target pixel reads at least one source pixel; with
    // 16 source rows and size 32, rows 0 and 1 both read source row 0.
    const int y0 = static_cast<int>(static_cast<int64_t>(y) * image.height / size);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * image.height / size));
    for (int x = 0; x < size; ++x) {
      const int x0 = static_cast<int>(static_cast<int64_t>(x) * image.width / size);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * image.width / size));
      uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
      for (int sy = y0; sy < y1; ++sy) {
        const uint8_t* row = image.rgba.data() + (static_cast<size_t>(sy) * image.width + x0) * 4;
        for (int sx = x0; sx < x1; ++sx, row += 4) {
          r += uint64_t{row[0]} * row[3];
          g += uint64_t{row[1]} * row[3];
          b += uint64_t{row[2]} * row[3];
          a += row[3];
          ++n;
        }
      }
      uint32_t pixel = 0;
      if (a > 0) {
        // Alpha is the plain mean over all n pixels, but each colour is divided by the alpha sum.
        // A red opaque pixel next to a transparent one thus gives alpha (255+1)/2 = 128 and red
        // (255*255+127)/255 = 255. A box with no opacity at all stays 0.
        pixel = static_cast<uint32_t>((a + n / 2) / n) << 24 | static_cast<uint32_t>((r + a / 2) / a) << 16 |
                static_cast<uint32_t>((g + a / 2) / a) << 8 | static_cast<uint32_t>((b + a / 2) / a);
      }
      out.argb[static_cast<size_t>(y) * size + x] = pixel;
    }
  }
  return out;
}

}  // namespace

std::optional<IconPicture> decode_icon_resource(std::span<const uint8_t> png, int size) {
  // Each limit is checked before any decoding.
  if (png.empty() || png.size() > kMaxIconResourceBytes || size < 1 || size > kMaxIconSize)
    return std::nullopt;
  RgbaImage image;
  const uint64_t max_side = kMaxIconResourceSide;
  if (!read_png_rgba(png, image, nullptr, max_side * max_side)) return std::nullopt;
  // These checks let scale index rgba as width*height*4 without reading past its end.
  if (image.width < 1 || image.height < 1 || image.width > kMaxIconResourceSide ||
      image.height > kMaxIconResourceSide ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    return std::nullopt;
  return scale(image, size);
}

}  // namespace platform
