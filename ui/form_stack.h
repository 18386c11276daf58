// The application's stack of forms, seen from the frame: the entry points
// through which time, input and drawing reach the top form.
// ElementFormStack is the program's; the frame's tests put recording stacks
// in its place. Below it, what the stack needs from the frame above it.
#pragma once

#include <cstdint>
#include <memory>

#include "base/events.h"
#include "base/frame_target.h"
#include "gfx/geometry.h"

namespace lv {

class Form;

// Hears of every form the stack shows and closes (the frame's listener).
class FormStackListener {
 public:
  virtual void on_form_pushed(Form* /*form*/) {}
  virtual void on_form_removed(Form* /*form*/, bool /*animated*/) {}

 protected:
  ~FormStackListener() = default;
};

// The frame a form stack runs in: its listener, which may change while the
// stack lives, and the client area forms are laid out in.
class FormStackHost {
 public:
  virtual FormStackListener& form_stack_listener() = 0;
  virtual Size client_size() const = 0;

 protected:
  ~FormStackHost() = default;
};

class FormStack {
 public:
  virtual ~FormStack() = default;
  virtual bool empty() const = 0;
  // Advances a running transition or the top form by `seconds`.
  virtual void tick(double seconds) = 0;
  // Whether anything asked for a frame; with `count_previous`, a frame also
  // follows every needed one.
  virtual bool needs_redraw(bool count_previous) = 0;
  // Nothing moves and nothing will until input or a change from outside:
  // the frame may stop its frame timer.
  virtual bool asleep() const { return false; }
  virtual void set_redraw() = 0;
  virtual void render_frame(const FrameTarget& target) = 0;
  virtual void pointer_move(const PointerEvent& event) = 0;
  virtual bool pointer_event(const PointerEvent& event) = 0;
  virtual bool text_input(const CharEvent& event) = 0;
  // The top form's key handling (after the application's emergency check).
  virtual bool key_event(const KeyEvent& event) = 0;
  // The picture of the screen taken when the display opens over an empty
  // stack; the first form shown can dim it as its background. The stack
  // copies what it keeps.
  virtual void take_screen_picture(const FrameTarget& /*picture*/) {}
};

}  // namespace lv
