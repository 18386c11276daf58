/*
 * Copies a rectangle of a 16-bit program bitmap into a native bitmap turned by zero to three
 * quarter turns, with turned_rect and quarter_turns doing the coordinate arithmetic. copy_turned
 * clamps the rectangle, checks the sizes and drops to the portable level when the requested one is
 * unsupported. It then turns the rectangle into native coordinates and picks a path. No turn and
 * the half turn copy or reverse whole row spans. The quarter turns walk 16 x 16 tiles through a
 * transpose kernel, using strides that run backward where the turn mirrors, and copy the cut edge
 * tiles pixel by pixel. Each path has a portable, SSE2, AVX2 and AVX-512 kernel chosen by
 * SimdLevel.
 */
#include "gfx/drivers/tile_turn.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if LV_HAVE_AVX2_PATH
#include <immintrin.h>
#endif

namespace lv {
namespace {

constexpr int kTile = 16;

// The inverse of turned_rect, where w and h are the program bitmap's size. For destination pixel
// (x, y) it gives the program pixel to copy. With one turn and w = 240, native (5, 0) reads
// program (239, 5).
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

// Pixel by pixel, for tiles cut by the edge of the rectangle.
void copy_pixels(const Bitmap& from, const Rect& area, int turns, Bitmap& to) {
  // area is in destination coordinates. A zero width or height copies nothing.
  for (int y = area.y; y < area.y + area.height; ++y) {
    Pixel* out = to.row(y);
    for (int x = area.x; x < area.x + area.width; ++x) {
      const Point p = source_of(turns, from.width(), from.height(), x, y);
      out[x] = from.row(p.y)[p.x];
    }
  }
}

// The whole tiles of a quarter or three-quarter turn. Each tile is a
// transpose: destination row i (at dst + i * dst_row bytes) takes column i
// of the 16 source rows at src + j * src_row. Tiles are walked in blocks of
// 2 x 2, so that each block reads and writes 32 whole 64-byte lines.
struct TileWalk {
  const uint8_t* src;
  // src_row is the step between the 16 rows a kernel reads. src_across and src_down step from one
  // tile to the next across and down the destination. They are signed because the turns mirror one
  // axis.
  ptrdiff_t src_row, src_across, src_down;
  uint8_t* dst;
  ptrdiff_t dst_row, dst_across, dst_down;
  // across and down count only whole tiles of the destination rectangle.
  int across, down;  // whole tiles
};

inline const Pixel* pixels_at(const uint8_t* p) {
  return reinterpret_cast<const Pixel*>(p);
}
inline Pixel* pixels_at(uint8_t* p) {
  return reinterpret_cast<Pixel*>(p);
}

template <class Kernel>
inline void walk_tiles(const TileWalk& w, Kernel kernel) {
  // Visits the tiles in 2 x 2 blocks, one tile column at a time within a block. With an odd count,
  // the min limits the last block to one column or row.
  for (int ty = 0; ty < w.down; ty += 2)
    for (int tx = 0; tx < w.across; tx += 2)
      for (int c = tx; c < std::min(tx + 2, w.across); ++c)
        for (int r = ty; r < std::min(ty + 2, w.down); ++r)
          kernel(w.src + r * w.src_down + c * w.src_across, w.src_row,
                 w.dst + r * w.dst_down + c * w.dst_across, w.dst_row);
}

void transpose_tile_portable(const uint8_t* src, ptrdiff_t src_row, uint8_t* dst, ptrdiff_t dst_row) {
  // Destination row i, column j takes source row j, column i.
  for (int i = 0; i < kTile; ++i) {
    Pixel* out = pixels_at(dst + i * dst_row);
    for (int j = 0; j < kTile; ++j) out[j] = pixels_at(src + j * src_row)[i];
  }
}

void reverse_span_portable(const Pixel* in, Pixel* out, int n) {
  // Worked example for n = 3: out[0] = in[2], out[1] = in[1], out[2] = in[0].
  for (int i = 0; i < n; ++i) out[i] = in[n - 1 - i];
}

#if defined(__SSE2__)
// An 8 x 8 transpose of 16-bit pixels: t[k][j] = a[j][k].
inline void transpose8(const __m128i a[8], __m128i t[8]) {
  // Three rounds of unpacks interleave pairs of 16-bit, then 32-bit, then 64-bit elements, which
  // together produce the transpose.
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

inline __m128i load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(uint8_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The tile as four 8 x 8 blocks; block (r, c) of the source lands at (c, r).
void transpose_tile_sse2(const uint8_t* src, ptrdiff_t src_row, uint8_t* dst, ptrdiff_t dst_row) {
  __m128i a[8], t[8];
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      // A source offset of c * 16 bytes is 8 pixels across, so block (r, c) is read from rows r *
      // 8 and on at column c * 8.
      for (int j = 0; j < 8; ++j) a[j] = load16(src + (r * 8 + j) * src_row + c * 16);
      transpose8(a, t);
      // The block is stored at destination rows c * 8 and on, 16 bytes (8 pixels) across for each
      // r, so it lands in the mirrored position.
      for (int i = 0; i < 8; ++i) store16(dst + (c * 8 + i) * dst_row + r * 16, t[i]);
    }
}

inline __m128i reversed8(__m128i v) {
  // reverse_span_sse2 uses this as the order of eight 16-bit pixels reversed.
  v = _mm_shufflelo_epi16(v, 0x1B);
  v = _mm_shufflehi_epi16(v, 0x1B);
  return _mm_shuffle_epi32(v, 0x4E);
}

void reverse_span_sse2(const Pixel* in, Pixel* out, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    // Each step loads the eight pixels that end at n - i. With n = 20: in[12..19] reversed goes to
    // out[0..7], in[4..11] to out[8..15], and the tail copies in[3..0] one by one.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + n - 8 - i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), reversed8(v));
  }
  for (; i < n; ++i) out[i] = in[n - 1 - i];
}
#endif

#if LV_HAVE_AVX2_PATH
// Eight rows of two 8-pixel halves each (the lanes) transposed lane by lane.
LV_TARGET_AVX2 inline void transpose8x2(const __m256i a[8], __m256i t[8]) {
  // AVX2 unpacks stay within each 128-bit lane, so the same steps as transpose8 give two
  // independent 8 x 8 transposes.
  const __m256i b0 = _mm256_unpacklo_epi16(a[0], a[1]), b1 = _mm256_unpackhi_epi16(a[0], a[1]);
  const __m256i b2 = _mm256_unpacklo_epi16(a[2], a[3]), b3 = _mm256_unpackhi_epi16(a[2], a[3]);
  const __m256i b4 = _mm256_unpacklo_epi16(a[4], a[5]), b5 = _mm256_unpackhi_epi16(a[4], a[5]);
  const __m256i b6 = _mm256_unpacklo_epi16(a[6], a[7]), b7 = _mm256_unpackhi_epi16(a[6], a[7]);
  const __m256i c0 = _mm256_unpacklo_epi32(b0, b2), c1 = _mm256_unpackhi_epi32(b0, b2);
  const __m256i c2 = _mm256_unpacklo_epi32(b1, b3), c3 = _mm256_unpackhi_epi32(b1, b3);
  const __m256i c4 = _mm256_unpacklo_epi32(b4, b6), c5 = _mm256_unpackhi_epi32(b4, b6);
  const __m256i c6 = _mm256_unpacklo_epi32(b5, b7), c7 = _mm256_unpackhi_epi32(b5, b7);
  t[0] = _mm256_unpacklo_epi64(c0, c4);
  t[1] = _mm256_unpackhi_epi64(c0, c4);
  t[2] = _mm256_unpacklo_epi64(c1, c5);
  t[3] = _mm256_unpackhi_epi64(c1, c5);
  t[4] = _mm256_unpacklo_epi64(c2, c6);
  t[5] = _mm256_unpackhi_epi64(c2, c6);
  t[6] = _mm256_unpacklo_epi64(c3, c7);
  t[7] = _mm256_unpackhi_epi64(c3, c7);
}

// Two 16-byte loads as the low and high lane.
LV_TARGET_AVX2 inline __m256i load_lanes(const uint8_t* low, const uint8_t* high) {
  // The first pointer fills the low 128 bits and the second the high 128 bits.
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Source rows j and j + 8 share a register, so the lane-wise transposes give
// whole destination rows: columns 0-7 make destination rows 0-7, columns
// 8-15 rows 8-15.
LV_TARGET_AVX2 inline void transpose_tile_avx2(const uint8_t* src, ptrdiff_t src_row, uint8_t* dst,
                                               ptrdiff_t dst_row) {
  __m256i a[8], t[8];
#pragma GCC unroll 2
  // c picks source columns 0-7 or 8-15, which become destination rows 0-7 or 8-15.
  for (int c = 0; c < 2; ++c) {
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j)
      a[j] = load_lanes(src + j * src_row + c * 16, src + (j + 8) * src_row + c * 16);
    transpose8x2(a, t);
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + (c * 8 + i) * dst_row), t[i]);
  }
}

