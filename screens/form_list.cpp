/*
 * Lets the user check programs or settings from a catalogue to add as home icons. open stores the
 * catalogue and kind. collect then builds the entries as pairs of catalogue key and shown name,
 * sorted by the lower-cased name, with same-named entries told apart. Each row is an AppletItem
 * carrying its check state, and Enter toggles it. "btnBack" calls finish, which broadcasts the
 * checked keys with add_program_icons and closes. A refresh_list event collects again and keeps
 * the checks by key, while a locking event closes the form without broadcasting.
 */
#include "screens/form_list.h"

#include <algorithm>
#include <map>

#include "base/log.h"
#include "device/device_control.h"
#include "home/icons/icon_list.h"
#include "home/icons/system_icon.h"
#include "platform/clock.h"
#include "platform/unicode.h"
#include "skin/language.h"
#include "skin/node_errors.h"
#include "ui/element_form_stack.h"
#include "ui/kinds.h"
#include "ui/text_element.h"

namespace lv {

namespace {

// The picture node of an entry shown without an icon: "image_" + kind, for
// the profile the current sound profile's digit after it.
std::u16string picture_node(std::u16string_view kind) {
  std::u16string id = u"image_" + std::u16string(kind);
  // The profile is clamped to 0..2. For example, profile 5 gives "image_profile2".
  if (kind == u"profile") id += static_cast<char16_t>(u'0' + std::clamp(get_profile(), 0, 2));
  return id;
}

// One entry: "AppletItem" with its picture, name and check mark.
class AppletItem final : public ListItem {
 public:
  AppletItem(Properties& properties, ItemRecord record, std::u16string shown, bool checked)
      : properties_(properties), record_(std::move(record)), shown_(std::move(shown)), checked_(checked) {}

  // Unlike the other lists, a missing skin node or "iconnode" throws instead of leaving the row
  // empty.
  void bind(ListElement&, bool again) override {
    if (!again && !load_from_skin(properties_, u"AppletItem"))
      throw quarde::NodeNotFoundInSkin(u"AppletItem");
    auto* icon = dynamic_cast<SystemIconElement*>(&require_child(u"iconnode"));
    auto* name = dynamic_cast<TextElement*>(&require_child(u"name"));
    Element& checked = require_child(u"checked");
    auto* image = dynamic_cast<ImageElement*>(&require_child(u"image"));
    if (!icon) throw quarde::NodeNotFound(u"AppletItem", u"iconnode");
    checked.set_visible(checked_);
    if (name) name->set_text(shown_);
    // Links and settings show their own icon, looked up in the icon list by shortcut or by applet.
    // Any other kind copies a picture from its "image_" node in the skin.
    const bool own_icon = record_.kind == u"link" || record_.kind == u"setting";
    if (own_icon) {
      const std::u16string& key = record_.kind == u"link" ? record_.shortcut : record_.applet;
      IconHandle handle = nullptr;
      if (Document* document = Document::instance()) {
        if (IconList* icons = document->icon_list()) handle = icons->load_icon_for_key(key);
      }
      icon->set_hicon(handle, false);
      icon->set_visible(true);
      if (image) image->set_visible(false);
    } else {
      icon->set_visible(false);
      const std::u16string id = picture_node(record_.kind);
      auto* from = dynamic_cast<ImageElement*>(&require_child(id));
      if (!from) throw quarde::NodeNotFound(u"AppletItem", id);
      if (image) {
        image->set_picture(from->picture());
        image->set_visible(true);
      }
    }
    // The "image_" pictures are a store, never drawn themselves.
    if (Element* store = find_child(u"pictures")) store->set_visible(false);
  }

  void set_checked(bool on) { checked_ = on; }

