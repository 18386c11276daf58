/*
 * Keeps the drawing state machine. choose_windowed and choose_display record the wanted mode and
 * close any display; open swaps in a display layer made by the opener; begin_edit_overlay and
 * end_edit_overlay park the state at edit_overlay and then restore the recorded mode. Under an
 * overlay the choose calls only update windowed_ and the orientation, so the overlay ends in the
 * latest choice.
 */
#include "app/drawing_mode.h"

#include <algorithm>

#include "gfx/platform_rect.h"
#include "platform/screen/screen.h"

namespace lv {

void DrawingMode::set_game_input(bool on) {
  game_input_ = on;
  if (display_) display_->set_game_input(on);
}

bool DrawingMode::choose_windowed() {
  windowed_ = true;
  refused_ = false;
  // begin_edit_overlay already closed the display, so only the flag changes.
  if (state_ == State::edit_overlay) return false;
  display_.reset();
  state_ = State::windowed;
  return true;
}

bool DrawingMode::choose_display(int orientation) {
  // After a refusal windowed_ is true again, so the same orientation is still retried.
  if (orientation == parameters_.orientation && !windowed_) return false;
  parameters_.orientation = orientation;
  windowed_ = false;
  if (state_ == State::edit_overlay) return false;
  // Windowed until it opens.
  display_.reset();
  state_ = State::windowed;
  return true;
}

// A display opened at the end of an edit keeps the size it was given.
bool DrawingMode::open(platform::WindowHandle window, bool native_size) {
  if (native_size) parameters_.width = parameters_.height = 0;
  display_ = opener_ ? opener_(window, parameters_) : nullptr;
  if (!display_) return false;
  state_ = State::display_layer;
  refused_ = false;
  // Only the off setting is sent to a newly opened display.
  if (!game_input_) display_->set_game_input(false);
  return true;
}

void DrawingMode::begin_edit_overlay() {
  display_.reset();
  state_ = State::edit_overlay;
}

bool DrawingMode::end_edit_overlay(platform::WindowHandle window) {
  state_ = State::windowed;
  return windowed_ || open(window, false);
}

void DrawingMode::paint(platform::WindowHandle window,
                        const std::function<void(const FrameTarget&)>& render) {
  const Rect client = from_platform_rect(platform::client_rect(window));
  const int width = std::max(client.width, 0);
  const int height = std::max(client.height, 0);
  const size_t stride = frame_stride(width);
  // Reallocates only when the client size changes. The stride is in bytes, so each row holds
  // stride / 2 pixels.
  if (width != back_buffer_width_ || height != back_buffer_height_) {
    back_buffer_.assign(stride / sizeof(uint16_t) * static_cast<size_t>(height), 0);
    back_buffer_width_ = width;
    back_buffer_height_ = height;
  }
  render(FrameTarget{back_buffer_.data(), width, height, stride});
  // A zero-sized client area is still rendered but never blitted.
  if (width > 0 && height > 0)
    platform::blit_to_window(window, 0, 0, back_buffer_.data(), stride, width, height);
}

void DrawingMode::close() {
  back_buffer_.clear();
  display_.reset();
  // An edit overlay keeps its state.
  if (state_ == State::display_layer) state_ = State::windowed;
}

}  // namespace lv
