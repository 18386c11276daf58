// For framebuffers that are slow to write: the program draws into one of
// two memory buffers, and present writes only the 32-bit words that differ
// from the previous frame, compared in 64-byte blocks.
#pragma once

#include <memory>

#include "gfx/drivers/aligned_buffer.h"
#include "gfx/drivers/video_driver.h"

namespace lv {

class SlowFB final : public VideoDriver {
 public:
  explicit SlowFB(std::unique_ptr<VideoDriver> slow) : slow_(std::move(slow)) {}
  void resume() override { slow_->resume(); }
  void suspend() override { slow_->suspend(); }
  void repaint() override { slow_->repaint(); }
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  Bitmap* lock() override;
  void unlock_and_present(int flags) override;
  void set_update_rect(const Rect& rect) override;
  void wait() override { slow_->wait(); }

  bool buffered() const { return drawn_ != nullptr; }
  size_t words_written() const { return words_written_; }

 private:
  uint32_t* words(int buffer) { return reinterpret_cast<uint32_t*>(buffers_[buffer].data()); }

  std::unique_ptr<VideoDriver> slow_;
  AlignedBuffer buffers_[2];
  std::unique_ptr<Bitmap> views_[2];
  Bitmap* drawn_ = nullptr;  // the buffer the program draws into
  int current_ = 0;
  bool keep_ = false;       // buffer kind kept: the drawn buffer stays the same
  bool everything_ = true;  // the next present copies the whole buffer
  size_t words_written_ = 0;
};

}  // namespace lv
