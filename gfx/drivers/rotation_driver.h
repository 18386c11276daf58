// Software rotation for an orientation the screen does not have: the program
// draws into a memory bitmap of the turned size, and present copies the
// changed part into the native driver's bitmap turned, in 16 x 16 tiles.
#pragma once

#include <memory>

#include "gfx/drivers/video_driver.h"

namespace lv {

// Quarter turns from the native orientation to the one the program sees:
// (wanted - native) mod 4. Native pixel (x, y) shows program pixel
//   1: (W - 1 - y, x)    2: (W - 1 - x, H - 1 - y)    3: (y, H - 1 - x)
// for the program's width W and height H; the window's pointer positions
// are turned the same way.
int quarter_turns(int native_orientation, int wanted_orientation);

// The program's rectangle in native coordinates for `turns`, on a program
// picture of width x height.
Rect turned_rect(const Rect& rect, int turns, int width, int height);

// Copies `rect` (program coordinates) of `from` into `to` (native) turned.
void copy_turned(const Bitmap& from, const Rect& rect, int turns, Bitmap& to);

class RotationDriver final : public VideoDriver {
 public:
  explicit RotationDriver(std::unique_ptr<VideoDriver> native) : native_(std::move(native)) {}
  void resume() override { native_->resume(); }
  void suspend() override { native_->suspend(); }
  void repaint() override { native_->repaint(); }
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  Bitmap* lock() override { return bitmap_.get(); }
  void unlock_and_present(int flags) override;
  void set_update_rect(const Rect& rect) override;
  void wait() override { native_->wait(); }

 private:
  std::unique_ptr<VideoDriver> native_;
  std::unique_ptr<MemoryBitmap> bitmap_;
  int turns_ = 0;
  Rect native_update_;
};

}  // namespace lv
