#include "home/icons/shortcut_icons.h"

#include "base/file.h"
#include "base/log.h"
#include "device/launch.h"
#include "device/system_state.h"
#include "home/icons/icon_list.h"
#include "home/icons/icon_names.h"
#include "home/icons/system_icon.h"
#include "skin/node_errors.h"
#include "skin/properties.h"
#include "ui/kinds.h"

namespace lv {
namespace {

// Program shortcuts listen for the tick that refreshes a chat program's count.
const IconKindSpec kLink{u"LinkIcon", u"", LabelFrom::shortcut_name, ParamFrom::shortcut, true};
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

IconList* document_icons() {
  Document* document = Document::instance();
  return document ? document->icon_list() : nullptr;
}

// The key's icon from the document's icon list, asking the shell the first time.
IconHandle icon_of(std::u16string_view key) {
  IconList* icons = document_icons();
  return icons ? icons->load_icon_for_key(key) : nullptr;
}

// The failed look: neither the picture nor the system icon, but "bad_image".
void show_failed(PageIcon& icon, SystemIconElement* node) {
  if (node) node->set_visible(false);
  icon.show_bad_image();
}

}  // namespace

// ---- program shortcuts ------------------------------------------------------------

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
  item_.name = shortcut_name(item.shortcut);
  set_label(item_.name);
  if (item_.name == kChatterlyName) {
    counts_sms_ = true;
    set_counter(unread_sms_count());
  }
}

void LinkIcon::draw(RenderSurface& surface, Point origin) {
  if (!looked_up_ && icon_node_->visible() && !icon_node_->hicon()) complete_picture();
  KindIcon::draw(surface, origin);
}

void LinkIcon::complete_picture() {
  looked_up_ = true;
  log() << u"link paint friendly_name " << item_.name << u"\n";
  if (item_.name != u"icon") {
    Document* document = Document::instance();
    item_.target =
        document ? document->parts().shortcut_target_of(*document, item_.shortcut) : std::u16string();
    log() << u"link paint exe_path " << item_.target << u"\n";
    const IconHandle icon = icon_of(item_.shortcut);
    if (icon && !item_.target.empty()) {
      icon_node_->set_hicon(icon, false);
      icon_node_->set_visible(true);
      return;
    }
  }
  image().set_visible(false);
  show_failed(*this, icon_node_);
}

void LinkIcon::on_icon_event(const DocumentEvent& event) {
  if (counts_sms_ && event.has(DocumentEvent::tick)) set_counter(unread_sms_count());
}

bool LinkIcon::clicked() {
  if (!start_program(item_.shortcut, item_.applet)) {
    image().set_visible(false);
    show_failed(*this, icon_node_);
  }
  return true;
}

// ---- settings applets -------------------------------------------------------------

SettingIcon::SettingIcon(Properties& properties, const ItemRecord& item)
    : KindIcon(properties, item, kSetting) {
  icon_node_ = &bind_icon_node(button());
  hide_picture_store(button());
  // An older layout's applet reference as the type is an applet still to be
  // looked up, as "setting" is.
  const bool applet_type = item.kind == u"setting" || item.kind.find(u".cpl,") != std::u16string::npos;
  if (!applet_type) {
    icon_node_->set_visible(false);
    if (is_status_kind(item.kind)) show_skin_picture(button(), image(), item.kind);
  } else {
    image().set_visible(false);
  }
  if (Document* document = Document::instance()) {
    if (const auto entry = document->parts().catalogue_item(*document, u"setting", item.applet))
      set_label(entry->name);
  }
}

void SettingIcon::draw(RenderSurface& surface, Point origin) {
  if (!looked_up_ && icon_node_->visible() && !icon_node_->hicon()) complete_picture();
  KindIcon::draw(surface, origin);
}

void SettingIcon::complete_picture() {
  looked_up_ = true;
  Document* document = Document::instance();
  std::optional<ItemRecord> entry;
  if (document) entry = document->parts().catalogue_item(*document, u"setting", item_.applet);
  IconList* icons = document_icons();
  const IconHandle icon = entry && icons ? icons->icon_for_key(entry->applet) : nullptr;
  if (entry && !entry->applet.empty()) {
    item_ = *entry;
    set_type(entry->kind);
    set_param(entry->applet);
  }
  if (entry && !entry->applet.empty() && icon) {
    icon_node_->set_hicon(icon, false);
  } else {
    image().set_visible(false);
    show_failed(*this, icon_node_);
  }
  set_label(item_.name);
}

bool SettingIcon::clicked() {
  if (!start_program(kControlPanelPath, item_.applet)) {
    image().set_visible(false);
    show_failed(*this, icon_node_);
  }
  return true;
}

// ---- files --------------------------------------------------------------------------

FileIcon::FileIcon(Properties& properties, const ItemRecord& item) : KindIcon(properties, item, kFile) {
  icon_node_ = &bind_icon_node(button());
  image().set_visible(false);
}

void FileIcon::draw(RenderSurface& surface, Point origin) {
  if (!looked_up_ && icon_node_->visible() && !icon_node_->hicon()) complete_picture();
  KindIcon::draw(surface, origin);
}

void FileIcon::complete_picture() {
  looked_up_ = true;
  item_.name = shortcut_name(item_.shortcut);
  log() << u"link paint exe_path " << item_.target << u"\n";
  if (const IconHandle icon = icon_of(item_.shortcut)) {
    icon_node_->set_hicon(icon, false);
  } else {
    image().set_visible(false);
    show_failed(*this, icon_node_);
  }
  set_label(item_.name);
}

bool FileIcon::clicked() {
  if (!start_program(item_.shortcut, item_.applet)) {
    image().set_visible(false);
    show_failed(*this, icon_node_);
  }
  return true;
}

// ---- web addresses --------------------------------------------------------------------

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

bool UrlIcon::clicked() {
  execute_file(address_, u"");
  return true;
}

}  // namespace lv
