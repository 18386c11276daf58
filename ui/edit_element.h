// "edit" and "label_edit": text fields. An edit shows its text like a text
// element; pressed, it asks the frame (EditHost) to put the system's edit
// control over it, and takes every change the user makes there back.
#pragma once

#include <optional>
#include <string>

#include "skin/color.h"
#include "ui/button_element.h"
#include "ui/edit_overlay.h"
#include "ui/text_element.h"

namespace lv {

class EditElement;

// Told after every change of an edit's text.
class EditListener {
 public:
  virtual void on_text_changed(EditElement& edit) = 0;

 protected:
  ~EditListener() = default;
};

class EditElement : public TextElement, public OverlayEdit {
 public:
  ~EditElement() override;

  void load(Properties& properties, NodeRecord record) override;
  void shown_changed(bool shown) override;
  void layout_y() override;
  bool pointer_event(const PointerEvent& event) override;
  using TextElement::set_text;
  void set_text(std::u16string_view text) override;

  // The real text: the password store when there is one.
  std::u16string get_text() const;
  // A password edit keeps its text apart and shows one "*" per character.
  void set_password(bool on);
  bool is_password() const { return password_.has_value(); }
  Color background() const { return background_; }
  void set_listener(EditListener* listener) { listener_ = listener; }
  bool is_current() const;
  // The frame reports that the user changed the text in its control.
  void text_input();

  // ---- OverlayEdit ----------------------------------------------------------
  Rect edit_rect() const override;
  bool multi_line() const override { return false; }
  bool password() const override { return is_password(); }
  std::u16string edit_text() const override { return get_text(); }
  void set_edit_text(const std::u16string& text) override;
  uint32_t text_color() const override;
  uint32_t background_color() const override;

 private:
  bool store(std::u16string_view text);
  void end_editing();

  Color background_{0, 0, 0, 255};
  std::optional<std::u16string> password_;
  EditListener* listener_ = nullptr;
};

// "label_edit": an edit ("#edit") with a hint ("#text") shown while it is
// empty and an optional "clear" button shown while it is not.
class LabelEditElement : public Element, public EditListener, public ButtonListener {
 public:
  void load(Properties& properties, NodeRecord record) override;

  EditElement& edit() const { return *edit_; }
  Element& hint() const { return *hint_; }
  ButtonElement* clear_button() const { return clear_; }
  // Told with the inner edit after every change.
  void set_listener(EditListener* listener) { listener_ = listener; }

  void on_text_changed(EditElement& edit) override;
  bool on_click(ButtonElement& button, Point position) override;

 private:
  void update();

  EditElement* edit_ = nullptr;
  Element* hint_ = nullptr;
  ButtonElement* clear_ = nullptr;
  EditListener* listener_ = nullptr;
};

}  // namespace lv
