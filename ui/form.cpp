/*
 * Builds each screen of the program from a named skin node and routes input to it. A ScreenRoot
 * forwards pointer and key events to its tree and calls back into its Form: keys go first to the
 * form's on_key, then the tree, then key_fallback, and after_input runs once the tree is done.
 * Form::build reloads the tree, resets the key buttons and runs bind_parts; it runs again each
 * time the skin is reloaded. Showing, closing and the open test all go through the shared form
 * stack.
 */
#include "ui/form.h"

#include "base/keys.h"
#include "skin/node_errors.h"
#include "ui/button_element.h"
#include "ui/element_form_stack.h"
#include "ui/list_element.h"

namespace lv {

ScreenRoot::ScreenRoot(Form* form) : form_(form) {
  // Hidden until the form stack shows it.
  set_visible(false);
}

bool ScreenRoot::text_input(const CharEvent&) {
  return false;
}

bool ScreenRoot::pointer_event(const PointerEvent& event) {
  const bool handled = Element::pointer_event(event);
  // Runs after the tree, so deferred work never destroys an element that is still handling the
  // event.
  if (form_) form_->after_input();
  return handled;
}

bool ScreenRoot::key_event(const KeyEvent& event) {
  // A key the form consumes skips the tree and after_input alike.
  if (form_ && form_->on_key(event)) return true;
  bool handled = Element::key_event(event);
  if (!handled && form_) handled = form_->key_fallback(event);
  if (form_) form_->after_input();
  return handled;
}

Form::Form(Properties& properties, ElementFormStack& stack, std::u16string node_name, Node node)
    : ReloadListener(properties),
      properties_(properties),
      stack_(stack),
      node_name_(std::move(node_name)),
      node_(node),
      root_(this) {}

Form::~Form() {
  // The tree goes first, so that closing calls no listener of the derived
  // form, which is already gone.
  root_.clear_children();
  // Closes without animation; nothing of the derived form may run by now.
  stack_.close_form(root_, false);
}

void Form::build() {
  // An animation the new skin does not name must not survive it.
  root_.set_visibility_animation(nullptr);
  // Cleared before loading because the old pointers point into the tree being replaced.
  key_buttons_ = {};
  if (!root_.load_from_skin(properties_, node_name_)) {
    if (node_ == Node::required) throw quarde::NodeNotFoundInSkin(node_name_);
    // A missing optional node leaves an empty root rather than a stale tree.
    root_.clear_children();
  }
  bind_parts();
  root_.mark_dirty();
}

bool Form::key_fallback(const KeyEvent& event) {
  ButtonElement* button = nullptr;
  switch (event.code) {
    case key_soft_left:
      button = key_buttons_.soft_left;
      if (!button && key_buttons_.list) {
        KeyEvent enter = event;
        enter.code = key_enter;
        key_buttons_.list->key_event(enter);
        // Both the press and the release reach the list as Enter, and both are consumed.
        return true;
      }
      break;
    case key_soft_right:
      button = key_buttons_.soft_right;
      break;
    case key_backspace:
      button = key_buttons_.back;
      break;
    default:
      return false;
  }
  if (!button) return false;
  // The button fires on release only, but the press is still consumed so nothing else acts on it.
  if (!event.down) button->click();
  return true;
}

void Form::reload_skin(Properties&) {
  build();
}

void Form::show(bool overlay, bool animate) {
  stack_.show_form(root_, overlay, animate);
}

bool Form::close(bool animate) {
  return stack_.close_form(root_, animate);
}

bool Form::is_open() const {
  return stack_.contains(root_);
}

}  // namespace lv
