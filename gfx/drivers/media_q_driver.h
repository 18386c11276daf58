// A framebuffer in slow video memory, found by how long clearing it takes;
// always wrapped by SlowFB, which writes it only where the frame changed.
#pragma once

#include "gfx/drivers/framebuffer_driver.h"

namespace lv {

class MediaQ final : public FramebufferDriver {
 public:
  // Needs the framebuffer address and layout an earlier driver found.
  static bool detect(const VideoInfo& info);
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  void unlock_and_present(int flags) override;
  void write_words(uint32_t* at, const uint32_t* from, size_t count) override;
};

}  // namespace lv
