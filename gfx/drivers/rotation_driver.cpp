/*
 * Presents a program bitmap of the turned size through a native driver whose screen has another
 * orientation. initialize works out the quarter turns, allocates the program bitmap and starts
 * with the whole picture as the update area. set_update_rect turns each update rectangle into
 * native coordinates, widens it to 16-pixel tiles and passes that to the native driver.
 * unlock_and_present turns the stored native rectangle back into program coordinates and has
 * copy_turned write it, turned, into the locked native bitmap.
 */
#include "gfx/drivers/rotation_driver.h"

#include <algorithm>

namespace lv {
namespace {

constexpr int kTile = 16;

}  // namespace

bool RotationDriver::initialize(platform::WindowHandle, const DisplayParameters& requested,
                                const VideoInfo&) {
  // An odd number of turns swaps the sides, so a 320 x 240 native screen turned once gives a 240 x
  // 320 program bitmap.
  turns_ = quarter_turns(native_->orientation(), requested.orientation);
  const bool odd = turns_ % 2 == 1;
  const int width = odd ? native_->height() : native_->width();
  const int height = odd ? native_->width() : native_->height();
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) return false;
  const int pitch = Bitmap::pitch_for(width);
  pixels_ = AlignedBuffer(static_cast<size_t>(pitch) * static_cast<size_t>(height));
  if (!pixels_.data()) return false;
  bitmap_ = std::make_unique<Bitmap>(width, height, pitch, pixels_.data());
  describe(width, height, pitch, requested.orientation, BufferKind::kept);
  // The first update area is the whole bitmap, so the first present copies all of it.
  set_update_rect({0, 0, width, height});
  return true;
}

void RotationDriver::set_update_rect(const Rect& rect) {
  VideoDriver::set_update_rect(rect);
  // Widened outward to whole tiles, within the native screen.
  const Rect n = turned_rect(rect, turns_, width(), height());
  // Starts round down and ends round up to multiples of 16, then clamp to the native screen. For
  // example, n.x = 20 and n.width = 10 give x0 = 16 and x1 = 32. Negative starts divide toward
  // zero and clamp to 0.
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
