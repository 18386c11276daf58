// The base of every tile on the home-screen pages: an element built from the
// skin node named after its class, with a button over the whole tile, a
// label, a picture, a picture for "cannot be shown", a counter badge, a
// delete badge for editing mode and a decoration the page shows or hides.
// An icon listens to its button and, when it shows state, to the document.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "home/document.h"
#include "home/icons/item_record.h"
#include "skin/element.h"
#include "ui/button_element.h"

namespace lv {

class IconRecordWriter;
class Properties;
class TextElement;

class PageIcon : public Element, public ButtonListener, public DocumentListener {
 public:
  // `listens`: the kind shows state and hears the document's events for as
  // long as it lives.
  PageIcon(std::u16string type, std::u16string param, bool listens = false);
  ~PageIcon() override;

  // ---- the operations icons add --------------------------------------------
  // One pages record: the page, the type, the parameter.
  virtual bool save(IconRecordWriter& writer, int32_t page) const;
  virtual void show_delete_badge(bool on);
  virtual void show_bottom_node(bool on);
  // (x, y) in the icon's own pixels.
  virtual bool hit_delete_badge(Point p) const;

  // ---- listener roles ------------------------------------------------------
  bool on_click(ButtonElement& button, Point position) override;
  // Hands the events on to on_icon_event, the document's tick only while the
  // icon is in view.
  void on_document_refresh(const DocumentEvent& event) final;
  // The document's events for the icon's kind.
  virtual void on_icon_event(const DocumentEvent&) {}
  // Whether the icon's page can be seen (its IconPage says). An icon out of
  // view skips the document's ticks and, coming into view, catches up on the
  // state it missed before it is drawn.
  void set_in_view(bool on);
  bool in_view() const { return in_view_; }

  const std::u16string& type() const { return type_; }
  const std::u16string& param() const { return param_; }
  bool deletable() const { return deletable_; }
  bool listens() const { return listens_; }

  ButtonElement& button() const { return *button_; }
  TextElement& label() const { return *label_; }
  Element& image() const { return *image_; }
  Element& bad_image() const { return *bad_image_; }
  Element& delete_badge() const { return *delete_badge_; }
  Element& indicator() const { return *indicator_; }
  TextElement& indicator_text() const { return *indicator_text_; }
  Element& bottom_node() const { return *bottom_node_; }

  // The counter badge: shown with the count when it is not 0.
  void set_counter(int count);
  void set_label(std::u16string_view text);
  // The failed-start look: the picture gives way to "bad_image".
  void show_bad_image();
  // Raises a document event pointing at the icon's centre.
  void raise(DocumentEvent::Flag flag);

  // Where the page drew the icon last, relative to the page, in pixels
  // (fractions while it travels), and the page's screen position of it.
  double offset_x = 0.0;
  double offset_y = 0.0;
  void set_screen_origin(Point origin) { screen_origin_ = origin; }
  Point screen_origin() const { return screen_origin_; }
  // The icon's centre on the screen, where events it raises point.
  Point centre() const { return {screen_origin_.x + width() / 2, screen_origin_.y + height() / 2}; }

 protected:
  // Loads the node and binds the common children; throws a node-not-found
  // error when the node or a mandatory child is missing.
  void build(Properties& properties, std::u16string_view node);
  // A mandatory child inside "btnIcon".
  Element& part(std::u16string_view id) const;
  template <class T>
  T& part_as(std::u16string_view id) const;
  // What a tap on the icon's own button does; false: nothing.
  virtual bool clicked() { return false; }
  void set_deletable(bool on) { deletable_ = on; }
  void set_type(std::u16string type) { type_ = std::move(type); }
  void set_param(std::u16string param) { param_ = std::move(param); }

 private:
  std::u16string type_;
  std::u16string param_;
  bool deletable_ = true;
  bool listens_ = false;
  bool in_view_ = true;
  bool missed_tick_ = false;
  Point screen_origin_;
  ButtonElement* button_ = nullptr;
  TextElement* label_ = nullptr;
  Element* image_ = nullptr;
  Element* bad_image_ = nullptr;
  Element* delete_badge_ = nullptr;
  Element* indicator_ = nullptr;
  TextElement* indicator_text_ = nullptr;
  Element* bottom_node_ = nullptr;
};

}  // namespace lv
