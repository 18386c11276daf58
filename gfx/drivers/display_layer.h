// The display layer as the frame sees it: full-screen drawing straight into
// the screen's frame buffer. The frame opens it through
// open_screen_display_layer (screen_display_layer.h); tests hand the frame an
// opener of their own.
#pragma once

#include <memory>

#include "base/frame_target.h"
#include "platform/window/window.h"

namespace lv {

struct DisplayParameters {
  int width = 0;  // 0: the native size; the layer fills in the actual values
  int height = 0;
  int orientation = 0;
  int swap_effect = 1;  // discard
};

class DisplayLayer {
 public:
  virtual ~DisplayLayer() = default;
  virtual int width() const = 0;
  virtual int height() const = 0;
  virtual int orientation() const = 0;
  // False when no frame can be drawn now.
  virtual bool begin_frame() = 0;
  virtual FrameTarget back_buffer() = 0;
  virtual void present() = 0;
  // The game-input key mode (every key reaches the program).
  virtual void set_game_input(bool open) = 0;
};

// Null when no display can be opened for the window.
using DisplayLayerOpener = std::unique_ptr<DisplayLayer> (*)(platform::WindowHandle window,
                                                             DisplayParameters& parameters);

}  // namespace lv
