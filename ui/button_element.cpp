/*
 * Implements a skinned button that shows one of its optional "#normal", "#pressed" or "#disabled"
 * children according to its state, and turns pointer presses and a bound key into press, drag and
 * click reports for its listener. Pointer and key events set their own press flag, and pressed()
 * is true while either is set. Each change then goes through apply_change, which compares the
 * pressed state before and after the event, tells the listener, refreshes the shown child and
 * reports a click on release.
 */
#include "ui/button_element.h"

#include "base/keys.h"
#include "skin/properties.h"

namespace lv {

void ButtonElement::load(Properties& properties, NodeRecord record) {
  Element::load(properties, record);
  normal_ = find_child(u"#normal");
  pressed_ = find_child(u"#pressed");
  disabled_ = find_child(u"#disabled");
  for (Element* e : {normal_, pressed_, disabled_})
    if (e) e->set_geometry_observer(nullptr);
  static const std::u16string kEmpty;
  // A missing or unknown "bind_key" name gives 0, which key_event treats as no binding.
  bound_key_ = key_code_from_name(properties.get_string(record, u"bind_key", kEmpty)).value_or(0);
  // The "text" property is a key that properties.text resolves; an empty key leaves every "#text"
  // as the skin has it.
  const std::u16string& key = properties.get_string(record, u"text", kEmpty);
  if (!key.empty()) set_button_text(properties.text(key));
  // Runs once at load so that only one of the three children is visible from the start.
  update_visual();
}

void ButtonElement::set_button_text(std::u16string_view text) {
  if (text == text_) return;
  text_ = std::u16string(text);
  set_text(u"#text", text_);
}

Element* ButtonElement::visual() const {
  // Not enabled or not active picks "#disabled"; otherwise a press or the highlight picks
  // "#pressed", else "#normal".
  Element* chosen = !(enabled() && active()) ? disabled_ : pressed() || highlighted_ ? pressed_ : normal_;
  // A skin without the chosen child falls back to "#normal", which may itself be null.
  return chosen ? chosen : normal_;
}

void ButtonElement::update_visual() {
  // With a null choice, every child present is hidden.
  Element* shown = visual();
  for (Element* e : {normal_, pressed_, disabled_})
    if (e) e->set_visible(e == shown);
}

void ButtonElement::active_changed(bool active) {
  Element::active_changed(active);
  update_visual();
}

bool ButtonElement::pointer_event(const PointerEvent& event) {
  const bool was = pressed();
  const Point position{event.x, event.y};
  // Only down and up events change the pointer press; a cancelled down counts as a release.
  if (!event.move) {
    pointer_pressed_ = event.down && !event.cancelled;
    last_ = position;
  }
  // While pressed, each non-move event reports the position with a zero delta; the listener's
  // adjustment is ignored here.
  if (pointer_pressed_ && listener_) listener_->on_drag(*this, position, {0, 0});
  apply_change(was, position, event.cancelled, false);
  return true;
}

void ButtonElement::pointer_move(Point p) {
  if (!pointer_pressed_) return;
  // Example: last_ (10,10), p (15,12) and an adjustment of (5,0) give delta (5,2) and leave last_
  // at (10,12), so the next move to (15,12) reports (5,0) again.
  const Point delta{p.x - last_.x, p.y - last_.y};
  const Point adjust = listener_ ? listener_->on_drag(*this, p, delta) : Point{};
  last_ = {p.x - adjust.x, p.y - adjust.y};
}

bool ButtonElement::click() {
  if (!visible() || !enabled() || !active() || !listener_) return false;
  // The centre uses integer division: x 10, width 31 gives 25.
  return listener_->on_click(*this, {x() + width() / 2, y() + height() / 2});
}

void ButtonElement::set_highlighted(bool on) {
  if (highlighted_ == on) return;
  highlighted_ = on;
  update_visual();
  mark_dirty();
}

bool ButtonElement::key_event(const KeyEvent& event) {
  if (bound_key_ == 0 || event.code != bound_key_) return false;
  const bool was = pressed();
  // A repeated down leaves pressed() unchanged, so apply_change reports nothing.
  key_pressed_ = event.down;
  // by_key skips the hit test, since a key press has no real position.
  apply_change(was, {x() + width() / 2, y() + height() / 2}, false, true);
  return true;
}

bool ButtonElement::apply_change(bool was, Point position, bool cancel, bool by_key) {
  const bool now = pressed();
  // Only a change of the combined state is reported, so releasing the pointer while the key is
  // held does nothing.
  if (was == now) return true;
  const bool usable = enabled() && active();
  // The listener hears the change as cancelled when the button is unusable or the event was
  // cancelled.
  if (listener_) listener_->on_press_changed(*this, position, !usable || cancel);
  update_visual();
  // A click needs a release to fully unpressed on a usable button, without cancellation, inside
  // the button unless the press came from the key.
  if (was && !now && usable && !cancel && (by_key || hit_test(position)))
    return listener_ ? listener_->on_click(*this, position) : true;
  return true;
}

}  // namespace lv
