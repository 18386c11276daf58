/*
 * Builds the toolkit demo session. ToolkitDemo loads the user's skin and language, then builds a
 * DemoForm on the application's element form stack. The form fills its "list" with kRows
 * skin-loaded rows, opens the edit form from the "form" button and the menu from the other button
 * it listens to. Menu choices either toggle check marks and rebuild the item list, or step through
 * the language and skin submenus. A language or skin change starts reload_, and "Icons" starts
 * open_icons_, so that work runs later from on_timer once the menu has finished.
 */
#include "tools/toolkit_demo.h"

#include <string>
#include <vector>

#include "app/application.h"
#include "base/active.h"
#include "base/log.h"
#include "platform/window/window.h"
#include "skin/properties.h"
#include "tools/icon_demo.h"
#include "tools/toolkit_demo_edit.h"
#include "ui/choice_menus.h"
#include "ui/element_form_stack.h"
#include "ui/form.h"
#include "ui/list_element.h"
#include "ui/menu.h"
#include "ui/text_element.h"

namespace lv {
namespace {

constexpr int kRows = 60;
constexpr std::u16string_view kProduct = u"Lumivale";

class DemoRow final : public ListItem {
 public:
  explicit DemoRow(Properties& properties) : properties_(properties) {}
  void bind(ListElement&, bool) override {
    if (!load_from_skin(properties_, u"ToolkitDemoRow")) return;
    // index() is zero-based, so the first row reads "Row 1" and the last of the kRows rows reads
    // "Row 60".
    const std::string number = std::to_string(index() + 1);
    // The number's digits are ASCII, so widening each char to char16_t gives the same text.
    set_text(u"#text", u"Row " + std::u16string(number.begin(), number.end()));
  }

