// The common start of every icon kind: its skin node, its own children with
// their first visibility, its label and its saved parameter, from one row of
// a table. The kinds' behaviour (reading phone state, starting programs)
// builds on this.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "home/icons/item_record.h"
#include "home/icons/page_icon.h"
#include "skin/node_errors.h"

namespace lv {

class Properties;

struct IconChild {
  std::u16string_view id;
  bool hidden_at_start = false;
};

enum class LabelFrom {
  language,       // the language text of `label`
  shortcut_name,  // the shortcut's file name without folder and extension
  shortcut_key,   // the language text whose key is the shortcut name
  record_name,    // the record's name
  contact_text,   // the contact's display text
};

enum class ParamFrom { none, shortcut, contact, applet };

struct IconKindSpec {
  std::u16string_view node;
  std::u16string_view label;
  LabelFrom label_from = LabelFrom::language;
  ParamFrom param_from = ParamFrom::shortcut;
  bool listens = false;
  bool deletable = true;
  bool hides_image = false;  // a state element takes the picture's place
  std::span<const IconChild> children = {};
};

class KindIcon : public PageIcon {
 public:
  KindIcon(Properties& properties, const ItemRecord& item, const IconKindSpec& spec);
  const ItemRecord& item() const { return item_; }

 protected:
  // A mandatory child inside "btnIcon" of a given element kind; a child of
  // another kind is as missing as an absent one.
  template <class T>
  T& child_as(std::u16string_view id) const {
    auto* typed = dynamic_cast<T*>(&part(id));
    if (!typed) throw quarde::NodeNotFound(u"btnIcon", std::u16string(id));
    return *typed;
  }

  ItemRecord item_;
};

// The file name of a path without folder and extension.
std::u16string shortcut_name(std::u16string_view path);

}  // namespace lv