 private:
  Properties& properties_;
  ItemRecord record_;
  std::u16string shown_;  // the name as listed
  bool checked_;
};

// What tells an entry apart from another of the same name: the applet's
// library ("bthpanel"), else the shortcut's file name; the applet's whole
// reference where two come from one library.
std::u16string distinction(const ItemRecord& item, bool whole) {
  if (!item.applet.empty()) {
    if (whole) return item.applet;
    const size_t comma = item.applet.find(u',');
    // Only the part before the first comma goes to base_name, so two references into one library
    // give the same short detail.
    return base_name(comma == std::u16string::npos ? item.applet : item.applet.substr(0, comma));
  }
  return item.shortcut.empty() ? std::u16string() : base_name(item.shortcut);
}

// Entries whose shown names are the same (two "Bluetooth" applets) each say
// what tells them apart after the name.
void tell_apart(const Catalogue& catalogue, std::vector<std::pair<std::u16string, std::u16string>>& entries) {
  std::map<std::u16string, std::vector<size_t>> by_name;
  // Names are grouped lower-cased, so names that differ only in case count as the same.
  for (size_t i = 0; i < entries.size(); ++i) by_name[platform::to_lower(entries[i].second)].push_back(i);
  for (const auto& [name, same] : by_name) {
    if (same.size() < 2) continue;
    std::vector<std::u16string> details;
    for (size_t i : same) {
      const auto it = catalogue.find(entries[i].first);
      details.push_back(it == catalogue.end() ? std::u16string() : distinction(it->second, false));
    }
    for (size_t k = 0; k < same.size(); ++k) {
      std::u16string detail = details[k];
      // A short detail shared within the group is replaced by the whole applet reference. Entries
      // with no catalogue item or an empty detail get no suffix.
      if (std::count(details.begin(), details.end(), detail) > 1) {
        const auto it = catalogue.find(entries[same[k]].first);
        if (it != catalogue.end()) detail = distinction(it->second, true);
      }
      if (!detail.empty()) entries[same[k]].second += u" (" + detail + u")";
    }
  }
}

}  // namespace

FormList::FormList(Properties& properties, ElementFormStack& stack) : Form(properties, stack, u"FormList") {
  const uint32_t started = platform::tick_count();
  build();
  if (Document* document = Document::instance()) document->add_listener(this);
  log() << u"load FormList " << static_cast<unsigned long long>(platform::tick_count() - started) << u"\n";
}

FormList::~FormList() {
  if (Document* document = Document::instance()) document->remove_listener(this);
}

void FormList::bind_parts() {
  auto* back = dynamic_cast<ButtonElement*>(&root().require_child(u"btnBack"));
  if (!back) throw quarde::NodeNotFound(u"FormList", u"btnBack");
  back->set_listener(this);
  list_ = dynamic_cast<ListElement*>(&root().require_child(u"listApps"));
  if (!list_) throw quarde::NodeNotFound(u"FormList", u"listApps");
  list_->set_provider(this);
  list_->reset(static_cast<int>(entries_.size()));
  // Enter checks the row under the cursor; either soft key or Back is done.
  set_key_buttons({back, back, back, list_});
}

void FormList::collect() {
  // Checked keys are saved before entries_ is rebuilt, so checks survive a recollect even when
  // rows move.
  std::vector<std::u16string> was_checked;
  for (size_t i = 0; i < entries_.size(); ++i)
    if (checked_[i]) was_checked.push_back(entries_[i].first);
  // Listed and sorted by the name the user reads (the language's text);
  // each name is lowered once, not once per comparison: thousands of
  // shortcuts sort in a few milliseconds.
  std::vector<std::pair<std::u16string, std::u16string>> found;
  if (catalogue_) {
    found.reserve(catalogue_->size());
    for (const auto& [key, item] : *catalogue_) found.emplace_back(key, properties().text(item.name));
    tell_apart(*catalogue_, found);
  }
  std::vector<std::pair<std::u16string, size_t>> keyed;
  keyed.reserve(found.size());
  for (size_t i = 0; i < found.size(); ++i) keyed.emplace_back(platform::to_lower(found[i].second), i);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  entries_.clear();
  entries_.reserve(keyed.size());
  for (const auto& [lowered, at] : keyed) entries_.push_back(std::move(found[at]));
  checked_.assign(entries_.size(), false);
  if (was_checked.empty()) return;
  // Sorted once so each new entry is matched by binary search rather than a linear scan.
  std::sort(was_checked.begin(), was_checked.end());
  for (size_t i = 0; i < entries_.size(); ++i)
    checked_[i] = std::binary_search(was_checked.begin(), was_checked.end(), entries_[i].first);
}

void FormList::open(const Catalogue* catalogue, std::u16string_view kind) {
  catalogue_ = catalogue;
  kind_ = kind;
  entries_.clear();
  checked_.clear();
  collect();
  // The list is reset only after collect, because create_item reads entries_ and checked_.
  if (list_) list_->reset(static_cast<int>(entries_.size()));
  // The title is the skin's choice.
  if (auto* title = dynamic_cast<TextElement*>(root().find_child(u"title")))
    title->set_text(properties().text(kind_ == u"link" ? u"Applications" : u"Settings"));
  showing_ = true;
  if (!is_open()) show(false, true);
}

std::unique_ptr<ListItem> FormList::create_item(ListElement&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size() || !catalogue_) return nullptr;
  const auto it = catalogue_->find(entries_[static_cast<size_t>(index)].first);
  if (it == catalogue_->end()) return nullptr;
  // The row gets its own copy of the catalogue record, its shown name and its check state at
  // creation.
  return std::make_unique<AppletItem>(properties(), it->second, entries_[static_cast<size_t>(index)].second,
                                      checked_[static_cast<size_t>(index)]);
}

void FormList::item_activated(ListElement& list, int index) {
  if (index < 0 || static_cast<size_t>(index) >= checked_.size()) return;
  checked_[static_cast<size_t>(index)] = !checked_[static_cast<size_t>(index)];
  // A live row's own flag is updated as well, because a rebind reuses that flag.
  if (auto* item = dynamic_cast<AppletItem*>(list.item_at_index(index)))
    item->set_checked(checked_[static_cast<size_t>(index)]);
  list.refresh(index);
}

bool FormList::on_click(ButtonElement&, Point) {
  finish();
  return true;
}

void FormList::finish() {
  DocumentEvent event;
  event.set(DocumentEvent::add_program_icons);
  event.kind = kind_;
  // Keys are sent in the list's sorted order, one for each checked row.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (checked_[i]) event.names.push_back(entries_[i].first);
  if (Document* document = Document::instance()) document->broadcast(event);
  showing_ = false;
  close(true);
}

void FormList::on_document_refresh(const DocumentEvent& event) {
  if (event.has(DocumentEvent::refresh_list) && showing_) {
    collect();
    if (list_) list_->reset(static_cast<int>(entries_.size()));
  }
  // A lock closes the form without broadcasting, so the checks made so far are not added.
  if (event.has(DocumentEvent::locking) && showing_) {
    showing_ = false;
    close(false);
  }
}

}  // namespace lv
