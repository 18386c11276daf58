// The display driver's game-information escape: a framebuffer drawn into
// directly, or with the DMA library ("gxdma.dll") a memory buffer whose
// update rectangle the library copies into video memory at present.
#pragma once

#include <memory>

#include "gfx/drivers/framebuffer_driver.h"
#include "platform/display/display_hardware.h"
#include "platform/library.h"

namespace lv {

class DriverDirect final : public FramebufferDriver {
 public:
  static bool detect(VideoInfo& info, int model);
  // Loads the DMA library unless the model must not use it.
  DriverDirect();
  bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                  const VideoInfo& info) override;
  Bitmap* lock() override;
  void unlock_and_present(int flags) override;
  void set_update_rect(const Rect& rect) override;
  const Rect& dma_rect() const { return dma_rect_; }

 private:
  std::unique_ptr<platform::Library> dma_;
  platform::display::DmaCopy to_video_ = nullptr;
  platform::display::DmaReady ready_ = nullptr;
  Rect dma_rect_;
};

// Whether the DMA library would be used on this model.
bool dma_library_usable(int model);

}  // namespace lv