// The same tile order as walk_tiles. The loop is itself compiled for AVX2, so the kernel is called
// from code built for the same target.
LV_TARGET_AVX2 void walk_tiles_avx2(const TileWalk& w) {
  for (int ty = 0; ty < w.down; ty += 2)
    for (int tx = 0; tx < w.across; tx += 2)
      for (int c = tx; c < std::min(tx + 2, w.across); ++c)
        for (int r = ty; r < std::min(ty + 2, w.down); ++r)
          transpose_tile_avx2(w.src + r * w.src_down + c * w.src_across, w.src_row,
                              w.dst + r * w.dst_down + c * w.dst_across, w.dst_row);
}

// GCC 12 takes the unused pass-through operand inside these intrinsics for
// an uninitialised value.
#pragma GCC diagnostic push
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// As above with four lanes: source rows j and j + 8, each in two halves,
// share a register, so that one round of lane-wise transposes gives the
// whole tile; each result holds destination rows i and i + 8.
LV_TARGET_AVX512 inline void transpose8x4(const __m512i a[8], __m512i t[8]) {
  const __m512i b0 = _mm512_unpacklo_epi16(a[0], a[1]), b1 = _mm512_unpackhi_epi16(a[0], a[1]);
  const __m512i b2 = _mm512_unpacklo_epi16(a[2], a[3]), b3 = _mm512_unpackhi_epi16(a[2], a[3]);
  const __m512i b4 = _mm512_unpacklo_epi16(a[4], a[5]), b5 = _mm512_unpackhi_epi16(a[4], a[5]);
  const __m512i b6 = _mm512_unpacklo_epi16(a[6], a[7]), b7 = _mm512_unpackhi_epi16(a[6], a[7]);
  const __m512i c0 = _mm512_unpacklo_epi32(b0, b2), c1 = _mm512_unpackhi_epi32(b0, b2);
  const __m512i c2 = _mm512_unpacklo_epi32(b1, b3), c3 = _mm512_unpackhi_epi32(b1, b3);
  const __m512i c4 = _mm512_unpacklo_epi32(b4, b6), c5 = _mm512_unpackhi_epi32(b4, b6);
  const __m512i c6 = _mm512_unpacklo_epi32(b5, b7), c7 = _mm512_unpackhi_epi32(b5, b7);
  t[0] = _mm512_unpacklo_epi64(c0, c4);
  t[1] = _mm512_unpackhi_epi64(c0, c4);
  t[2] = _mm512_unpacklo_epi64(c1, c5);
  t[3] = _mm512_unpackhi_epi64(c1, c5);
  t[4] = _mm512_unpacklo_epi64(c2, c6);
  t[5] = _mm512_unpackhi_epi64(c2, c6);
  t[6] = _mm512_unpacklo_epi64(c3, c7);
  t[7] = _mm512_unpackhi_epi64(c3, c7);
}

