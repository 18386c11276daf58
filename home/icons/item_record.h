// What an icon stands for: the kind of thing and the fields that name it. The
// pages file, the catalogues and the choosers hand these to the icon factory.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lv {

struct ItemRecord {
  std::u16string kind;          // the icon type: "link", "setting", "contact", a status kind, a program alias
  std::u16string applet;        // an applet reference, or the argument text a program is started with
  std::u16string shortcut;      // a shortcut path, a file path, or "title|||||address" for a url
  std::u16string name;          // the shown name
  std::u16string target;        // the program a shortcut starts, once read
  int32_t contact = 0;          // a contact's identifier
  std::u16string contact_text;  // the contact's display text
};

// A record that names only its kind (the status and action icons).
inline ItemRecord item_of_kind(std::u16string_view kind) {
  ItemRecord item;
  item.kind = kind;
  return item;
}

}  // namespace lv
