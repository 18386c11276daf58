// The one seam between the program's rectangles (position and size) and the
// window system's (left, top, right, bottom).
#pragma once

#include "gfx/geometry.h"
#include "platform/window/window.h"

namespace lv {

inline Rect from_platform_rect(const platform::Rect& r) {
  return {r.left, r.top, r.width(), r.height()};
}

inline platform::Rect to_platform_rect(const Rect& r) {
  return {r.x, r.y, static_cast<int>(r.right()), static_cast<int>(r.bottom())};
}

}  // namespace lv
