/*
 * Implements text fields that keep the element's text in step with the system edit control shown
 * by the installed EditHost. The host sits in a file-wide pointer. An edit is current while the
 * host reports it as its current edit. Changes of text, vertical layout or visibility on a current
 * edit are passed back to the host. store keeps a password edit's real text apart from the stars
 * it shows, and LabelEditElement wraps one edit, showing either its hint or its clear button after
 * each change.
 */
#include "ui/edit_element.h"

#include "skin/node_errors.h"
#include "skin/properties.h"
#include "ui/edit_host.h"

namespace lv {
namespace {

// Null until install; each use checks it directly or through is_current.
EditHost* g_host = nullptr;

uint32_t rgb(Color c) {
  // Example: red 0x12, green 0x34, blue 0x56 gives 0x00123456; alpha is dropped.
  return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
}

}  // namespace

EditHost* EditHost::installed() {
  return g_host;
}
void EditHost::install(EditHost* host) {
  g_host = host;
}

// ---- edit ---------------------------------------------------------------------

EditElement::~EditElement() {
  // The frame must not keep a pointer to an element that is gone.
  if (is_current()) g_host->set_current_edit(nullptr, false);
}

void EditElement::load(Properties& properties, NodeRecord record) {
  TextElement::load(properties, record);
  // Defaults to opaque black when the skin sets no "background_color".
  background_ = properties.get_color(record, u"background_color", Color{0, 0, 0, 255});
}

bool EditElement::is_current() const {
  return g_host && g_host->current_edit() == this;
}

void EditElement::end_editing() {
  if (is_current()) g_host->set_current_edit(nullptr, false);
}

std::u16string EditElement::get_text() const {
  return password_ ? *password_ : text();
}

void EditElement::set_password(bool on) {
  if (on == is_password()) return;
  // The real text is read before the switch, because get_text reads the password store while one
  // exists.
  const std::u16string real = get_text();
  if (on) {
    // Example: "abc" goes into the store and the element shows "***".
    password_ = real;
    TextElement::set_text(std::u16string(real.size(), u'*'));
  } else {
    password_.reset();
    TextElement::set_text(real);
  }
}

// Stores the text; false when nothing changed.
bool EditElement::store(std::u16string_view value) {
  if (password_) {
    const std::u16string stars(value.size(), u'*');
    // A password edit is unchanged only when both the stored text and the number of stars shown
    // already match.
    if (*password_ == value && text() == stars) return false;
    password_ = std::u16string(value);
    TextElement::set_text(stars);
    return true;
  }
  if (text() == value) return false;
  TextElement::set_text(value);
  return true;
}

void EditElement::set_text(std::u16string_view value) {
  // Unchanged text does nothing: the host is not updated and the listener is not told.
  if (!store(value)) return;
  // The host's control is refreshed with the new text and position.
  if (is_current()) g_host->set_current_edit(this, false);
  if (listener_) listener_->on_text_changed(*this);
}

void EditElement::set_edit_text(const std::u16string& value) {
  // The control already shows this text: only the element follows it.
  if (!store(value)) return;
  // Unlike set_text, this does not call the host, so the control's own text is not reset while the
  // user types.
  text_input();
}

void EditElement::text_input() {
  // The new text can change the element's measured size.
  invalidate_layout();
  mark_dirty();
  if (listener_) listener_->on_text_changed(*this);
}

void EditElement::shown_changed(bool shown) {
  TextElement::shown_changed(shown);
  // A hidden edit gives up the control.
  if (!shown) end_editing();
}

void EditElement::layout_y() {
  TextElement::layout_y();
  // After the vertical layout, the host moves its control to the new rectangle.
  if (is_current()) g_host->set_current_edit(this, false);
}

bool EditElement::pointer_event(const PointerEvent& event) {
  // Only a real press on an edit that is not current creates the control; every pointer event is
  // consumed.
  if (event.down && !event.cancelled && g_host && g_host->current_edit() != this) {
    g_host->set_current_edit(this, true);
  }
  return true;
}

Rect EditElement::edit_rect() const {
  return {x(), y(), width(), height()};
}
uint32_t EditElement::text_color() const {
  return rgb(color());
}
uint32_t EditElement::background_color() const {
  return rgb(background_);
}

// ---- label edit -----------------------------------------------------------------

void LabelEditElement::load(Properties& properties, NodeRecord record) {
  // Loads as a plain element, not as a text element; its text comes from the children.
  Element::load(properties, record);
  edit_ = dynamic_cast<EditElement*>(&require_child(u"#edit"));
  // A "#edit" child that is not an edit element is reported as not found.
  if (!edit_) throw quarde::NodeNotFound(id(), u"#edit");
  hint_ = &require_child(u"#text");
  clear_ = find_child_as<ButtonElement>(u"clear");
  static const std::u16string kEmpty;
  const std::u16string& key = properties.get_string(record, u"text", kEmpty);
  // The hint gets the translated "text" only when it is a text element and the key is non-empty.
  if (auto* hint_text = dynamic_cast<TextElement*>(hint_); hint_text && !key.empty())
    hint_text->set_text(properties.text(key));
  // The wrapper listens to its own edit and clear button, so these children must not be given
  // other listeners.
  edit_->set_listener(this);
  if (clear_) clear_->set_listener(this);
  // Sets the initial state: the hint is shown while the edit is empty, and the clear button while
  // it is not.
  update();
}

void LabelEditElement::update() {
  const bool empty = edit_->get_text().empty();
  hint_->set_visible(empty);
  if (clear_) clear_->set_visible(!empty);
}

void LabelEditElement::on_text_changed(EditElement& edit) {
  update();
  if (listener_) listener_->on_text_changed(edit);
}

bool LabelEditElement::on_click(ButtonElement& button, Point) {
  // Emptying the text runs set_text, whose listener call brings back the hint and hides the clear
  // button; every button's click returns true.
  if (&button == clear_) edit_->set_text(u"");
  return true;
}

}  // namespace lv
