// The common start of every icon kind: one row of the kinds table says its
// type, skin node, own children with their first visibility, label, saved
// parameter and, for the plain kinds, what the phone shows on it and what a
// tap does. The kinds' behaviour (reading phone state, starting programs)
// builds on this.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "home/icons/item_record.h"
#include "home/icons/page_icon.h"
#include "skin/node_errors.h"

namespace lv {

class KindIcon;
class Properties;
struct IconKind;

struct IconChild {
  std::u16string_view id;
  bool hidden_at_start = false;
};

enum class LabelFrom {
  language,       // the language text of `label`
  shortcut_name,  // the shortcut's file name without folder and extension
  shortcut_key,   // the language text whose key is the shortcut name
  record_name,    // the record's name
  setting_name,   // the record's name, else the settings catalogue's name of its applet (or the kind's)
  contact_text,   // the contact's display text
};

enum class ParamFrom { none, shortcut, contact, applet };

using IconMaker = std::unique_ptr<PageIcon> (*)(Properties&, const ItemRecord&, const IconKind&);
// What the phone shows on a counter (the count) or a multi-state kind (the state's index).
using IconReader = int (*)();
// What a tap does; false: the start failed, and the icon shows so.
using IconTap = bool (*)(KindIcon&);

// One row of the kinds table (icon_factory.cpp). Rows live as long as the program.
struct IconKind {
  std::u16string_view type = {};   // as pages.db saves it
  std::u16string_view node = {};   // the skin node the icon is built from
  std::u16string_view label = {};  // the language key, for LabelFrom::language
  LabelFrom label_from = LabelFrom::language;
  ParamFrom param_from = ParamFrom::shortcut;
  bool deletable = true;
  bool listens = false;      // hears the document's events for as long as it lives
  bool hides_image = false;  // a state element takes the picture's place
  std::span<const IconChild> children = {};
  IconMaker make = nullptr;
  IconReader read = nullptr;
  IconTap tap = nullptr;
};

// A kind built from its row; a plain kind's tap is the row's.
class KindIcon : public PageIcon {
 public:
  KindIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  const ItemRecord& item() const { return item_; }
  const IconKind& kind() const { return *kind_; }

 protected:
  // Runs the row's tap; a kind without one does nothing.
  bool clicked() override;
  // The look of a failed start: the picture and the kind's own children
  // give way to "bad_image".
  virtual void show_failed();

  // A mandatory child inside "btnIcon" of a given element kind; a child of
  // another kind is as missing as an absent one.
  template <class T>
  T& child_as(std::u16string_view id) const {
    auto* typed = dynamic_cast<T*>(&part(id));
    if (!typed) throw quarde::NodeNotFound(u"btnIcon", std::u16string(id));
    return *typed;
  }

  ItemRecord item_;

 private:
  const IconKind* kind_;
};

// The file name of a path without folder and extension.
std::u16string shortcut_name(std::u16string_view path);

}  // namespace lv
