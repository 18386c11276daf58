// Software rotation for an orientation the screen does not have: the program
// draws into a memory bitmap of the turned size, and present copies the
// changed part into the native driver's bitmap turned, in 16 x 16 tiles.
#pragma once

#include <memory>

#include "gfx/drivers/aligned_buffer.h"
#include "gfx/drivers/tile_turn.h"
#include "gfx/drivers/video_driver.h"

namespace lv {

// The window's pointer positions are turned the same way as the picture
// (see copy_turned).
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
  AlignedBuffer pixels_;
  std::unique_ptr<Bitmap> bitmap_;  // over pixels_
  int turns_ = 0;
  Rect native_update_;
};

}  // namespace lv