LV_TARGET_AVX512 inline __m128i load_quarter(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

LV_TARGET_AVX512 inline void transpose_tile_avx512(const uint8_t* src, ptrdiff_t src_row, uint8_t* dst,
                                                   ptrdiff_t dst_row) {
  __m512i a[8], t[8];
#pragma GCC unroll 8
  for (int j = 0; j < 8; ++j) {
    const uint8_t* top = src + j * src_row;
    const uint8_t* bottom = src + (j + 8) * src_row;
    // Lanes 0 and 1 take columns 0-7 of rows j and j + 8; lanes 2 and 3 take columns 8-15 of the
    // same rows.
    __m512i v = _mm512_castsi128_si512(load_quarter(top));
    v = _mm512_inserti32x4(v, load_quarter(bottom), 1);
    v = _mm512_inserti32x4(v, load_quarter(top + 16), 2);
    a[j] = _mm512_inserti32x4(v, load_quarter(bottom + 16), 3);
  }
  transpose8x4(a, t);
#pragma GCC unroll 8
  for (int i = 0; i < 8; ++i) {
    // After the lane-wise transpose, lanes 0 and 1 of t[i] form destination row i and lanes 2 and
    // 3 form row i + 8. The low 256 bits are stored as row i and the high 256 bits as row i + 8.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i * dst_row), _mm512_castsi512_si256(t[i]));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + (i + 8) * dst_row),
                        _mm512_extracti64x4_epi64(t[i], 1));
  }
}
#pragma GCC diagnostic pop

