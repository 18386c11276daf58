// Row operators: how source pixels are combined with destination pixels, one
// row at a time. Every blit calls its operator once per row through one
// indirect call; the per-pixel work is inline integer arithmetic.
//
// Operators without state (copy, key, the translucency levels, the
// brightness steps) are shared constants that live as long as the program:
// hold them by reference or pointer, never copy or free them. Only operators
// with state (a fill colour, a mask picture) are objects of their own.
#pragma once

#include <cstdint>

#include "gfx/pixel.h"

namespace lv {

// Combines a source row into a destination row. `src` always points at the
// first pixel of the source row (column 0), except for `straight`, which gets
// it at the first source column used.
class RowOp {
 public:
  virtual ~RowOp() = default;
  // Destination pixel i takes source pixel i. `src_x`, `src_y` are the
  // column and row numbers of src[0] in the source bitmap.
  virtual void straight(Pixel* dst, int count, const Pixel* src, int src_x, int src_y) const = 0;
  // Destination pixel i takes source pixel fx >> 10, then fx += step
  // (10-bit fixed point).
  virtual void stretched(Pixel* dst, int count, const Pixel* src, int fx, int step) const = 0;
  // Destination pixel i takes source pixel (start + i) >> shift.
  virtual void magnified(Pixel* dst, int count, const Pixel* src, int start, int shift) const = 0;
  // Destination pixel i takes source pixel start >> shift; then start becomes
  // wrap_start when start + 1 == wrap_end, else start + 1.
  virtual void magnified_wrapped(Pixel* dst, int count, const Pixel* src, int start, int shift,
                                 int wrap_start, int wrap_end) const = 0;
  // True when each destination pixel depends only on its own source and
  // destination pixels, not on where the source row lies: such an operator
  // may be run over a composed copy of the source pixels.
  virtual bool per_pixel() const { return false; }
};

// Passes every row on to another operator: the base of operators that
// change how some rows are drawn and leave the rest to the operator they wrap.
class ForwardingRowOp : public RowOp {
 public:
  explicit ForwardingRowOp(const RowOp& target) : target_(target) {}
  void straight(Pixel* dst, int count, const Pixel* src, int src_x, int src_y) const override {
    target_.straight(dst, count, src, src_x, src_y);
  }
  void stretched(Pixel* dst, int count, const Pixel* src, int fx, int step) const override {
    target_.stretched(dst, count, src, fx, step);
  }
  void magnified(Pixel* dst, int count, const Pixel* src, int start, int shift) const override {
    target_.magnified(dst, count, src, start, shift);
  }
  void magnified_wrapped(Pixel* dst, int count, const Pixel* src, int start, int shift, int wrap_start,
                         int wrap_end) const override {
    target_.magnified_wrapped(dst, count, src, start, shift, wrap_start, wrap_end);
  }
  bool per_pixel() const override { return target_.per_pixel(); }

 protected:
  const RowOp& target() const { return target_; }

 private:
  const RowOp& target_;
};

// Changes a destination row in place (fills, brightness).
class InPlaceOp {
 public:
  virtual ~InPlaceOp() = default;
  virtual void row(Pixel* dst, int count) const = 0;
};

// Writes one colour, two pixels per 32-bit store.
class FillOp final : public InPlaceOp {
 public:
  explicit FillOp(Pixel colour);
  void row(Pixel* dst, int count) const override;

 private:
  Pixel colour_;
  uint32_t doubled_;
};

// d = s.
const RowOp& copy_op();
// d = s unless s is the key colour.
const RowOp& key_op();
// By level / 64 (negative as 0, above 255 as 4):
//   0: as key_op;
//   1: key skipped; opaque s; else s + quarter(d);
//   2: key skipped; opaque s; else s + half(d);
//   3: key skipped; opaque s; else s + quarter(d) + half(d);
//   4: opaque s, else d (translucent pixels and the key are dropped).
// Sums are taken channel by channel and stop at each channel's top, so a
// bright background never carries into the next channel.
const RowOp& translucency_op(int level);
// Scales every channel by k / 16 with k = (level + 8) / 16 clamped to 0..16;
// level 128 halves the brightness, 256 leaves pixels untouched.
const InPlaceOp& brightness_op(int level);

}  // namespace lv
