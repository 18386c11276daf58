#include "gfx/drivers/rotation_driver.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lv {

int quarter_turns(int native_orientation, int wanted_orientation) {
  return ((wanted_orientation - native_orientation) % 4 + 4) % 4;
}

Rect turned_rect(const Rect& r, int turns, int width, int height) {
  switch (turns) {
    case 1:
      return {r.y, width - (r.x + r.width), r.height, r.width};
    case 2:
      return {width - (r.x + r.width), height - (r.y + r.height), r.width, r.height};
    case 3:
      return {height - (r.y + r.height), r.x, r.height, r.width};
    default:
      return r;
  }
}

namespace {

constexpr int kTile = 16;

// Native pixel (x, y) takes program pixel source_of(x, y): the tile loop for
// tiles cut by the screen's edge.
template <class SourceOf>
void copy_tile_pixels(const Bitmap& from, const Rect& tile, Bitmap& to, SourceOf source_of) {
  for (int y = tile.y; y < tile.y + tile.height; ++y) {
    Pixel* out = to.row(y);
    for (int x = tile.x; x < tile.x + tile.width; ++x) {
      const Point p = source_of(x, y);
      out[x] = from.row(p.y)[p.x];
    }
  }
}

Point source_of(int turns, int w, int h, int x, int y) {
  switch (turns) {
    case 1:
      return {w - 1 - y, x};
    case 2:
      return {w - 1 - x, h - 1 - y};
    case 3:
      return {y, h - 1 - x};
    default:
      return {x, y};
  }
}

#if defined(__SSE2__)
// Turns an 8 x 8 block of 16-bit pixels: t[k][j] = a[j][k].
inline void transpose8(__m128i a[8], __m128i t[8]) {
  const __m128i b0 = _mm_unpacklo_epi16(a[0], a[1]), b1 = _mm_unpackhi_epi16(a[0], a[1]);
  const __m128i b2 = _mm_unpacklo_epi16(a[2], a[3]), b3 = _mm_unpackhi_epi16(a[2], a[3]);
  const __m128i b4 = _mm_unpacklo_epi16(a[4], a[5]), b5 = _mm_unpackhi_epi16(a[4], a[5]);
  const __m128i b6 = _mm_unpacklo_epi16(a[6], a[7]), b7 = _mm_unpackhi_epi16(a[6], a[7]);
  const __m128i c0 = _mm_unpacklo_epi32(b0, b2), c1 = _mm_unpackhi_epi32(b0, b2);
  const __m128i c2 = _mm_unpacklo_epi32(b1, b3), c3 = _mm_unpackhi_epi32(b1, b3);
  const __m128i c4 = _mm_unpacklo_epi32(b4, b6), c5 = _mm_unpackhi_epi32(b4, b6);
  const __m128i c6 = _mm_unpacklo_epi32(b5, b7), c7 = _mm_unpackhi_epi32(b5, b7);
  t[0] = _mm_unpacklo_epi64(c0, c4);
  t[1] = _mm_unpackhi_epi64(c0, c4);
  t[2] = _mm_unpacklo_epi64(c1, c5);
  t[3] = _mm_unpackhi_epi64(c1, c5);
  t[4] = _mm_unpacklo_epi64(c2, c6);
  t[5] = _mm_unpackhi_epi64(c2, c6);
  t[6] = _mm_unpacklo_epi64(c3, c7);
  t[7] = _mm_unpackhi_epi64(c3, c7);
}

inline __m128i load(const Pixel* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store(Pixel* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i reversed(__m128i v) {
  v = _mm_shufflelo_epi16(v, 0x1B);
  v = _mm_shufflehi_epi16(v, 0x1B);
  return _mm_shuffle_epi32(v, 0x4E);
}

// The native 8 x 8 block at (nx, ny), for 1 or 3 turns.
void turn_block(const Bitmap& from, int turns, int nx, int ny, Bitmap& to) {
  __m128i a[8], t[8];
  const int w = from.width(), h = from.height();
  if (turns == 1) {
    // native[ny + i][nx + j] = program[nx + j][w - 1 - ny - i]
    for (int j = 0; j < 8; ++j) a[j] = load(from.row(nx + j) + (w - 8 - ny));
    transpose8(a, t);
    for (int i = 0; i < 8; ++i) store(to.row(ny + i) + nx, t[7 - i]);
  } else {
    // native[ny + i][nx + j] = program[h - 1 - nx - j][ny + i]
    for (int j = 0; j < 8; ++j) a[j] = load(from.row(h - 1 - nx - j) + ny);
    transpose8(a, t);
    for (int i = 0; i < 8; ++i) store(to.row(ny + i) + nx, t[i]);
  }
}
#endif

// A whole 16 x 16 tile.
void copy_full_tile(const Bitmap& from, int turns, int tx, int ty, Bitmap& to) {
  const int w = from.width(), h = from.height();
  switch (turns) {
    case 0:
      for (int y = ty; y < ty + kTile; ++y)
        std::memcpy(to.row(y) + tx, from.row(y) + tx, kTile * sizeof(Pixel));
      return;
    case 2:
      for (int y = ty; y < ty + kTile; ++y) {
        const Pixel* in = from.row(h - 1 - y) + (w - tx - kTile);
        Pixel* out = to.row(y) + tx;
#if defined(__SSE2__)
        store(out, reversed(load(in + 8)));
        store(out + 8, reversed(load(in)));
#else
        for (int i = 0; i < kTile; ++i) out[i] = in[kTile - 1 - i];
#endif
      }
      return;
    default:
#if defined(__SSE2__)
      for (int by = 0; by < kTile; by += 8)
        for (int bx = 0; bx < kTile; bx += 8) turn_block(from, turns, tx + bx, ty + by, to);
#else
      copy_tile_pixels(from, {tx, ty, kTile, kTile}, to,
                       [&](int x, int y) { return source_of(turns, w, h, x, y); });
#endif
      return;
  }
}

}  // namespace

void copy_turned(const Bitmap& from, const Rect& rect, int turns, Bitmap& to) {
  const int w = from.width();
  const int h = from.height();
  // Clamped to the program's picture, then checked against the native one.
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, w), y1 = std::min(rect.y + rect.height, h);
  if (x1 <= x0 || y1 <= y0) return;
  const Rect native = turned_rect({x0, y0, x1 - x0, y1 - y0}, turns, w, h);
  const bool odd = turns % 2 == 1;
  if (to.width() != (odd ? h : w) || to.height() != (odd ? w : h)) return;
  const int right = native.x + native.width;
  const int bottom = native.y + native.height;
  for (int ty = native.y; ty < bottom; ty += kTile)
    for (int tx = native.x; tx < right; tx += kTile) {
      const Rect tile{tx, ty, std::min(kTile, right - tx), std::min(kTile, bottom - ty)};
      if (tile.width == kTile && tile.height == kTile) {
        copy_full_tile(from, turns, tx, ty, to);
      } else {
        copy_tile_pixels(from, tile, to, [&](int x, int y) { return source_of(turns, w, h, x, y); });
      }
    }
}

bool RotationDriver::initialize(platform::WindowHandle, const DisplayParameters& requested,
                                const VideoInfo&) {
  turns_ = quarter_turns(native_->orientation(), requested.orientation);
  const bool odd = turns_ % 2 == 1;
  const int width = odd ? native_->height() : native_->width();
  const int height = odd ? native_->width() : native_->height();
  bitmap_ = MemoryBitmap::create({width, height});
  if (!bitmap_ || width <= 0 || height <= 0) return false;
  describe(width, height, bitmap_->pitch(), requested.orientation, BufferKind::kept);
  set_update_rect({0, 0, width, height});
  return true;
}

void RotationDriver::set_update_rect(const Rect& rect) {
  VideoDriver::set_update_rect(rect);
  // Widened outward to whole tiles, within the native screen.
  const Rect n = turned_rect(rect, turns_, width(), height());
  const int x0 = std::max(0, n.x / kTile * kTile);
  const int y0 = std::max(0, n.y / kTile * kTile);
  const int x1 = std::min(native_->width(), (n.x + n.width + kTile - 1) / kTile * kTile);
  const int y1 = std::min(native_->height(), (n.y + n.height + kTile - 1) / kTile * kTile);
  native_update_ = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
  native_->set_update_rect(native_update_);
}

void RotationDriver::unlock_and_present(int flags) {
  Bitmap* native = native_->lock();
  if (!native || !bitmap_) return;
  // The tiles in program coordinates: the native rectangle turned back.
  const Rect back = turned_rect(native_update_, (4 - turns_) % 4, native_->width(), native_->height());
  copy_turned(*bitmap_, back, turns_, *native);
  native_->unlock_and_present(flags);
}

}  // namespace lv
