// Single-line text drawing: the line's coverage picture (line_image.h)
// aligned in the box and blended row by row over the RGB565 pixels already
// in the buffer.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/text/glyph_blend.h"
#include "platform/text/line_image.h"
#include "platform/text/text.h"
#include "platform/text/text_engine.h"

namespace platform {
namespace {

using text_internal::BlendColor;
using text_internal::LineImage;

PixelRect intersect(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

text_internal::Ellipsis ellipsis_of(const TextStyle& style) {
  if (style.end_ellipsis) return text_internal::Ellipsis::at_character;
  if (style.word_ellipsis) return text_internal::Ellipsis::at_word;
  return text_internal::Ellipsis::none;
}

uint16_t* row_of(const PixelBuffer& target, int y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(target.pixels) + target.stride * y);
}

// The scalar blend of one pixel of the picture, all its layers.
uint16_t blend_layers(uint16_t pixel, const LineImage& image, int ix, int iy, BlendColor color) {
  for (int layer = 0; layer < image.layers; ++layer) {
    const uint8_t r = image.plane(iy, layer, 0)[ix];
    pixel = image.channels == 1 ? text_internal::blend_pixel(pixel, r, r, r, color)
                                : text_internal::blend_pixel(pixel, r, image.plane(iy, layer, 1)[ix],
                                                             image.plane(iy, layer, 2)[ix], color);
  }
  return pixel;
}

uint16_t* pixel_at(const PixelBuffer& target, int x, int y) {
  return row_of(target, y) + x;
}

// True when the rectangle of the target holds `pixels` (rows of `width`).
bool holds(const PixelBuffer& target, int x, int y, int width, int height,
           const std::vector<uint16_t>& pixels) {
  const size_t row_bytes = static_cast<size_t>(width) * sizeof(uint16_t);
  for (int row = 0; row < height; ++row)
    if (std::memcmp(pixel_at(target, x, y + row), pixels.data() + static_cast<size_t>(row) * width,
                    row_bytes) != 0)
      return false;
  return true;
}

void copy_in(const PixelBuffer& target, int x, int y, int width, int height,
             const std::vector<uint16_t>& pixels) {
  for (int row = 0; row < height; ++row)
    std::memcpy(pixel_at(target, x, y + row), pixels.data() + static_cast<size_t>(row) * width,
                static_cast<size_t>(width) * sizeof(uint16_t));
}

void copy_out(const PixelBuffer& target, int x, int y, int width, int height, std::vector<uint16_t>& pixels) {
  pixels.resize(static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row)
    std::memcpy(pixels.data() + static_cast<size_t>(row) * width, pixel_at(target, x, y + row),
                static_cast<size_t>(width) * sizeof(uint16_t));
}

// Blends the picture at (ox, oy) of the target, inside `area`. Pixels
// covered a third time are finished after their row: blended from the value
// they had before the text, once per covering glyph in order.
void blend_image(const PixelBuffer& target, const PixelRect& area, const LineImage& image, int ox, int oy,
                 BlendColor color, uint16_t mark) {
  const int x0 = std::max(ox, area.left), x1 = std::min(ox + image.width, area.right);
  const int y0 = std::max(oy, area.top), y1 = std::min(oy + image.height, area.bottom);
  if (x0 >= x1 || y0 >= y1) return;
  const auto& overlaps = image.overlaps;
  auto next = std::lower_bound(overlaps.begin(), overlaps.end(), y0 - oy,
                               [](const LineImage::Overlap& o, int y) { return o.y < y; });
  struct Saved {
    int x;
    uint16_t before;
  };
  static std::vector<Saved> saved;  // reused: drawing happens on the user-interface thread
  const int ix0 = x0 - ox;
  text_internal::CoverageRow coverage;
  coverage.channels = image.channels;
  coverage.layers = image.layers;
  for (int y = y0; y < y1; ++y) {
    const int iy = y - oy;
    uint16_t* row = row_of(target, y);
    const auto row_end =
        std::find_if(next, overlaps.end(), [iy](const LineImage::Overlap& o) { return o.y != iy; });
    saved.clear();
    for (auto o = next; o != row_end; ++o) {
      const int x = ox + o->x;
      if (x >= x0 && x < x1 && (saved.empty() || saved.back().x != x)) saved.push_back({x, row[x]});
    }
    for (int layer = 0; layer < image.layers; ++layer)
      for (int channel = 0; channel < image.channels; ++channel)
        coverage.planes[layer][channel] = image.plane(iy, layer, channel) + ix0;
    text_internal::blend_row(row + x0, coverage, x1 - x0, color, mark);
    for (const Saved& s : saved) {
      const int ix = s.x - ox;
      uint16_t v = blend_layers(s.before, image, ix, iy, color);
      for (auto o = next; o != row_end; ++o)
        if (o->x == ix) v = text_internal::blend_pixel(v, o->red, o->green, o->blue, color);
      row[s.x] = v != s.before ? static_cast<uint16_t>(v | mark) : s.before;
    }
    next = row_end;
  }
}

}  // namespace

PixelRect draw_text(const PixelBuffer& target, const PixelRect& clip, const Font* font,
                    std::u16string_view text, const PixelRect& box, const TextStyle& style, TextColor color) {
  if (!font) font = stock_font();
  if (!font || !target.pixels || text.empty()) return {};
  const PixelRect area = intersect(intersect(clip, box), {0, 0, target.width, target.height});
  if (area.left >= area.right || area.top >= area.bottom) return {};

  Font::Impl& impl = font->impl();
  const int box_width = box.right - box.left;
  LineImage& image = text_internal::line_image(impl, text, ellipsis_of(style), box_width);

  const TextMetrics& m = impl.metrics;
  int x = box.left;
  if (style.halign == TextHAlign::center) x += (box_width - image.advance) / 2;
  if (style.halign == TextHAlign::right) x = box.right - image.advance;
  int y = box.top;
  if (style.valign == TextVAlign::center) y += (box.bottom - box.top - m.height) / 2;
  if (style.valign == TextVAlign::bottom) y = box.bottom - m.height;
  const int baseline = y + m.ascent;

  const int ox = x + image.left, oy = baseline + image.top;
  const PixelRect touched = intersect(area, {ox, oy, ox + image.width, oy + image.height});
  if (touched.left >= touched.right || touched.top >= touched.bottom) return {};
  const int width = touched.right - touched.left, height = touched.bottom - touched.top;

  // A label drawn again in the same colour over the same pixels (a list row
  // or an icon label redrawn over its unchanged background) is copied.
  LineImage::Drawing& last = image.last;
  const bool same_drawing = last.red == color.red && last.green == color.green && last.blue == color.blue &&
                            last.mark == style.changed_mark && last.left == touched.left - ox &&
                            last.top == touched.top - oy && last.width == width && last.height == height &&
                            !last.after.empty();
  if (same_drawing && holds(target, touched.left, touched.top, width, height, last.before)) {
    copy_in(target, touched.left, touched.top, width, height, last.after);
    return touched;
  }
  const size_t old_bytes = image.bytes();
  if (image.cached) copy_out(target, touched.left, touched.top, width, height, last.before);
  blend_image(target, area, image, ox, oy, {color.red, color.green, color.blue}, style.changed_mark);
  if (image.cached) {
    copy_out(target, touched.left, touched.top, width, height, last.after);
    last.red = color.red;
    last.green = color.green;
    last.blue = color.blue;
    last.mark = style.changed_mark;
    last.left = touched.left - ox;
    last.top = touched.top - oy;
    last.width = width;
    last.height = height;
    text_internal::line_resized(image, old_bytes);
  }
  return touched;
}

}  // namespace platform
