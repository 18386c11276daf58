// The display driver's raw-framebuffer escape: the framebuffer's address
// and strides, drawn into directly.
#pragma once

#include "gfx/drivers/framebuffer_driver.h"

namespace lv {

class DriverVGA final : public FramebufferDriver {
 public:
  // Fills the framebuffer fields of `info`; `gdi_pixels` is the GDI
  // resolution's width x height the framebuffer must match.
  static bool detect(VideoInfo& info, long gdi_pixels, int model);
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  void unlock_and_present(int flags) override;
};

}  // namespace lv
