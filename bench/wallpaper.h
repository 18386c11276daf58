// A screen-sized picture with some structure in every row, as a skin's
// wallpaper has, for benchmarks that draw whole frames.
#pragma once

#include <memory>

#include "gfx/bitmap.h"
#include "gfx/picture.h"

namespace lv::bench {

inline PictureView wallpaper(Size size) {
  auto bitmap = MemoryBitmap::create(size);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      bitmap->set(x, y, static_cast<Pixel>(((x / 8 + y / 8) & 31) | ((y & 63) << 5) | kOpaqueBit));
  return PictureView::of(std::make_shared<Picture>(std::move(bitmap), u"wallpaper"));
}

}  // namespace lv::bench
