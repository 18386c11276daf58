// The LCD controllers of the StrongARM and XScale processors: their
// registers give the panel's size, depth and framebuffer, drawn into
// directly.
#pragma once

#include "gfx/drivers/framebuffer_driver.h"

namespace lv {

class StrongARM final : public FramebufferDriver {
 public:
  static bool detect(VideoInfo& info);
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  void unlock_and_present(int flags) override;
};

class XScale final : public FramebufferDriver {
 public:
  static bool detect(VideoInfo& info);
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  void unlock_and_present(int flags) override;
};

}  // namespace lv
