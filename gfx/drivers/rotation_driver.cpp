#include "gfx/drivers/rotation_driver.h"

#include <algorithm>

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

// Native pixel (x, y) takes program pixel source_of(x, y).
template <class SourceOf>
void copy_tiles(const Bitmap& from, const Rect& native, Bitmap& to, SourceOf source_of) {
  const int right = native.x + native.width;
  const int bottom = native.y + native.height;
  for (int ty = native.y; ty < bottom; ty += kTile)
    for (int tx = native.x; tx < right; tx += kTile)
      for (int y = ty; y < std::min(ty + kTile, bottom); ++y) {
        Pixel* out = to.row(y);
        for (int x = tx; x < std::min(tx + kTile, right); ++x) {
          const Point p = source_of(x, y);
          out[x] = from.row(p.y)[p.x];
        }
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
  switch (turns) {
    case 1:
      copy_tiles(from, native, to, [w](int x, int y) { return Point{w - 1 - y, x}; });
      break;
    case 2:
      copy_tiles(from, native, to, [w, h](int x, int y) { return Point{w - 1 - x, h - 1 - y}; });
      break;
    case 3:
      copy_tiles(from, native, to, [h](int x, int y) { return Point{y, h - 1 - x}; });
      break;
    default:
      copy_tiles(from, native, to, [](int x, int y) { return Point{x, y}; });
      break;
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
