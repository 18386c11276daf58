#include "home/icons/shortcut_icons.h"

#include "home/icons/icon_names.h"
#include "home/icons/system_icon.h"
#include "skin/node_errors.h"
#include "skin/properties.h"
#include "ui/kinds.h"

namespace lv {
namespace {

const IconKindSpec kLink{u"LinkIcon", u"", LabelFrom::shortcut_name, ParamFrom::shortcut};
const IconKindSpec kSetting{u"LinkIcon", u"", LabelFrom::record_name, ParamFrom::applet};
const IconKindSpec kFile{u"FileIcon", u"", LabelFrom::shortcut_name, ParamFrom::shortcut};
const IconKindSpec kUrl{u"UrlIcon", u"", LabelFrom::record_name, ParamFrom::shortcut};

SystemIconElement& bind_icon_node(Element& button) {
  auto* node = dynamic_cast<SystemIconElement*>(&button.require_child(u"iconnode"));
  if (!node) throw quarde::NodeNotFound(u"btnIcon", u"iconnode");
  return *node;
}

// The "image_" pictures are a store, never drawn themselves.
void hide_picture_store(Element& button) {
  if (Element* store = button.find_child(u"pictures")) store->set_visible(false);
}

// Gives "image" the picture of the child "image_" + kind; a missing child is
// a node-not-found error.
void show_skin_picture(Element& button, Element& image, std::u16string_view kind) {
  const std::u16string id = u"image_" + std::u16string(kind);
  auto* from = dynamic_cast<ImageElement*>(&button.require_child(id));
  auto* to = dynamic_cast<ImageElement*>(&image);
  if (!from) throw quarde::NodeNotFound(u"btnIcon", id);
  if (to) to->set_picture(from->picture());
}

}  // namespace

LinkIcon::LinkIcon(Properties& properties, const ItemRecord& item) : KindIcon(properties, item, kLink) {
  icon_node_ = &bind_icon_node(button());
  hide_picture_store(button());
  if (item.kind != u"link") {
    icon_node_->set_visible(false);
    if (is_program_alias(item.kind)) show_skin_picture(button(), image(), item.kind);
  } else {
    // Until the shell's icon arrives, at the first paint.
    image().set_visible(false);
  }
  if (!item.name.empty()) set_label(item.name);
}

SettingIcon::SettingIcon(Properties& properties, const ItemRecord& item)
    : KindIcon(properties, item, kSetting) {
  icon_node_ = &bind_icon_node(button());
  hide_picture_store(button());
  if (item.kind != u"setting") {
    icon_node_->set_visible(false);
    if (is_status_kind(item.kind)) show_skin_picture(button(), image(), item.kind);
  } else {
    image().set_visible(false);
  }
}

FileIcon::FileIcon(Properties& properties, const ItemRecord& item) : KindIcon(properties, item, kFile) {
  icon_node_ = &bind_icon_node(button());
}

UrlIcon::UrlIcon(Properties& properties, const ItemRecord& item) : KindIcon(properties, item, kUrl) {
  const std::u16string& text = item.shortcut;
  const size_t bar = text.find(u"|||||");
  if (bar == std::u16string::npos) {
    title_ = text;
  } else {
    title_ = text.substr(0, bar);
    address_ = text.substr(bar + 5);
  }
  set_label(title_);
}

}  // namespace lv
