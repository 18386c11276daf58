// The driver every device has: a 16-bit GDI bitmap of the screen's size,
// copied into the window through its device context at present.
#pragma once

#include <memory>
#include <optional>

#include "gfx/drivers/video_driver.h"
#include "platform/screen/screen.h"

namespace lv {

class GDIDriver final : public VideoDriver {
 public:
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  Bitmap* lock() override { return bitmap_.get(); }
  void unlock_and_present(int flags) override;

 private:
  void copy_to_window(const Rect& rect);

  std::unique_ptr<GdiBitmap> bitmap_;
  std::optional<platform::DeviceContext> window_dc_;
};

}  // namespace lv