// The same tile order as walk_tiles, compiled for the AVX-512 target like its kernel.
LV_TARGET_AVX512 void walk_tiles_avx512(const TileWalk& w) {
  for (int ty = 0; ty < w.down; ty += 2)
    for (int tx = 0; tx < w.across; tx += 2)
      for (int c = tx; c < std::min(tx + 2, w.across); ++c)
        for (int r = ty; r < std::min(ty + 2, w.down); ++r)
          transpose_tile_avx512(w.src + r * w.src_down + c * w.src_across, w.src_row,
                                w.dst + r * w.dst_down + c * w.dst_across, w.dst_row);
}

// Sixteen pixels reversed: the loads swap the halves, one shuffle turns the
// pixels within each half.
LV_TARGET_AVX2 void reverse_span_avx2(const Pixel* in, Pixel* out, int n) {
  // The byte shuffle stays within each 128-bit lane.
  const __m256i turn = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13,
                                        10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
  const auto* bytes = reinterpret_cast<const uint8_t*>(in);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    // The low lane takes the eight pixels ending at n - i and the high lane the eight before them.
    // With n = 16: in[8..15] reversed goes to out[0..7] and in[0..7] reversed to out[8..15]. Any
    // remainder under 16 is copied one pixel at a time.
    const __m256i v = load_lanes(bytes + (n - 8 - i) * 2, bytes + (n - 16 - i) * 2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_shuffle_epi8(v, turn));
  }
  for (; i < n; ++i) out[i] = in[n - 1 - i];
}
#endif

void walk(const TileWalk& w, SimdLevel level) {
  // A level whose path is not compiled in this build falls to the portable kernel. copy_turned has
  // already lowered levels the processor lacks.
  switch (level) {
#if LV_HAVE_AVX2_PATH
    case SimdLevel::avx512:
      walk_tiles_avx512(w);
      return;
    case SimdLevel::avx2:
      walk_tiles_avx2(w);
      return;
#endif
#if defined(__SSE2__)
    case SimdLevel::sse2:
      walk_tiles(w, transpose_tile_sse2);
      return;
#endif
    default:
      walk_tiles(w, transpose_tile_portable);
      return;
  }
}

void reverse_span(const Pixel* in, Pixel* out, int n, SimdLevel level) {
  switch (level) {
#if LV_HAVE_AVX2_PATH
    // The AVX-512 level shares the AVX2 reversal, which is why simd_supported also requires AVX2
    // for that level.
    case SimdLevel::avx512:
    case SimdLevel::avx2:
      reverse_span_avx2(in, out, n);
      return;
#endif
#if defined(__SSE2__)
    case SimdLevel::sse2:
      reverse_span_sse2(in, out, n);
      return;
#endif
    default:
      reverse_span_portable(in, out, n);
      return;
  }
}

// No turn and the half turn: each native row of the rectangle is one span.
void copy_rows(const Bitmap& from, const Rect& n, int turns, Bitmap& to, SimdLevel level) {
  // n is in destination coordinates, while w and h are the program bitmap's size.
  const int w = from.width(), h = from.height();
  const size_t bytes = static_cast<size_t>(n.width) * sizeof(Pixel);
  // One memcpy is enough when the rectangle spans whole rows with no padding and both bitmaps have
  // the same pitch.
  if (turns == 0 && n.x == 0 && from.pitch() == to.pitch() && bytes == static_cast<size_t>(to.pitch())) {
    std::memcpy(to.row(n.y), from.row(n.y), bytes * static_cast<size_t>(n.height));
    return;
  }
  for (int y = n.y; y < n.y + n.height; ++y) {
    if (turns == 0)
      std::memcpy(to.row(y) + n.x, from.row(y) + n.x, bytes);
    else
      reverse_span(from.row(h - 1 - y) + (w - n.x - n.width), to.row(y) + n.x, n.width, level);
  }
}

