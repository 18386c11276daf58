// Menus: overlay forms that show a list of items and walk a tree of choices
// without knowing it. Each pick asks the provider what to show next: other
// items (a submenu), the same keys again (a state changed, say a check mark
// moved: refreshed in place) or nothing (the menu closes).
//
//   MenuForm menu(provider, 0, properties, stack, u"Menu", u"MenuElement");
//   menu.open(u"Main", u"");   // the provider's answer to "Main" is shown
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/button_element.h"
#include "ui/form.h"
#include "ui/list_element.h"
#include "ui/menu_item_desc.h"

namespace lv {

class MenuProvider {
 public:
  virtual ~MenuProvider() = default;
  // The user chose `key` shown as `text` (or the menu is opened with them);
  // fills `items` with what to show next. An empty key tells that the menu
  // was dismissed; that answer is not shown.
  virtual void on_select(int context, const std::u16string& key, const std::u16string& text,
                         std::vector<MenuItemDesc>& items) = 0;
};

class MenuForm;

// One menu entry: the item's node ("Disabled" appended for a disabled item)
// with its text, separator and check mark; the button row ("Help",
// "Minimize", "Exit") is an item the keyboard cursor passes over.
class MenuItemElement : public ListItem {
 public:
  static constexpr std::u16string_view kButtonRowKey = u"Magic4Buttons";

  explicit MenuItemElement(MenuForm& menu) : menu_(menu) {}
  void bind(ListElement& list, bool again) override;
  const MenuItemDesc& desc() const { return desc_; }
  // The skin node the item was built from.
  const std::u16string& node_name() const { return node_name_; }

 private:
  MenuForm& menu_;
  MenuItemDesc desc_;
  std::u16string node_name_;
};

class MenuForm : public Form, public ListProvider, public ButtonListener {
 public:
  // Builds itself from `menu_node` (parts "panel" and "vlist" required,
  // "caption" and the button "cancel" optional); items without a node name
  // use `item_node`.
  MenuForm(MenuProvider& provider, int context, Properties& properties, ElementFormStack& stack,
           std::u16string menu_node, std::u16string item_node);

  // The provider's answer to (key, text) becomes the menu, shown as an
  // animated overlay.
  void open(const std::u16string& key, const std::u16string& text);
  void select(const std::u16string& key, const std::u16string& text, bool opening);
  // Tells the provider that the menu was dismissed and closes it.
  void cancel();

  const std::vector<MenuItemDesc>& items() const { return items_; }
  // True when the menu's skin has its own cancel button.
  bool has_cancel_button() const { return cancel_ != nullptr; }
  const std::u16string& item_node() const { return item_node_; }
  // The shown text of an item: its text, or the language text of its key.
  std::u16string shown_text(const MenuItemDesc& item);
  // The owner may replace the panel's visibility animation (a point
  // animation out of a tapped icon).
  Element& panel() { return *panel_; }
  ListElement& list() { return *list_; }
  Element* caption() const { return caption_; }

  // ---- ListProvider -----------------------------------------------------------
  void item_activated(ListElement& list, int index) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;

  // ---- ButtonListener: "cancel" and the button row -------------------------
  bool on_click(ButtonElement& button, Point position) override;

  bool on_key(const KeyEvent& event) override;
  void after_input() override;

 private:
  void bind_parts() override;
  void set_caption(const std::u16string& text);

  struct Choice {
    std::u16string key;
    std::u16string text;
    bool cancel = false;
  };

  MenuProvider& provider_;
  int context_;
  std::u16string item_node_;
  std::vector<MenuItemDesc> items_;
  Element* panel_ = nullptr;
  Element* caption_ = nullptr;
  ListElement* list_ = nullptr;
  ButtonElement* cancel_ = nullptr;
  // A button click is acted on once the button's event is over: the next
  // items replace the element that holds the button.
  std::optional<Choice> pending_;
};

}  // namespace lv
