/*
 * Turns skin alignment keywords into device alignments, then measures, draws and wraps UTF-16 text
 * in skin fonts. measure_text falls back to the device's stock font when the skin font has no
 * device font; the cumulative extents it fills are what wrap_text expects. draw_text clips the box
 * to the surface's drawable area and hands the surface bitmap's pixels to the platform renderer.
 * wrap_text works only on those extents and calls no font itself.
 */
#include "skin/text.h"

#include <algorithm>

#include "base/log.h"
#include "gfx/render_surface.h"
#include "platform/text/text.h"

namespace lv {
namespace {

const platform::Font* font_of(const FontRep* font) {
  return font ? font->font() : nullptr;
}

// Justify has no device counterpart, so it falls through to left alignment.
platform::TextHAlign device_halign(HAlign halign) {
  switch (halign) {
    case HAlign::center:
      return platform::TextHAlign::center;
    case HAlign::right:
      return platform::TextHAlign::right;
    case HAlign::left:
    case HAlign::justify:
      break;
  }
  return platform::TextHAlign::left;
}

platform::TextVAlign device_valign(VAlign valign) {
  switch (valign) {
    case VAlign::center:
      return platform::TextVAlign::center;
    case VAlign::bottom:
      return platform::TextVAlign::bottom;
    case VAlign::top:
      break;
  }
  return platform::TextVAlign::top;
}

}  // namespace

HAlign halign_from_keyword(std::u16string_view keyword) {
  if (keyword == u"LEFT") return HAlign::left;
  if (keyword == u"RIGHT") return HAlign::right;
  if (keyword == u"JUSTIFY") return HAlign::justify;
  return HAlign::center;
}

VAlign valign_from_keyword(std::u16string_view keyword) {
  if (keyword == u"TOP") return VAlign::top;
  if (keyword == u"BOTTOM") return VAlign::bottom;
  return VAlign::center;
}

Size measure_text(const FontRep* font, std::u16string_view text, int max_width, std::vector<int>* extents) {
  const platform::Font* device_font = font_of(font);
  if (!device_font) device_font = platform::stock_font();
  // With no font at all, every extent is 0 and the height comes from the skin font, or is 0 when
  // that is null too.
  if (!device_font) {
    if (extents) extents->assign(text.size(), 0);
    return {0, font ? font->height() : 0};
  }
  const platform::TextExtent extent = device_font->extent(text, max_width, extents);
  // The skin font's own height wins over the device's measured height.
  return {extent.width, font ? font->height() : extent.height};
}

void draw_text(const FontRep* font, RenderSurface& surface, uint8_t red, uint8_t green, uint8_t blue,
               std::u16string_view text, Point position, Size size, HAlign halign, VAlign valign,
               bool ellipsis) {
  // Empty text, no target bitmap or a box wholly outside the drawable area draws nothing.
  if (text.empty()) return;
  Bitmap* target = surface.target();
  if (!target) return;
  const Rect area = surface.drawable().intersected(make_rect(position, size));
  if (area.empty()) return;

  // The bitmap's pixels are handed over as 16-bit units with the bitmap's own pitch.
  const platform::PixelBuffer buffer{reinterpret_cast<uint16_t*>(target->pixels()),
                                     static_cast<size_t>(target->pitch()), target->width(), target->height()};
  platform::TextStyle style;
  style.halign = device_halign(halign);
  style.valign = device_valign(valign);
  style.end_ellipsis = ellipsis;
  style.word_ellipsis = ellipsis;
  // Text carries the marker bit, so it never equals the key colour.
  style.changed_mark = kOpaqueBit;
  // The first rectangle is the clip (box within drawable), the second the layout box, both as
  // left, top, right, bottom.
  platform::draw_text(buffer, {area.x, area.y, area.x + area.width, area.y + area.height}, font_of(font),
                      text, {position.x, position.y, position.x + size.width, position.y + size.height},
                      style, {red, green, blue});
}

std::vector<TextLine> wrap_text(std::u16string_view text, int max_width, const std::vector<int>& extents,
                                int first_line_indent) {
  const int length = static_cast<int>(text.size());
  std::vector<TextLine> lines;
  if (extents.size() < text.size()) {
    log() << u"wrap_text: " << static_cast<long long>(extents.size()) << u" extents for "
          << static_cast<long long>(length) << u" characters\n";
    lines.push_back({0, length});
    return lines;
  }
  // The -1 sentinel makes the first word start at index 0, and `length` closes the last word.
  std::vector<int> breaks{-1};
  for (int i = 0; i < length; ++i)
    if (text[i] < 0x21 || text[i] == 0x200B) breaks.push_back(i);
  breaks.push_back(length);

  int start = 0;
  const auto end_line = [&](int end, int next) {
    lines.push_back({start, end - start});
    start = next;
  };
  const auto extent_before = [&](int index) { return index > 0 ? extents[index - 1] : 0; };
  for (size_t k = 0; k + 1 < breaks.size(); ++k) {
    const int b = breaks[k], next_break = breaks[k + 1];
    for (int j = std::max(b, 0); j < next_break; ++j) {
      if (text[j] == u'\n') {
        end_line(j, j + 1);
        continue;
      }
      const bool indented = lines.empty() && first_line_indent != 0;
      // Line width so far, e.g. extents {5,10,15,20}, start 2, j 3: 20 - 10 = 10.
      const int w = extents[j] - extent_before(start) + (lines.empty() ? first_line_indent : 0);
      if (w <= max_width) continue;
      // The whole word's width, from after break `b` to the unit before the next break; with b =
      // -1 it is extents[next_break - 1].
      const int word = extents[next_break - 1] - (b >= 0 ? extents[b] : 0);
      if (word > max_width) {
        if (start < j || indented) end_line(j, j);  // the word is cut where it overflows
      } else {
        // E.g. "ab cd", extents {5,10,15,20,25}, max 12: at j 2 the width is 15, the word "cd" is
        // 10, so line {0,2} ends and start becomes 3.
        const int end = std::max(start, b);
        if (start < end || indented) end_line(end, b + 1);  // the break character is dropped
      }
    }
  }
  // The remainder always becomes the last line, even when empty.
  lines.push_back({start, length - start});
  return lines;
}

}  // namespace lv
