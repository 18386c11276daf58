// The picture turns of the RotationDriver: a rectangle of the program's
// picture copied into the native framebuffer turned by quarter turns, in
// 16 x 16 tiles. Quarter and three-quarter turns transpose whole tiles in
// vector registers; no turn and a half turn copy tile rows as straight or
// reversed spans.
#pragma once

#include "gfx/bitmap.h"
#include "gfx/drivers/simd_level.h"
#include "gfx/geometry.h"

namespace lv {

// Quarter turns from the native orientation to the one the program sees:
// (wanted - native) mod 4.
int quarter_turns(int native_orientation, int wanted_orientation);

// The program's rectangle in native coordinates for `turns`, on a program
// picture of width x height.
Rect turned_rect(const Rect& rect, int turns, int width, int height);

// Copies `rect` (program coordinates) of `from` into `to` (native) turned by
// `turns` quarter turns; native pixel (x, y) takes program pixel
//   1: (W - 1 - y, x)    2: (W - 1 - x, H - 1 - y)    3: (y, H - 1 - x)
// for the program's width W and height H. Does nothing when `to` does not
// have the turned size of `from`.
void copy_turned(const Bitmap& from, const Rect& rect, int turns, Bitmap& to);
// The same with the vector instructions of `level` (which the processor
// must support); every level gives the same pixels.
void copy_turned(const Bitmap& from, const Rect& rect, int turns, Bitmap& to, SimdLevel level);

}  // namespace lv
