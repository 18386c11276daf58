/*
 * Builds an icon from one row of the kinds table. The base first gets the type, the parameter
 * chosen by param_from and whether to listen; then the skin node is loaded, the row's children are
 * set visible or hidden, and the label is taken from the source the row names. A tap runs the
 * row's tap function, and a failed start swaps the kind's children and picture for the bad
 * picture.
 */
#include "home/icons/kind_icon.h"

#include <string>

#include "home/icons/icon_actions.h"
#include "skin/properties.h"

namespace lv {
namespace {

// Picks the saved parameter; a contact's identifier is saved as decimal text, e.g. 7 becomes "7".
std::u16string param_of(const ItemRecord& item, ParamFrom from) {
  switch (from) {
    case ParamFrom::none:
      return {};
    case ParamFrom::shortcut:
      return item.shortcut;
    case ParamFrom::applet:
      return item.applet;
    case ParamFrom::contact: {
      const std::string s = std::to_string(item.contact);
      return {s.begin(), s.end()};
    }
  }
  return {};
}

}  // namespace

// E.g. "\\Windows\\Start Menu\\Programs\\Tasks.lnk" gives "Tasks"; a dot at position 0 is kept, so
// ".lnk" stays ".lnk".
std::u16string shortcut_name(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.rfind(u'.');
  if (dot != std::u16string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::u16string(path);
}

KindIcon::KindIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : PageIcon(item.kind, param_of(item, kind.param_from), kind.listens), item_(item), kind_(&kind) {
  set_deletable(kind.deletable);
  build(properties, kind.node);
  // Runs after build, since part() needs the button bound there.
  for (const IconChild& child : kind.children) part(child.id).set_visible(!child.hidden_at_start);
  if (kind.hides_image) image().set_visible(false);
  switch (kind.label_from) {
    case LabelFrom::language:
      set_label(properties.text(kind.label));
      break;
    case LabelFrom::shortcut_name:
      set_label(shortcut_name(item.shortcut));
      break;
    case LabelFrom::shortcut_key:
      set_label(properties.text(shortcut_name(item.shortcut)));
      break;
    case LabelFrom::record_name:
      set_label(item.name);
      break;
    case LabelFrom::setting_name:
      // A layout that kept no name asks the catalogue (an older layout's, or
      // the first start's default icons).
      set_label(item.name.empty() ? setting_name(item.applet, kind.type) : item.name);
      break;
    case LabelFrom::contact_text:
      set_label(item.contact_text);
      break;
  }
}

bool KindIcon::clicked() {
  // A row without a tap leaves the click unhandled; with one, the click counts as handled even
  // when the start fails.
  if (!kind_->tap) return false;
  if (!kind_->tap(*this)) show_failed();
  return true;
}

void KindIcon::show_failed() {
  for (const IconChild& child : kind_->children) part(child.id).set_visible(false);
  show_bad_image();
}

}  // namespace lv
