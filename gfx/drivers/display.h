// The display layer: a 16-bit back buffer the program draws into directly
// and presents at full speed, over whichever driver the device's screen
// works with. It takes the screen full-screen and owns the window behaviour
// that must follow the display: suspending while the window is inactive,
// and turning pointer positions and arrow keys when the picture is turned.
#pragma once

#include <memory>

#include "gfx/bitmap.h"
#include "gfx/drivers/display_layer.h"
#include "gfx/drivers/video_driver.h"
#include "platform/window/window.h"

namespace lv {

// Present flags.
inline constexpr int kPresentWait = 1;  // wait for the hardware before copying
inline constexpr int kPresentAll = 2;   // copy everything

// The swap effects of the parameters.
inline constexpr int kSwapDiscard = 1;
inline constexpr int kSwapCopy = 2;

class Display {
 public:
  // For an existing window: subclasses it, detects the drivers (once per
  // process), initialises the best one (adding software rotation for an
  // orientation the driver does not have) and writes width, height,
  // orientation and swap effect back into `parameters`. Null on failure,
  // with everything undone.
  static std::unique_ptr<Display> Create(platform::WindowHandle window, DisplayParameters& parameters);
  // The same over a driver the caller made (the detection's choice, or a
  // test's); the driver is initialised here.
  static std::unique_ptr<Display> create_with(platform::WindowHandle window, DisplayParameters& parameters,
                                              std::unique_ptr<VideoDriver> driver);
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  int orientation() const { return orientation_; }
  int swap_effect() const { return swap_effect_; }
  bool suspended() const { return suspended_; }
  // Whether a RotationDriver turns the picture for the native driver.
  bool rotated() const { return rotated_; }

  // False while suspended; otherwise the driver stays locked until present.
  bool begin_frame();
  // The memory back buffer when there is one, else the driver's locked
  // bitmap; null outside a frame.
  Bitmap* back_buffer();
  // Clamped to the screen and widened to even edges.
  void set_update_rect(const Rect& rect);
  void set_update_rect_whole() { set_update_rect({0, 0, width_, height_}); }
  const Rect& update_rect() const { return update_; }
  // Nothing outside a frame or while suspended.
  void present(int flags = 0);
  void suspend();
  void resume();

  // The window's messages pass here first (the subclass).
  platform::LResult on_message(platform::WindowHandle window, uint32_t message, platform::WParam wparam,
                               platform::LParam lparam);

 private:
  explicit Display(platform::WindowHandle window) : window_(window) {}
  bool subclass();
  void remove_subclass();
  bool initialise(DisplayParameters& parameters, std::unique_ptr<VideoDriver> driver);
  // Quarter turns from the device's orientation to the display's.
  int turns();

  platform::WindowHandle window_;
  platform::WindowProc previous_;
  bool subclassed_ = false;
  std::unique_ptr<VideoDriver> driver_;
  std::unique_ptr<MemoryBitmap> back_buffer_;
  Bitmap* locked_ = nullptr;
  bool suspended_ = false;
  bool rotated_ = false;
  int width_ = 0;
  int height_ = 0;
  int orientation_ = 0;
  int swap_effect_ = kSwapDiscard;
  Rect update_;
  int device_orientation_ = -1;  // -1: not asked yet
};

// Pointer positions and arrow keys as the program sees them, for a picture
// turned by `turns` quarter turns with the program's width and height.
platform::Point turned_pointer(int turns, int width, int height, platform::Point device);
uint32_t turned_arrow_key(int turns, uint32_t virtual_key);

}  // namespace lv
