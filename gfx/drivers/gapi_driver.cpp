/*
 * Drives the game display library, loaded at run time. Library resolves its entry points by name.
 * detect opens the display once to check its size against the screen, then records the framebuffer
 * layout and address in the video information. The driver later reopens the display for drawing.
 * Each lock runs the library's begin and hands the returned address, moved to the native first
 * pixel, to the framebuffer view; on some models it uses the detected address instead.
 * unlock_and_present ends the draw, and update rectangles become the native rows passed to the
 * optional viewport call.
 */
#include "gfx/drivers/gapi_driver.h"

#include "gfx/drivers/device_model.h"
#include "gfx/drivers/video_detect.h"

namespace lv {
namespace {

namespace pd = platform::display;

}  // namespace

struct GAPI::Library {
  std::unique_ptr<platform::Library> dll;
  pd::GxOpenDisplay open = nullptr;
  pd::GxVoid close = nullptr;
  pd::GxBeginDraw begin = nullptr;
  pd::GxVoid end = nullptr;
  pd::GxGetDisplayProperties properties = nullptr;
  pd::GxVoid suspend = nullptr;
  pd::GxVoid resume = nullptr;
  pd::GxSetViewport viewport = nullptr;
  pd::GxVoid is_dram = nullptr;

  // Seven entry points are required. The viewport and memory-buffer queries are optional and stay
  // null when missing.
  static std::unique_ptr<Library> load() {
    auto l = std::make_unique<Library>();
    l->dll = platform::Library::load(u"gx.dll");
    if (!l->dll) return nullptr;
    auto find = [&](auto& f, std::string_view name) {
      f = reinterpret_cast<std::remove_reference_t<decltype(f)>>(l->dll->find(name));
      return f != nullptr;
    };
    const bool all = find(l->open, "?GXOpenDisplay@@YAHPAUHWND__@@K@Z") &&
                     find(l->close, "?GXCloseDisplay@@YAHXZ") && find(l->begin, "?GXBeginDraw@@YAPAXXZ") &&
                     find(l->end, "?GXEndDraw@@YAHXZ") &&
                     find(l->properties, "?GXGetDisplayProperties@@YA?AUGXDisplayProperties@@XZ") &&
                     find(l->suspend, "?GXSuspend@@YAHXZ") && find(l->resume, "?GXResume@@YAHXZ");
    find(l->viewport, "?GXSetViewport@@YAHKKKK@Z");
    find(l->is_dram, "?GXIsDisplayDRAMBuffer@@YAHXZ");
    return all ? std::move(l) : nullptr;
  }

  // Reads the display properties on each call and pairs them with the given address. A null
  // address still yields the strides and the size.
  StridedFramebuffer layout(void* pixel) const {
    const pd::GxDisplayProperties p = properties();
    return {static_cast<uint8_t*>(pixel), p.x_pitch,       p.y_pitch, static_cast<int>(p.width),
            static_cast<int>(p.height),   p.bits_per_pixel};
  }
};

bool GAPI::detect(VideoInfo& info, platform::WindowHandle window, long gdi_pixels, int model) {
  // Models listed as avoiding the game libraries never load it.
  if (avoids_game_libraries(model)) return false;
  const auto gx = Library::load();
  if (!gx || !gx->open(window, pd::kGxFullScreen)) return false;
  StridedFramebuffer fb = gx->layout(nullptr);
  // A library that shows another size than the screen (an old one on a
  // larger screen) is refused before anything of it reaches the video
  // information, which the drivers tried after it go on to use.
  if (static_cast<long>(fb.width) * fb.height != gdi_pixels) {
    gx->close();
    return false;
  }
  const NativeFramebuffer n = native_layout(fb);
  // An address an earlier detector found is kept. Otherwise one begin/end pair yields the screen's
  // first pixel, which is then moved to the native first pixel.
  void* framebuffer = info.framebuffer;
  if (!framebuffer) {
    fb.pixel = static_cast<uint8_t*>(gx->begin());
    gx->end();
    if (fb.pixel) framebuffer = fb.pixel + offset_to_native(fb, n.orientation);
  }
  // Without the optional query the buffer counts as direct. A memory buffer is marked kept unless
  // the model forces display memory.
  const bool dram = gx->is_dram && gx->is_dram();
  // The display is closed on every path from here, and initialize opens it again.
  gx->close();
  if (!framebuffer) return false;
  info.width = n.width;
  info.height = n.height;
  info.pitch = n.pitch;
  info.native_orientation = n.orientation;
  info.buffer_kind = dram && !forces_game_display_memory(model) ? BufferKind::kept : BufferKind::direct;
  info.framebuffer = framebuffer;
  return true;
}

GAPI::GAPI() = default;

GAPI::~GAPI() {
  if (gx_) gx_->close();
}

void GAPI::resume() {
  if (gx_) gx_->resume();
}

void GAPI::suspend() {
  if (gx_) gx_->suspend();
}

bool GAPI::initialize(platform::WindowHandle window, const DisplayParameters&, const VideoInfo& info) {
  gx_ = Library::load();
  if (!gx_ || !gx_->open(window, pd::kGxFullScreen)) {
    // Resetting gx_ keeps the destructor, suspend and resume away from a library that did not
    // open.
    gx_.reset();
    return false;
  }
  const StridedFramebuffer fb = gx_->layout(nullptr);
  // This offset is added to every address begin returns in lock.
  to_native_ = offset_to_native(fb, orientation_from_strides(fb.x_stride, fb.y_stride));
  use_found_ = forces_game_display_memory(device_model());
  found_ = info.framebuffer;
  NativeFramebuffer n = native_layout(fb);
  // The address comes with each draw; the layout is known now.
  n.pixel = static_cast<uint8_t*>(info.framebuffer);
  return use_framebuffer(n, info.buffer_kind);
}

Bitmap* GAPI::lock() {
  // Each lock starts a library draw. A null address gives no bitmap for this frame.
  auto* pixel = static_cast<uint8_t*>(gx_->begin());
  if (!pixel) return nullptr;
  // Models that force display memory draw at the address detection found, not at the one begin
  // returned.
  use_pixels(use_found_ ? found_ : pixel + to_native_);
  return FramebufferDriver::lock();
}

void GAPI::unlock_and_present(int) {
  gx_->end();
}

void GAPI::set_update_rect(const Rect& r) {
  VideoDriver::set_update_rect(r);
  // Without the optional viewport entry, only the driver's own rectangle is kept.
  if (!gx_ || !gx_->viewport) return;
  // The rows of the native framebuffer the rectangle covers.
  int first = r.y, count = r.height;
  // Example: in orientation 1 with a width of 240, a rectangle at x 40 and 100 wide covers native
  // rows from 240 - 140 = 100, so first is 100 and count is 100.
  switch (orientation()) {
    case 1:
      first = width() - (r.x + r.width);
      count = r.width;
      break;
    case 2:
      first = height() - (r.y + r.height);
      break;
    case 3:
      first = r.x;
      count = r.width;
      break;
    default:
      break;
  }
  // Negative values clamp to 0 before the unsigned cast.
  gx_->viewport(static_cast<uint32_t>(std::max(first, 0)), static_cast<uint32_t>(std::max(count, 0)), 0, 0);
}

}  // namespace lv