 private:
  Properties& properties_;
};

class DemoForm final : public Form,
                       public ListProvider,
                       public ButtonListener,
                       public MenuProvider,
                       public TimerListener {
 public:
  DemoForm(Application& application, Properties& properties, ElementFormStack& stack)
      : Form(properties, stack, u"ToolkitDemo"),
        application_(application),
        menu_(*this, 0, properties, stack, u"Menu", u"MenuElement"),
        reload_(*this),
        open_icons_(*this) {
    build();
  }

  void item_activated(ListElement& list, int index) override { list.set_selected(index); }
  std::unique_ptr<ListItem> create_item(ListElement&, int index) override {
    // The list is reset to kRows in bind_parts, so indices past that get no item.
    if (index >= kRows) return nullptr;
    return std::make_unique<DemoRow>(properties());
  }

  // bind_parts gives this listener only to "menu" and "form", so any click not from "form" opens
  // the menu at its top level.
  bool on_click(ButtonElement& button, Point) override {
    if (button.id() == u"form") {
      // Assigning here destroys any earlier edit form, so each click builds a fresh one from the
      // current skin.
      edit_form_ = make_demo_edit_form(properties(), stack());
      edit_form_->show(false, false);
      log() << u"ToolkitDemo fields shown\n";
      return true;
    }
    menu_.open(u"Menu", u"");
    return true;
  }

  void on_select(int, const std::u16string& key, const std::u16string&,
                 std::vector<MenuItemDesc>& items) override {
    // A toggle flips its flag and then falls into the next branch. That branch rebuilds the
    // top-level items, so the check marks show the new state.
    if (key == u"Sound") sound_ = !sound_;
    if (key == u"Vibrate") vibrate_ = !vibrate_;
    if (key == u"Menu" || key == u"Sound" || key == u"Vibrate") {
      items.push_back({u"Sound", u"Sound", u"", u"", true, false, sound_});
      items.push_back({u"Vibrate", u"Vibrate", u"", u"", true, true, vibrate_});
      items.push_back({u"Locked", u"Not available", u"", u"", false, false, false});
      items.push_back({u"Language", u"", u"", u"", true, false, false});
      items.push_back({u"Skin", u"", u"", u"", true, false, false});
      items.push_back({u"Icons", u"Home screen", u"", u"", true, false, false});
      items.push_back(
          {std::u16string(MenuItemElement::kButtonRowKey), u"", u"", u"MenuButtons", true, false, false});
      return;
    }
    if (key == u"Icons") {
      // Not while the menu is still handling the choice.
      open_icons_.start(0.0);
      return;
    }
    if (key == u"Minimize") application_.minimise();
    if (key == u"Exit") platform::post_quit_message(0);
    // The skin is loaded at the current scale shift. Only a successful load schedules the reload,
    // and the lambda's result tells skin_menu_step whether it worked.
    const int shift = properties().scale_shift();
    const auto load_skin = [&](const std::u16string& path) {
      if (!properties().load_skin(path, shift)) return false;
      reload_.start(0.0);
      return true;
    };
    // The language step sees the key first. If it accepts the key and adds no items, a language
    // was picked and a reload is scheduled. If it declines the key and adds nothing, the skin step
    // gets the key.
    if (language_menu_step(properties().language(), kProduct, key, items, u"") && items.empty())
      reload_.start(0.0);
    else if (items.empty())
      skin_menu_step(properties().language(), properties().path(), load_skin, kProduct, key, items, u"");
  }

  // A new skin or language rebuilds every form, the menu too: not while the
  // menu is still handling the choice.
  void on_timer(Timer& timer) override {
    if (&timer == &open_icons_) {
      // The icon form is built on first use and kept, so later openings show the same instance.
      if (!icons_) icons_ = std::make_unique<IconDemoForm>(properties(), stack());
      icons_->show(false, true);
      return;
    }
    properties().send_reload_skin();
  }

  MenuForm& menu() { return menu_; }

 private:
  // "title", "menu" and "form" are optional. "list" is required, and its row count is set to the
  // same kRows bound that create_item checks.
  void bind_parts() override {
    if (auto* title = root().find_child_as<TextElement>(u"title")) title->set_text(u"Lumivale");
    if (auto* list = dynamic_cast<ListElement*>(&root().require_child(u"list"))) {
      list->set_provider(this);
      list->reset(kRows);
    }
    if (auto* button = root().find_child_as<ButtonElement>(u"menu")) button->set_listener(this);
    if (auto* button = root().find_child_as<ButtonElement>(u"form")) button->set_listener(this);
  }

  Application& application_;
  MenuForm menu_;
  std::unique_ptr<Form> edit_form_;
  std::unique_ptr<IconDemoForm> icons_;
  // These flags outlive each rebuilt item list, since on_select reads them every time it refills
  // the top level.
  bool sound_ = true;
  bool vibrate_ = false;
  // Both timers are started with a zero delay, which moves the work out of the menu's own event
  // handling.
  Timer reload_;
  Timer open_icons_;
};

class ToolkitDemo final : public Session {
 public:
  explicit ToolkitDemo(Application& application) {
    // Without a display layer no frame would follow the first: the window's
    // timer draws them instead.
    if (!application.game_base().has_display()) application.set_windowed(false);
    const int shift = application.game_base().screen().scale_shift;
    // Without a user skin the session stays empty and form_ remains null.
    if (!load_user_skin(properties_, shift)) {
      log() << u"ToolkitDemo no skin\n";
      return;
    }
    load_user_language(properties_.language(), kProduct, 0x0409);
    auto* stack = dynamic_cast<ElementFormStack*>(&application.form_stack());
    // The forms need an ElementFormStack; with any other stack no form is built.
    if (!stack) return;
    build_with_skin_fallback(properties_,
                             [&] { form_ = std::make_unique<DemoForm>(application, properties_, *stack); });
    form_->show(false, false);
    log() << u"ToolkitDemo shown\n";
  }

 private:
  Properties properties_;
  std::unique_ptr<DemoForm> form_;
};

}  // namespace

// The form is built inside ToolkitDemo's constructor.
std::unique_ptr<Session> make_toolkit_demo(Application& application) {
  return std::make_unique<ToolkitDemo>(application);
}

}  // namespace lv
