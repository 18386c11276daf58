/*
 * Sets up the driver that draws into the framebuffer reported by the display's game-information
 * escape. detect fills VideoInfo from that record, swapping width and height when the record is
 * flagged landscape. The constructor resolves the DMA copy and ready functions. When both exist,
 * frames go to a kept buffer that is copied to video memory at present and waited on before the
 * next lock. Otherwise drawing goes straight to the framebuffer and present only refreshes the
 * panel.
 */
#include "gfx/drivers/direct_driver.h"

#include <thread>

#include "gfx/drivers/device_model.h"
#include "gfx/drivers/video_detect.h"

namespace lv {

namespace pd = platform::display;

bool dma_library_usable(int model) {
  return !forces_game_display_memory(model) && platform::Library::load(u"gxdma.dll") != nullptr;
}

// Asks first whether the escape is supported, then fetches the record in place into the same
// struct. A zero framebuffer pointer counts as failure.
bool DriverDirect::detect(VideoInfo& info, int model) {
  if (avoids_game_libraries(model)) return false;
  const int code = pd::kEscapeGameInfo;
  if (pd::display_escape(pd::kEscapeQuerySupport, &code, sizeof code, nullptr, 0) <= 0) return false;
  pd::GameInfo record;
  if (pd::display_escape(code, &record, sizeof record, &record, sizeof record) <= 0 || !record.framebuffer)
    return false;
  const bool landscape = record.format_flags & pd::kGameInfoLandscape;
  info.width = static_cast<int>(landscape ? record.height : record.width);
  info.height = static_cast<int>(landscape ? record.width : record.height);
  info.pitch = static_cast<int>(record.pitch);
  info.native_orientation = landscape ? 1 : 0;
  info.framebuffer = record.framebuffer;
  info.buffer_kind = dma_library_usable(model) ? BufferKind::kept : BufferKind::direct;
  return true;
}

DriverDirect::DriverDirect() {
  if (forces_game_display_memory(device_model())) return;
  dma_ = platform::Library::load(u"gxdma.dll");
  if (!dma_) return;
  to_video_ = reinterpret_cast<pd::DmaCopy>(dma_->find("DmaDRAMtoVRAM"));
  ready_ = reinterpret_cast<pd::DmaReady>(dma_->find("IsDMAReady"));
  // Both entry points are needed. With either one missing the library is dropped, and the driver
  // runs in direct mode from then on.
  if (!to_video_ || !ready_) dma_.reset();
}

bool DriverDirect::initialize(platform::WindowHandle window, const DisplayParameters&,
                              const VideoInfo& info) {
  const bool dma = dma_ != nullptr;
  // In DMA mode a live window and a framebuffer are required.
  if (dma && (!platform::is_window(window) || !info.framebuffer)) return false;
  return use_framebuffer({static_cast<uint8_t*>(info.framebuffer), info.width, info.height, info.pitch,
                          info.native_orientation % 4},
                         dma ? BufferKind::kept : BufferKind::direct);
}

Bitmap* DriverDirect::lock() {
  if (dma_) {
    // The previous copy must have finished before the buffer is drawn into.
    while (!ready_()) std::this_thread::sleep_for(std::chrono::milliseconds(0));
  }
  return FramebufferDriver::lock();
}

void DriverDirect::set_update_rect(const Rect& r) {
  VideoDriver::set_update_rect(r);
  // The DMA engine moves whole groups of 4 pixels.
  const int x = r.x & ~3;
  // Example: x=5, width=6 covers pixels 5 to 10. x becomes 4 and the width becomes (11-4+3)&~3 =
  // 8, so the copy covers 4 to 11.
  dma_rect_ = {x, r.y, ((r.x + r.width - x) + 3) & ~3, r.height};
}

void DriverDirect::unlock_and_present(int) {
  if (dma_) {
    to_video_(dma_rect_.x, dma_rect_.y, dma_rect_.width, dma_rect_.height);
  } else {
    pd::refresh_panel();
  }
}

}  // namespace lv
