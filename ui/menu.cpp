/*
 * Shows a menu form whose entries come from a provider. The form keeps the provider's item
 * descriptions in items_ and hands them to its ListElement as the list's provider. Each list item
 * builds itself from a skin node when it is bound to an index. Activating an item, or clicking a
 * row button (held until after_input), leads to select. select asks the provider again and then
 * refreshes the items in place, restarts the panel with the new items, or closes the menu when the
 * answer is empty.
 */
#include "ui/menu.h"

#include "skin/node_errors.h"
#include "ui/element_form_stack.h"
#include "ui/text_element.h"

namespace lv {
namespace {

// Ids of the button-row children. An item that has all three of them is not a cursor stop.
constexpr std::u16string_view kRowButtons[] = {u"Help", u"Minimize", u"Exit"};

// Compares only the keys, position by position. Changed texts, check marks or enabled states still
// count as the same keys.
bool same_keys(const std::vector<MenuItemDesc>& a, const std::vector<MenuItemDesc>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].key != b[i].key) return false;
  return true;
}

}  // namespace

// ---- items ------------------------------------------------------------------

void MenuItemElement::bind(ListElement&, bool) {
  const int i = index();
  // An index outside items_ leaves the item as it was.
  if (i < 0 || static_cast<size_t>(i) >= menu_.items().size()) return;
  desc_ = menu_.items()[static_cast<size_t>(i)];
  // A disabled entry loads its node name with "Disabled" appended, and a missing node throws.
  node_name_ = desc_.node_name.empty() ? menu_.item_node() : desc_.node_name;
  if (!desc_.enabled) node_name_ += u"Disabled";
  if (!load_from_skin(menu_.properties(), node_name_)) throw quarde::NodeNotFoundInSkin(node_name_);
  if (desc_.key != kButtonRowKey) set_text(u"#text", menu_.shown_text(desc_));
  if (Element* separator = find_child(u"separator")) separator->set_visible(desc_.separator);
  if (Element* checked = find_child(u"checked")) checked->set_visible(desc_.checked);
  int buttons = 0;
  for (std::u16string_view id : kRowButtons) {
    if (auto* button = find_child_as<ButtonElement>(id)) {
      // Row-button clicks go to the menu's on_click.
      button->set_listener(&menu_);
      ++buttons;
    }
  }
  set_cursor_stop(buttons != static_cast<int>(std::size(kRowButtons)));
}

// ---- the menu ---------------------------------------------------------------

MenuForm::MenuForm(MenuProvider& provider, int context, Properties& properties, ElementFormStack& stack,
                   std::u16string menu_node, std::u16string item_node)
    : Form(properties, stack, std::move(menu_node), Node::optional),
      provider_(provider),
      context_(context),
      item_node_(std::move(item_node)) {
  build();
}

void MenuForm::bind_parts() {
  panel_ = &root().require_child(u"panel");
  caption_ = root().find_child(u"caption");
  list_ = dynamic_cast<ListElement*>(&root().require_child(u"vlist"));
  if (!list_) throw quarde::NodeNotFound(node_name(), u"vlist");
  cancel_ = root().find_child_as<ButtonElement>(u"cancel");
  if (cancel_) cancel_->set_listener(this);
  // The left soft key chooses the item under the cursor, the right cancels.
  set_key_buttons({nullptr, cancel_, nullptr, list_});
  // The rebuilt list shows the items the menu holds.
  list_->set_provider(this);
  // Sets the list's count to the size of items_.
  list_->reset(static_cast<int>(items_.size()));
}

std::u16string MenuForm::shown_text(const MenuItemDesc& item) {
  return item.text.empty() ? properties().text(item.key) : item.text;
}

void MenuForm::set_caption(const std::u16string& text) {
  if (!caption_) return;
  // The caption is either a text element itself or an element with a "#text" part.
  if (auto* t = dynamic_cast<TextElement*>(caption_))
    t->set_text(text);
  else
    caption_->set_text(u"#text", text);
}

void MenuForm::open(const std::u16string& key, const std::u16string& text) {
  select(key, text, true);
}

void MenuForm::select(const std::u16string& key, const std::u16string& text, bool opening) {
  const std::u16string shown = text.empty() ? properties().text(key) : text;
  std::vector<MenuItemDesc> next;
  provider_.on_select(context_, key, shown, next);
  // After the swap, next holds the previous items, so same_keys below compares the new answer with
  // the old one.
  items_.swap(next);
  if (!opening && same_keys(items_, next)) {
    // Only states changed (a check mark moved): refreshed in place.
    set_caption(shown);
    list_->refresh_all();
    return;
  }
  set_caption(shown);
  // A panel still coming in would turn back when shown again: it starts over.
  if (VisibilityAnimation* running = panel_->visibility_animation(); running && !running->finished())
    panel_->set_visibility_animation(running->clone());
  panel_->set_visible(false);
  list_->reset(static_cast<int>(items_.size()));
  // An empty answer closes the menu.
  if (items_.empty()) {
    close(true);
    return;
  }
  if (opening)
    show(true, true);
  else
    root().invalidate_layout();
  // Every new set of items brings the panel in again with its animation.
  panel_->set_visible_animated(true);
}

void MenuForm::cancel() {
  std::vector<MenuItemDesc> ignored;
  // The empty key tells the provider the menu was dismissed, and its answer is dropped.
  provider_.on_select(context_, u"", u"", ignored);
  close(true);
}

void MenuForm::item_activated(ListElement&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return;
  // select is handed a copy of the entry, not references into items_, which it replaces. Disabled
  // entries do nothing.
  const MenuItemDesc item = items_[static_cast<size_t>(index)];
  if (!item.enabled) return;
  select(item.key, item.text, false);
}

std::unique_ptr<ListItem> MenuForm::create_item(ListElement&, int index) {
  // Null for an index beyond items_ makes the list shrink by one. The new item gets its contents
  // in bind.
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return nullptr;
  return std::make_unique<MenuItemElement>(*this);
}

bool MenuForm::on_click(ButtonElement& button, Point) {
  if (&button == cancel_)
    pending_ = Choice{{}, {}, true};
  else
    pending_ = Choice{button.id(), button.button_text(), false};
  return true;
}

bool MenuForm::on_key(const KeyEvent& event) {
  // Only a backspace press is handled. Other keys return false.
  if (event.code != key_backspace || !event.down) return false;
  cancel();
  return true;
}

void MenuForm::after_input() {
  if (!pending_) return;
  // The pending choice is cleared before it is acted on, so it runs only once.
  const Choice choice = std::move(*pending_);
  pending_.reset();
  if (choice.cancel)
    cancel();
  else
    select(choice.key, choice.text, false);
}

}  // namespace lv
