// The game display library ("gx.dll"): a framebuffer (or a memory buffer
// the library copies itself) handed out between begin and end of a draw.
#pragma once

#include <memory>

#include "gfx/drivers/framebuffer_driver.h"
#include "platform/display/display_hardware.h"

namespace lv {

class GAPI final : public FramebufferDriver {
 public:
  static bool detect(VideoInfo& info, platform::WindowHandle window, long gdi_pixels, int model);
  GAPI();
  ~GAPI() override;
  void resume() override;
  void suspend() override;
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  Bitmap* lock() override;
  void unlock_and_present(int flags) override;
  void set_update_rect(const Rect& rect) override;

 private:
  struct Library;
  std::unique_ptr<Library> gx_;
  ptrdiff_t to_native_ = 0;
  void* found_ = nullptr;  // the address detection found
  bool use_found_ = false;
};

}  // namespace lv
