// The graphics chip library ("CoreLinkLib.dll"): the program draws into a
// surface in the chip's memory that an overlay of the screen's size shows.
#pragma once

#include <memory>

#include "gfx/drivers/framebuffer_driver.h"
#include "platform/display/display_hardware.h"
#include "platform/library.h"

namespace lv {

class Imageon100 final : public FramebufferDriver {
 public:
  static bool detect(int model);
  Imageon100();
  ~Imageon100() override;
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  Bitmap* lock() override;
  void unlock_and_present(int flags) override;

  struct Chip;

 private:
  std::unique_ptr<Chip> chip_;
  int surface_ = 0;
  int overlay_ = 0;
  bool transfer_ = false;
};

}  // namespace lv
