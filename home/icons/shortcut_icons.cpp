/*
 * Builds the icons for a program shortcut, a settings applet, a file and a web address, and the
 * taps that start them. ShellPictureIcon::draw calls the subclass's complete_picture once, at the
 * first paint that finds "iconnode" visible and still without an icon. That step fetches the
 * shell's icon through the document's icon list and gives it to the node, or falls back to
 * show_failed. The constructors decide beforehand which of the skin's picture and the node is
 * visible, so a kind the skin pictures never reaches the lookup. UrlIcon bypasses the shell and
 * only splits its parameter into a title and an address.
 */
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

// Null without a document, so the lookups below return null instead of failing.
IconList* document_icons() {
  Document* document = Document::instance();
  return document ? document->icon_list() : nullptr;
}

// The key's icon from the document's icon list, asking the shell the first time.
IconHandle icon_of(std::u16string_view key) {
  IconList* icons = document_icons();
  return icons ? icons->load_icon_for_key(key) : nullptr;
}

}  // namespace

// ---- the shell's pictures -----------------------------------------------------------

ShellPictureIcon::ShellPictureIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : KindIcon(properties, item, kind) {
  // The cast gives null when "iconnode" is another element type, which is then reported like a
  // missing node under "btnIcon".
  auto* node = dynamic_cast<SystemIconElement*>(&button().require_child(u"iconnode"));
  if (!node) throw quarde::NodeNotFound(u"btnIcon", u"iconnode");
  icon_node_ = node;
}

void ShellPictureIcon::draw(RenderSurface& surface, Point origin) {
  // looked_up_ is set before complete_picture runs, so a lookup that fails or throws is not
  // repeated on later paints. A node the constructor hid never triggers it.
  if (!looked_up_ && icon_node_->visible() && !icon_node_->hicon()) {
    looked_up_ = true;
    complete_picture();
  }
  KindIcon::draw(surface, origin);
}

void ShellPictureIcon::show_failed() {
  icon_node_->set_visible(false);
  show_bad_image();
}

void ShellPictureIcon::hide_picture_store() {
  if (Element* store = button().find_child(u"pictures")) store->set_visible(false);
}

// A missing child is a node-not-found error.
void ShellPictureIcon::show_skin_picture(std::u16string_view name) {
  // For example, the name "setting" reads the child "image_setting" and copies its picture into
  // "image".
  const std::u16string id = u"image_" + std::u16string(name);
  auto* from = dynamic_cast<ImageElement*>(&button().require_child(id));
  auto* to = dynamic_cast<ImageElement*>(&image());
  if (!from) throw quarde::NodeNotFound(u"btnIcon", id);
  // A missing source throws, but an "image" that is not an ImageElement is skipped silently.
  if (to) to->set_picture(from->picture());
}

namespace icon_taps {

bool start_shortcut(KindIcon& icon) {
  return start_program(icon.item().shortcut, icon.item().applet);
}

// Unlike start_shortcut, this starts the control panel path with the item's applet rather than the
// item's own shortcut.
bool start_applet(KindIcon& icon) {
  return start_program(kControlPanelPath, icon.item().applet);
}

}  // namespace icon_taps

// ---- program shortcuts ------------------------------------------------------------

LinkIcon::LinkIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : ShellPictureIcon(properties, item, kind) {
  // Done for every kind, so the picture store never shows.
  hide_picture_store();
  // For any kind other than "link", the node is hidden, which also keeps draw from looking it up.
  // The skin's picture is used only if is_program_alias accepts the kind; otherwise neither
  // picture shows.
  if (item.kind != u"link") {
    icon_node().set_visible(false);
    if (is_program_alias(item.kind)) show_skin_picture(item.kind);
  } else {
    // Until the shell's icon arrives, at the first paint.
    image().set_visible(false);
  }
  // The shortcut's name replaces the record's name and the label. It also decides whether the icon
  // counts unread SMS.
  item_.name = shortcut_name(item.shortcut);
  set_label(item_.name);
  if (item_.name == kChatterlyName) {
    counts_sms_ = true;
    set_counter(unread_sms_count());
  }
}

