#include "platform/text/glyph_blend.h"

#include <cstring>

// The vector helpers below are inlined into each row function and never
// cross a call, so how a 256-bit vector would be passed does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace platform::text_internal {
namespace {

constexpr int kLanes = 16;
typedef uint16_t Lanes __attribute__((vector_size(kLanes * 2)));
typedef uint8_t Bytes __attribute__((vector_size(kLanes)));

// x / 255 rounded, for 0 <= x <= 255 * 255, in 16-bit arithmetic so that a
// vector holds as many pixels as it can.
template <typename T>
[[gnu::always_inline]] inline T div255(T x) {
  const T t = x + 128;
  return (t + (t >> 8)) >> 8;
}

template <typename T>
[[gnu::always_inline]] inline T mix(T d, T s, T a) {
  return div255<T>(d * (255 - a) + s * a);
}

template <typename T>
[[gnu::always_inline]] inline T blend(T d, T ar, T ag, T ab, T sr, T sg, T sb) {
  const T r5 = d >> 11, g6 = (d >> 5) & 0x3F, b5 = d & 0x1F;
  const T r = mix<T>((r5 << 3) | (r5 >> 2), sr, ar);
  const T g = mix<T>((g6 << 2) | (g6 >> 4), sg, ag);
  const T b = mix<T>((b5 << 3) | (b5 >> 2), sb, ab);
  return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

uint16_t blend_one(uint16_t d, uint16_t ar, uint16_t ag, uint16_t ab, BlendColor c) {
  return static_cast<uint16_t>(blend<uint32_t>(d, ar, ag, ab, c.red, c.green, c.blue));
}

[[gnu::always_inline]] inline Bytes load_bytes(const uint8_t* p) {
  Bytes b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

[[gnu::always_inline]] inline bool all_zero(Bytes b) {
  uint64_t half[2];
  std::memcpy(half, &b, sizeof half);
  return (half[0] | half[1]) == 0;
}

// Sixteen pixels: skipped when nothing covers them; the second layer only
// where it covers something.
template <int Channels, int Layers>
[[gnu::always_inline]] inline void blend_lanes(uint16_t* dst, const uint8_t* const (&planes)[2][3], Lanes sr,
                                               Lanes sg, Lanes sb, uint16_t mark) {
  Bytes cover[Layers][Channels];
  Bytes any[Layers] = {};
  for (int l = 0; l < Layers; ++l)
    for (int ch = 0; ch < Channels; ++ch) {
      cover[l][ch] = load_bytes(planes[l][ch]);
      any[l] |= cover[l][ch];
    }
  if (all_zero(any[0])) return;  // a later layer only covers where the first does
  Lanes d;
  std::memcpy(&d, dst, sizeof d);
  Lanes out = d;
  for (int l = 0; l < Layers; ++l) {
    if (l > 0 && all_zero(any[l])) break;
    const Lanes ar = __builtin_convertvector(cover[l][0], Lanes);
    const Lanes ag = Channels == 3 ? __builtin_convertvector(cover[l][1], Lanes) : ar;
    const Lanes ab = Channels == 3 ? __builtin_convertvector(cover[l][2], Lanes) : ar;
    out = blend<Lanes>(out, ar, ag, ab, sr, sg, sb);
  }
  const Lanes changed = (Lanes)(out != d);  // all ones where the pixel changed
  const Lanes result = (d & ~changed) | ((out | mark) & changed);
  std::memcpy(dst, &result, sizeof result);
}

template <int Channels, int Layers>
[[gnu::always_inline]] inline void blend_row_of(uint16_t* dst, const CoverageRow& row, int count,
                                                BlendColor c, uint16_t mark) {
  const Lanes sr = Lanes{} + c.red, sg = Lanes{} + c.green, sb = Lanes{} + c.blue;
  const uint8_t* planes[2][3] = {};
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    for (int l = 0; l < Layers; ++l)
      for (int ch = 0; ch < Channels; ++ch) planes[l][ch] = row.planes[l][ch] + i;
    blend_lanes<Channels, Layers>(dst + i, planes, sr, sg, sb, mark);
  }
  if (i == count) return;
  // The last pixels go through the same lanes, copied out and back.
  const int rest = count - i;
  uint8_t tail[2][3][kLanes] = {};
  for (int l = 0; l < Layers; ++l)
    for (int ch = 0; ch < Channels; ++ch) {
      std::memcpy(tail[l][ch], row.planes[l][ch] + i, static_cast<size_t>(rest));
      planes[l][ch] = tail[l][ch];
    }
  uint16_t pixels[kLanes] = {};
  std::memcpy(pixels, dst + i, static_cast<size_t>(rest) * sizeof(uint16_t));
  blend_lanes<Channels, Layers>(pixels, planes, sr, sg, sb, mark);
  std::memcpy(dst + i, pixels, static_cast<size_t>(rest) * sizeof(uint16_t));
}

// One copy per shape, each compiled for both processors.
#define LV_BLEND_ROW(name, channels, layers)                                                            \
  [[gnu::target_clones("avx2", "default")]] void name(uint16_t* dst, const CoverageRow& row, int count, \
                                                      BlendColor color, uint16_t mark) {                \
    blend_row_of<channels, layers>(dst, row, count, color, mark);                                       \
  }
LV_BLEND_ROW(blend_gray, 1, 1)
LV_BLEND_ROW(blend_gray_twice, 1, 2)
LV_BLEND_ROW(blend_lcd, 3, 1)
LV_BLEND_ROW(blend_lcd_twice, 3, 2)
#undef LV_BLEND_ROW

}  // namespace

void blend_row(uint16_t* dst, const CoverageRow& row, int count, BlendColor color, uint16_t mark) {
  if (row.channels == 1)
    (row.layers == 1 ? blend_gray : blend_gray_twice)(dst, row, count, color, mark);
  else
    (row.layers == 1 ? blend_lcd : blend_lcd_twice)(dst, row, count, color, mark);
}

uint16_t blend_pixel(uint16_t pixel, uint8_t red, uint8_t green, uint8_t blue, BlendColor color) {
  return blend_one(pixel, red, green, blue, color);
}

}  // namespace platform::text_internal
