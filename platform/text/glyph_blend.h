// The blend of glyph coverage over RGB565 pixels: each channel of the
// pixel is widened to 8 bits, mixed with the text colour by the coverage
// (x * (255 - a) + colour * a) / 255, rounded, and narrowed again. Full
// coverage gives the text colour, none leaves the pixel as it was.
//
// The row loops work on sixteen 16-bit lanes at a time and are compiled for
// the baseline processor and for one with 256-bit vectors, picked at load
// time. Runs of sixteen pixels without coverage are skipped.
#pragma once

#include <cstdint>

namespace platform::text_internal {

struct BlendColor {
  uint16_t red = 0;  // 0-255 each
  uint16_t green = 0;
  uint16_t blue = 0;
};

// The coverage of one row: `layers` coverages blended one after the other
// (a second layer holds where a later glyph covers an earlier one), each of
// one plane (grayscale) or three (red, green and blue sub-pixel coverage).
struct CoverageRow {
  const uint8_t* planes[2][3] = {};
  int channels = 1;
  int layers = 1;
};

// Blends `count` pixels. Every pixel whose value changes gets the bits of
// `mark` as well.
void blend_row(uint16_t* dst, const CoverageRow& row, int count, BlendColor color, uint16_t mark);

// One pixel, the same arithmetic as the rows, without a mark.
uint16_t blend_pixel(uint16_t pixel, uint8_t red, uint8_t green, uint8_t blue, BlendColor color);

}  // namespace platform::text_internal
