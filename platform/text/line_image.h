// A laid-out line of text as one coverage picture: every glyph (and the
// underline) placed where the line puts it, so that drawing the line is one
// blend per row instead of one per glyph and row. Where a later glyph covers
// an earlier one, its coverage goes to a second layer blended after the
// first; the rare pixels covered three times or more are kept aside, in
// drawing order, and blended after their row. The result is the same as
// drawing glyph after glyph.
//
// Lines are kept in a small cache by font, text and ellipsis width; a font
// drops its lines when it is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/text.h"

namespace platform::text_internal {

struct LineImage {
  // The picture's place from the pen's start on the baseline.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int channels = 1;               // 1: one coverage plane; 3: red, green and blue planes per row
  int layers = 1;                 // 2 where glyphs overlap
  int advance = 0;                // the line's width as laid out (after the ellipsis)
  std::vector<uint8_t> coverage;  // rows of `layers` x `channels` planes of `width` bytes

  // A pixel covered a third time or more, sorted by row and column,
  // several for one pixel in drawing order.
  struct Overlap {
    int x = 0;
    int y = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
  };
  std::vector<Overlap> overlaps;

  // The last drawing of the line: where it went (in the picture's
  // coordinates), in which colour, and the pixels under it before and after.
  // Drawn again over the same pixels, the line is copied instead of blended.
  struct Drawing {
    uint16_t red = 0, green = 0, blue = 0, mark = 0;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint16_t> before;
    std::vector<uint16_t> after;
  };
  Drawing last;
  bool cached = false;  // lines too large to keep are composed for one drawing

  size_t bytes() const {
    return coverage.size() + overlaps.size() * sizeof(Overlap) +
           (last.before.size() + last.after.size()) * sizeof(uint16_t);
  }
  const uint8_t* plane(int row, int layer, int channel) const {
    return coverage.data() + ((static_cast<size_t>(row) * layers + layer) * channels + channel) * width;
  }
  uint8_t* plane(int row, int layer, int channel) {
    return coverage.data() + ((static_cast<size_t>(row) * layers + layer) * channels + channel) * width;
  }
};

// How a text wider than its box is cut (TextStyle's ellipsis flags).
enum class Ellipsis : uint8_t { none, at_character, at_word };

// The line for `text` in `font`; `box_width` matters only with an ellipsis.
// The picture stays valid until the next call or until the font is destroyed.
LineImage& line_image(Font::Impl& font, std::u16string_view text, Ellipsis ellipsis, int box_width);
// After a cached line's size changed from `old_bytes` (its last drawing was
// kept): the cache counts it and makes room, never dropping that line.
void line_resized(const LineImage& image, size_t old_bytes);

// Forgets the lines of one font, or all of them.
void drop_font_lines(uint64_t font_serial);
void clear_line_cache();
// What the cache holds now (for tests and measurements).
size_t line_cache_entries();
size_t line_cache_bytes();

}  // namespace platform::text_internal