void LinkIcon::complete_picture() {
  log() << u"link paint friendly_name " << item_.name << u"\n";
  // A shortcut named "icon" skips the lookup and goes straight to the bad picture.
  if (item_.name != u"icon") {
    Document* document = Document::instance();
    // Without a document the target stays empty, and that alone makes the lookup fail below.
    item_.target =
        document ? document->parts().shortcut_target_of(*document, item_.shortcut) : std::u16string();
    log() << u"link paint exe_path " << item_.target << u"\n";
    const IconHandle icon = icon_of(item_.shortcut);
    // Both the shell icon and a non-empty target are required; the early return skips show_failed.
    if (icon && !item_.target.empty()) {
      icon_node().set_hicon(icon, false);
      icon_node().set_visible(true);
      return;
    }
  }
  show_failed();
}

void LinkIcon::on_icon_event(const DocumentEvent& event) {
  // Only ticks on the chat shortcut matter. Other events are not passed on to KindIcon.
  if (counts_sms_ && event.has(DocumentEvent::tick)) set_counter(unread_sms_count());
}

// ---- settings applets -------------------------------------------------------------

SettingIcon::SettingIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : ShellPictureIcon(properties, item, kind) {
  hide_picture_store();
  // An older layout's applet reference as the type is an applet still to be
  // looked up, as "setting" is.
  const bool applet_type = item.kind == u"setting" || item.kind.find(u".cpl,") != std::u16string::npos;
  // A type that is not an applet reference is hidden from lookup and takes the skin's picture when
  // is_status_kind accepts it.
  if (!applet_type) {
    icon_node().set_visible(false);
    if (is_status_kind(item.kind)) show_skin_picture(item.kind);
  } else {
    image().set_visible(false);
  }
  // The label comes from the catalogue's "setting" entry for the applet. Without a document or an
  // entry, it stays unchanged.
  if (Document* document = Document::instance()) {
    if (const auto entry = document->parts().catalogue_item(*document, u"setting", item.applet))
      set_label(entry->name);
  }
}

void SettingIcon::complete_picture() {
  Document* document = Document::instance();
  std::optional<ItemRecord> entry;
  // The entry is looked up again at paint time, because the constructor keeps nothing of it.
  if (document) entry = document->parts().catalogue_item(*document, u"setting", item_.applet);
  IconList* icons = document_icons();
  const IconHandle icon = entry && icons ? icons->icon_for_key(entry->applet) : nullptr;
  // An entry with an applet replaces the whole record, type and parameter, even when no icon was
  // found. This is how an older layout's reference becomes the catalogue's kind.
  if (entry && !entry->applet.empty()) {
    item_ = *entry;
    set_type(entry->kind);
    set_param(entry->applet);
  }
  if (entry && !entry->applet.empty() && icon)
    icon_node().set_hicon(icon, false);
  else
    show_failed();
  // Set in every case: from the replaced record, or from the original record on failure.
  set_label(item_.name);
}

// ---- files --------------------------------------------------------------------------

FileIcon::FileIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : ShellPictureIcon(properties, item, kind) {
  // Files always use the shell's picture, so only the skin image is hidden.
  image().set_visible(false);
}

void FileIcon::complete_picture() {
  // The label is derived here, at first paint, not in the constructor.
  item_.name = shortcut_name(item_.shortcut);
  log() << u"link paint exe_path " << item_.target << u"\n";
  // Unlike links, no target is required; the icon alone decides.
  if (const IconHandle icon = icon_of(item_.shortcut))
    icon_node().set_hicon(icon, false);
  else
    show_failed();
  set_label(item_.name);
}

// ---- web addresses --------------------------------------------------------------------

UrlIcon::UrlIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : KindIcon(properties, item, kind) {
  const std::u16string& text = item.shortcut;
  // For example, "T|||||A" gives the title "T" and the address "A", since bar + 5 skips the
  // separator. Text without it becomes the title, with an empty address.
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
  // The tap reports success whatever execute_file does.
  execute_file(address_, u"");
  return true;
}

}  // namespace lv
