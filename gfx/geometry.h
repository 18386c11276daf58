// Points, sizes and rectangles in pixels: the program's one rectangle type.
// The platform's windows use left/top/right/bottom rectangles; they are
// converted at the frame's seam with the window system (gfx/platform_rect.h).
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lv {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle given by its top-left corner and its size. The right and
// bottom edges are exclusive and computed in 64 bits, so a rectangle reaching
// past the int range clips correctly instead of wrapping around.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  Point position() const { return {x, y}; }
  Size size() const { return {width, height}; }
  int64_t right() const { return static_cast<int64_t>(x) + width; }
  int64_t bottom() const { return static_cast<int64_t>(y) + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  bool contains(Point p) const { return !empty() && p.x >= x && p.y >= y && p.x < right() && p.y < bottom(); }
  Rect translated(Point by) const { return {x + by.x, y + by.y, width, height}; }
  // The common part; an empty intersection is 0 x 0 at the larger corner.
  Rect intersected(const Rect& other) const {
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int64_t w = std::min(right(), other.right()) - left;
    const int64_t h = std::min(bottom(), other.bottom()) - top;
    if (w <= 0 || h <= 0) return {left, top, 0, 0};
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    return {left, top, static_cast<int>(std::min(w, kMax)), static_cast<int>(std::min(h, kMax))};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect make_rect(Point position, Size size) {
  return {position.x, position.y, size.width, size.height};
}

}  // namespace lv