// The quarter and three-quarter turns: whole tiles in vector registers, the
// cut ones at the right and bottom edge pixel by pixel.
void copy_tiles(const Bitmap& from, const Rect& n, int turns, Bitmap& to, SimdLevel level) {
  // Kernel destination row i takes column i of 16 source rows. With one turn, native pixel (X, Y)
  // comes from program pixel (w - 1 - Y, X). The source rows are therefore program rows from n.x
  // on, the columns start at w - 16 - n.y, and destination rows run upward from n.y + 15.
  const int w = from.width(), h = from.height();
  const ptrdiff_t pp = from.pitch(), np = to.pitch();
  TileWalk walk_of{};
  walk_of.across = n.width / kTile;
  walk_of.down = n.height / kTile;
  walk_of.dst_across = kTile * static_cast<ptrdiff_t>(sizeof(Pixel));
  walk_of.dst_down = kTile * np;
  if (turns == 1) {
    // Example with w = 240 and n = {32, 16, ...}: reading starts at program row 32, column 208,
    // and writing starts at native row 31. Each tile across moves 16 program rows down, and each
    // tile down moves 16 program columns left.
    walk_of.src = reinterpret_cast<const uint8_t*>(from.row(n.x) + (w - kTile - n.y));
    walk_of.src_row = pp;
    walk_of.src_across = kTile * pp;
    walk_of.src_down = -kTile * static_cast<ptrdiff_t>(sizeof(Pixel));
    walk_of.dst = reinterpret_cast<uint8_t*>(to.row(n.y + kTile - 1) + n.x);
    walk_of.dst_row = -np;
  } else {
    // With three turns, native pixel (X, Y) comes from program pixel (Y, h - 1 - X). The source
    // rows therefore run upward from program row h - 1 - n.x, starting at column n.y, and
    // destination rows run downward from n.y.
    walk_of.src = reinterpret_cast<const uint8_t*>(from.row(h - 1 - n.x) + n.y);
    walk_of.src_row = -pp;
    walk_of.src_across = -kTile * pp;
    walk_of.src_down = kTile * static_cast<ptrdiff_t>(sizeof(Pixel));
    walk_of.dst = reinterpret_cast<uint8_t*>(to.row(n.y) + n.x);
    walk_of.dst_row = np;
  }
  if (walk_of.across > 0 && walk_of.down > 0) walk(walk_of, level);
  const int whole_w = walk_of.across * kTile, whole_h = walk_of.down * kTile;
  // The right strip covers only the rows of whole tiles, and the bottom strip the full width. For
  // example, n.width = 40 and n.height = 20 give a right strip 8 x 16 and a bottom strip 40 x 4.
  copy_pixels(from, {n.x + whole_w, n.y, n.width - whole_w, whole_h}, turns, to);
  copy_pixels(from, {n.x, n.y + whole_h, n.width, n.height - whole_h}, turns, to);
}

}  // namespace

int quarter_turns(int native_orientation, int wanted_orientation) {
  // C++ % keeps the sign of the dividend, hence the + 4. Native 1 and wanted 0 give ((-1 % 4) + 4)
  // % 4 = 3.
  return ((wanted_orientation - native_orientation) % 4 + 4) % 4;
}

// width and height are the sides of the unturned space that r lies in; odd turns swap the
// rectangle's sides.
Rect turned_rect(const Rect& r, int turns, int width, int height) {
  switch (turns) {
    case 1:
      // Example with width 240: r = {10, 20, 30, 40} becomes {20, 200, 40, 30}.
      return {r.y, width - (r.x + r.width), r.height, r.width};
    case 2:
      return {width - (r.x + r.width), height - (r.y + r.height), r.width, r.height};
    case 3:
      return {height - (r.y + r.height), r.x, r.height, r.width};
    default:
      return r;
  }
}

void copy_turned(const Bitmap& from, const Rect& rect, int turns, Bitmap& to) {
  // Uses the best level this processor runs.
  copy_turned(from, rect, turns, to, simd_level());
}

void copy_turned(const Bitmap& from, const Rect& rect, int turns, Bitmap& to, SimdLevel level) {
  const int w = from.width();
  const int h = from.height();
  // Clamped to the program's picture, then checked against the native one.
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, w), y1 = std::min(rect.y + rect.height, h);
  // The call does nothing when the clamped area is empty or turns is outside 0-3.
  if (x1 <= x0 || y1 <= y0 || turns < 0 || turns > 3) return;
  const bool odd = turns % 2 == 1;
  // The call also does nothing when the destination is not the program bitmap's size turned.
  if (to.width() != (odd ? h : w) || to.height() != (odd ? w : h)) return;
  if (!simd_supported(level)) level = SimdLevel::portable;
  const Rect native = turned_rect({x0, y0, x1 - x0, y1 - y0}, turns, w, h);
  if (odd)
    copy_tiles(from, native, turns, to, level);
  else
    copy_rows(from, native, turns, to, level);
}

}  // namespace lv
