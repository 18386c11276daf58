/*
 * Drives a graphics chip through its run-time library. Chip resolves every entry point, attaches
 * on open and detaches on destruction. initialize allocates a 16-bit surface and an overlay that
 * shows it, and learns the surface's address and pitch from one transfer. Each lock waits for the
 * chip to go idle and opens a transfer whose address re-points the framebuffer view;
 * unlock_and_present closes it. The destructor undoes this in reverse: the transfer, the overlay,
 * the surface, then the chip.
 */
#include "gfx/drivers/imageon_driver.h"

#include <chrono>
#include <thread>

#include "gfx/drivers/device_model.h"
#include "gfx/drivers/video_detect.h"

namespace lv {

namespace pd = platform::display;

struct Imageon100::Chip {
  std::unique_ptr<platform::Library> dll;
  pd::ChipVoid attach = nullptr, detach = nullptr, wait_idle = nullptr;
  pd::ChipAllocSurface alloc_surface = nullptr;
  pd::ChipHandle free_surface = nullptr, end_transfer = nullptr, free_overlay = nullptr,
                 front_buffer = nullptr;
  pd::ChipAllocOverlay alloc_overlay = nullptr;
  pd::ChipSetOverlay set_overlay = nullptr;
  pd::ChipBeginTransfer begin_transfer = nullptr;
  pd::ChipBlt blt = nullptr;
  bool attached = false;

  // Null unless every entry point is there and the chip attaches.
  static std::unique_ptr<Chip> open() {
    auto c = std::make_unique<Chip>();
    c->dll = platform::Library::load(u"CoreLinkLib.dll");
    if (!c->dll) return nullptr;
    auto find = [&](auto& f, std::string_view name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(c->dll->find(name));
      return f != nullptr;
    };
    const bool all =
        find(c->attach, "AtiCore_ProcessAttach") && find(c->detach, "AtiCore_ProcessDetach") &&
        find(c->alloc_surface, "AtiCore_AllocSurface") && find(c->free_surface, "AtiCore_FreeSurface") &&
        find(c->alloc_overlay, "AtiCore_AllocOverlay") && find(c->free_overlay, "AtiCore_ReleaseOverlay") &&
        find(c->set_overlay, "AtiCore_SetOverlayOnOff") &&
        find(c->begin_transfer, "AtiCore_BeginDisplayAccess") &&
        find(c->end_transfer, "AtiCore_EndDisplayAccess") && find(c->blt, "AtiCore_BitBlt") &&
        find(c->front_buffer, "AtiCore_SetFrontBuffer") && find(c->wait_idle, "AtiCore_WaitComplete");
    // A failed attach returns null while attached is still false, so nothing is detached.
    if (!all || !c->attach()) return nullptr;
    c->attached = true;
    return c;
  }
  ~Chip() {
    // Detaches only what attached.
    if (attached) detach();
  }
};

bool Imageon100::detect(int model) {
  // Detection opens the chip and drops it at once, detaching again; initialize opens its own.
  return has_graphics_chip(model) && Chip::open() != nullptr;
}

Imageon100::Imageon100() = default;

Imageon100::~Imageon100() {
  if (!chip_) return;
  // An open transfer ends before its surface is freed.
  if (transfer_) chip_->end_transfer(surface_);
  if (overlay_) {
    // The overlay is switched off and released before its surface goes.
    chip_->set_overlay(overlay_, surface_, 0);
    chip_->free_overlay(overlay_);
  }
  if (surface_) chip_->free_surface(surface_);
}

bool Imageon100::initialize(platform::WindowHandle, const DisplayParameters&, const VideoInfo& info) {
  chip_ = Chip::open();
  if (!chip_) return false;
  surface_ = chip_->alloc_surface(info.width, info.height, 16);
  // No overlay is tried without a surface. A failure here leaves what was allocated for the
  // destructor to free.
  overlay_ = surface_ ? chip_->alloc_overlay(info.width, info.height) : 0;
  if (!overlay_ || !chip_->set_overlay(overlay_, surface_, 1)) return false;
  int pitch = 0;
  // This transfer reveals the surface's address and pitch. The view is built from them and
  // re-pointed at each lock.
  void* pixels = chip_->begin_transfer(surface_, &pitch);
  chip_->end_transfer(surface_);
  // use_framebuffer refuses a null address or a pitch below twice the width.
  return use_framebuffer({static_cast<uint8_t*>(pixels), info.width, info.height, pitch, 0},
                         BufferKind::kept);
}

Bitmap* Imageon100::lock() {
  // The chip may still be drawing: up to 32 waits of 100 ms.
  for (int i = 0; i < 32 && !chip_->wait_idle(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int pitch = 0;
  void* pixels = chip_->begin_transfer(surface_, &pitch);
  // Without a transfer address no frame is drawn, and transfer_ stays false.
  if (!pixels) return nullptr;
  transfer_ = true;
  use_pixels(pixels);
  return FramebufferDriver::lock();
}

void Imageon100::unlock_and_present(int) {
  // Ends only a transfer that lock opened, so a present after a failed lock does nothing.
  if (!transfer_) return;
  transfer_ = false;
  chip_->end_transfer(surface_);
}

}  // namespace lv
