// How frames reach the screen. Display-layer drawing goes full screen
// through the display layer, the main loop drawing as often as it may;
// windowed drawing (chosen, or the display refused the screen) renders into
// a back buffer that is blitted to the window on paint, paced by the window's
// frame timer; the native text-edit overlay draws windowed too and, when it
// ends, returns to the mode chosen before it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/frame_target.h"
#include "gfx/drivers/display_layer.h"
#include "platform/window/window.h"

namespace lv {

class DrawingMode {
 public:
  enum class State { windowed, display_layer, edit_overlay };

  explicit DrawingMode(DisplayLayerOpener opener) : opener_(opener) {}

  State state() const { return state_; }
  // The display layer, only while drawing through it.
  DisplayLayer* display() const { return display_.get(); }
  // Windowed drawing was chosen, or fallen back to: what an edit overlay
  // returns to.
  bool windowed() const { return windowed_; }
  // Windowed only because the display layer refused the screen: not the
  // user's choice, and the next choose_display tries the display again.
  bool display_refused() const { return refused_; }
  // The display layer comes from the device's video drivers; tests open a
  // fake one, or none.
  void set_opener(DisplayLayerOpener opener) { opener_ = opener; }
  // The game-input key mode, kept for every display layer opened.
  void set_game_input(bool on);

  // Windowed drawing; the display layer closes. False under an edit
  // overlay, which then returns to windowed drawing.
  bool choose_windowed();
  // Display-layer drawing for `orientation`: the display closes, and true
  // when the caller opens it again with open_display. False when nothing
  // changed, or under an edit overlay, which then returns to it.
  bool choose_display(int orientation);
  // Opens the display layer for the window at its native size; false (and
  // still windowed) when it refuses.
  bool open_display(platform::WindowHandle window) { return open(window, true); }
  // After choose_windowed: windowed because the display refused.
  void mark_display_refused() { refused_ = true; }

  void begin_edit_overlay();
  // Back to the mode before the overlay: true when that is the display
  // layer and it opened, or windowed drawing.
  bool end_edit_overlay(platform::WindowHandle window);

  // A windowed frame: `render` draws into the back buffer, the size of the
  // window's client area, which is then blitted to the window.
  void paint(platform::WindowHandle window, const std::function<void(const FrameTarget&)>& render);
  void close();

 private:
  bool open(platform::WindowHandle window, bool native_size);

  State state_ = State::windowed;
  DisplayLayerOpener opener_;
  std::unique_ptr<DisplayLayer> display_;
  DisplayParameters parameters_;
  bool windowed_ = true;
  bool refused_ = false;
  bool game_input_ = true;
  std::vector<uint16_t> back_buffer_;
  int back_buffer_width_ = 0;
  int back_buffer_height_ = 0;
};

}  // namespace lv
