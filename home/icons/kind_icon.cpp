#include "home/icons/kind_icon.h"

#include <string>

#include "skin/properties.h"

namespace lv {
namespace {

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

std::u16string shortcut_name(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) path.remove_prefix(slash + 1);
  const size_t dot = path.rfind(u'.');
  if (dot != std::u16string_view::npos && dot > 0) path = path.substr(0, dot);
  return std::u16string(path);
}

KindIcon::KindIcon(Properties& properties, const ItemRecord& item, const IconKindSpec& spec)
    : PageIcon(item.kind, param_of(item, spec.param_from), spec.listens), item_(item) {
  set_deletable(spec.deletable);
  build(properties, spec.node);
  for (const IconChild& child : spec.children) part(child.id).set_visible(!child.hidden_at_start);
  if (spec.hides_image) image().set_visible(false);
  switch (spec.label_from) {
    case LabelFrom::language:
      set_label(properties.text(spec.label));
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
    case LabelFrom::contact_text:
      set_label(item.contact_text);
      break;
  }
}

}  // namespace lv
