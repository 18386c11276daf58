// A way to the screen: what every video driver offers the display. A driver
// is initialised for a window and the requested parameters, then hands out
// the bitmap to draw into for one frame (lock) and shows it (unlock and
// present).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "gfx/bitmap.h"
#include "gfx/drivers/display_layer.h"
#include "gfx/geometry.h"
#include "platform/window/window.h"

namespace lv {

struct VideoInfo;

// Ids as the candidate list names the drivers.
enum class DriverId {
  gdi = 1,
  direct = 2,
  game_display = 3,
  strong_arm = 4,
  xscale = 5,
  imageon = 6,
  media_q = 7,
  vga = 8,
};

// What the driver's buffer does between frames.
enum class BufferKind {
  direct = 0,   // the framebuffer itself: drawn into directly, content undefined after present
  flipped = 1,  // a buffer whose content is lost at present
  kept = 2,     // a memory buffer the driver copies to the screen; content survives
};

// Orientation 4: any orientation will do.
inline constexpr int kAnyOrientation = 4;

class VideoDriver {
 public:
  virtual ~VideoDriver() = default;
  virtual void resume() {}
  virtual void suspend() {}
  // Asked to redraw what the screen shows (the window was painted over).
  virtual void repaint() {}
  // For the window and the requested parameters; fills in the fields below.
  virtual bool initialize(platform::WindowHandle window, const DisplayParameters& requested,
                          const VideoInfo& info) = 0;
  // The bitmap to draw into for this frame, or null.
  virtual Bitmap* lock() = 0;
  // Present flags of Display::present.
  virtual void unlock_and_present(int flags) = 0;
  // The part of the screen the next presents change (already clamped and
  // even-aligned by the display).
  virtual void set_update_rect(const Rect& rect) { update_ = rect; }
  // Waits until the hardware can take a copy.
  virtual void wait() {}
  // Writes `count` 32-bit words into the locked framebuffer; slow video
  // memory takes its time.
  virtual void write_words(uint32_t* at, const uint32_t* from, size_t count) {
    std::memcpy(at, from, count * sizeof(uint32_t));
  }

  int width() const { return width_; }
  int height() const { return height_; }
  int bits_per_pixel() const { return bits_per_pixel_; }
  int pitch() const { return pitch_; }
  int orientation() const { return orientation_; }
  BufferKind buffer_kind() const { return buffer_kind_; }

 protected:
  void describe(int width, int height, int pitch, int orientation, BufferKind kind) {
    width_ = width;
    height_ = height;
    bits_per_pixel_ = 16;
    pitch_ = pitch;
    orientation_ = orientation;
    buffer_kind_ = kind;
  }
  const Rect& update_rect() const { return update_; }

 private:
  int width_ = 0;
  int height_ = 0;
  int bits_per_pixel_ = 16;
  int pitch_ = 0;
  int orientation_ = 0;
  BufferKind buffer_kind_ = BufferKind::direct;
  Rect update_;
};

}  // namespace lv
