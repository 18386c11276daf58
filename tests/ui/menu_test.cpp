// Menus over the default skin: refreshing in place, submenus, closing on an
// empty answer, dismissal by the back key and by "cancel", disabled items,
// texts from the language and the button row.
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/keys.h"
#include "skin/node_errors.h"
#include "tests/testing/input.h"
#include "tests/testing/skin_fixture.h"
#include "ui/element_form_stack.h"
#include "ui/text_element.h"

namespace {

using namespace lv;

// "Main": a check box item, a disabled item, items whose texts come from
// the language, the submenu "More" and the button row. "Sound" toggles its
// mark and answers the same keys; "More" opens two items; "Deep" answers
// nothing; every other key (the row's buttons) nothing too.
class Provider : public MenuProvider {
 public:
  void on_select(int context, const std::u16string& key, const std::u16string& text,
                 std::vector<MenuItemDesc>& items) override {
    EXPECT_EQ(context, 7);
    calls.push_back(key + u"|" + text);
    if (key == u"Sound") sound = !sound;
    if (key == u"Main" || key == u"Sound") {
      items.push_back({u"Sound", u"Sound on", u"", u"", true, false, sound});
      items.push_back({u"Locked", u"Locked", u"", u"", false, false, false});
      items.push_back({u"Cancel", u"", u"", u"", true, false, false});    // the language's text
      items.push_back({u"NoSuchKey", u"", u"", u"", true, true, false});  // the key itself
      items.push_back({u"More", u"", u"", u"", true, false, false});
      items.push_back(
          {std::u16string(MenuItemElement::kButtonRowKey), u"", u"", u"MenuButtons", true, false, false});
    } else if (key == u"More") {
      items.push_back({u"Deep", u"Deep", u"", u"", true, false, false});
      items.push_back({u"Other", u"Other", u"", u"", true, false, false});
    }
  }
  std::vector<std::u16string> calls;
  bool sound = false;
};

class MenuTest : public testing_support::SkinTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_bundled_skin());
    ASSERT_TRUE(properties_.language().load(u"%app_path%/english.lng"));
    stack_.set_screen_size({240, 320});
    stack_.show_form(main_, false, false);
    menu_ = std::make_unique<MenuForm>(provider_, 7, properties_, stack_, u"Menu", u"MenuElement");
    input_.on_frame([this] { stack_.render(screen_); });
  }
  // Frames until every animation has ended.
  void settle() { input_.tick(20); }
  MenuItemElement& item(int index) {
    auto* item = dynamic_cast<MenuItemElement*>(menu_->list().item_at_index(index));
    EXPECT_NE(item, nullptr) << index;
    return *item;
  }
  std::u16string text_of(Element& e) { return e.find_child_as<TextElement>(u"#text")->text(); }
  void tap(const Element& e) { input_.tap({e.x() + e.width() / 2, e.y() + e.height() / 2}); }
  // Items are laid out at 0, 0 and placed by the list when it draws: the
  // screen point of the middle of `part` of a live item.
  Point on_screen(MenuItemElement& item, const Element& part) {
    const ListElement& list = menu_->list();
    int top = list.y() + static_cast<int>(list.scroll());
    for (size_t i = 0; i < list.live_count() && &list.live_item(i) != &item; ++i)
      top += static_cast<int>(list.live_height(i));
    return {list.x() + part.x() + part.width() / 2, top + part.y() + part.height() / 2};
  }

  ElementFormStack stack_;
  ScreenRoot main_;
  Provider provider_;
  std::unique_ptr<MenuForm> menu_;
  RenderSurface screen_{Size{240, 320}};
  testing_support::InputDriver input_{stack_, 0.05};
};

TEST_F(MenuTest, OpensWithTheProvidersAnswerAndTakesTextsFromTheLanguage) {
  menu_->open(u"Main", u"");
  EXPECT_EQ(provider_.calls, std::vector<std::u16string>{u"Main|Main"});
  EXPECT_TRUE(stack_.top_is_overlay());
  EXPECT_EQ(stack_.top(), &menu_->root());
  settle();
  ASSERT_EQ(menu_->list().count(), 6);
  EXPECT_EQ(text_of(item(0)), u"Sound on");
  EXPECT_EQ(text_of(item(2)), u"Cancel");
  EXPECT_EQ(text_of(item(3)), u"NoSuchKey");
  EXPECT_EQ(static_cast<TextElement*>(menu_->caption())->text(), u"Main");
  // Disabled items come from the node with "Disabled" appended and cannot be chosen.
  EXPECT_EQ(item(0).node_name(), u"MenuElement");
  EXPECT_EQ(item(1).node_name(), u"MenuElementDisabled");
  menu_->item_activated(menu_->list(), 1);
  EXPECT_EQ(provider_.calls.size(), 1u);
  // Marks and separators follow the items.
  EXPECT_FALSE(item(0).require_child(u"checked").visible());
  EXPECT_TRUE(item(3).require_child(u"separator").visible());
  EXPECT_FALSE(item(0).require_child(u"separator").visible());
  // The button row is no stop for the keyboard cursor.
  EXPECT_TRUE(item(4).cursor_stop());
  EXPECT_FALSE(item(5).cursor_stop());
}

TEST_F(MenuTest, AnIdenticalAnswerRefreshesTheItemsInPlaceWithoutAnimation) {
  menu_->open(u"Main", u"");
  settle();
  MenuItemElement* first = &item(0);
  input_.tap(on_screen(*first, *first));
  EXPECT_EQ(provider_.calls.back(), u"Sound|Sound on");
  EXPECT_EQ(&item(0), first) << "the live item was kept";
  EXPECT_TRUE(item(0).require_child(u"checked").visible());
  EXPECT_TRUE(menu_->panel().visible());
  EXPECT_TRUE(menu_->panel().visibility_animation()->finished());
  EXPECT_EQ(static_cast<TextElement*>(menu_->caption())->text(), u"Sound on");
}

TEST_F(MenuTest, ASubmenuReplacesTheItemsAndAnEmptyAnswerCloses) {
  menu_->open(u"Main", u"");
  settle();
  menu_->item_activated(menu_->list(), 4);
  EXPECT_EQ(provider_.calls.back(), u"More|More");
  EXPECT_EQ(menu_->list().count(), 2);
  EXPECT_FALSE(menu_->panel().visibility_animation()->finished()) << "the panel comes in again";
  settle();
  EXPECT_EQ(text_of(item(0)), u"Deep");
  menu_->item_activated(menu_->list(), 0);
  EXPECT_EQ(provider_.calls.back(), u"Deep|Deep");
  EXPECT_FALSE(menu_->is_open());
  EXPECT_EQ(stack_.top(), &main_);
}

TEST_F(MenuTest, TheBackKeyAndCancelDismissAndTheProviderSeesIt) {
  for (const bool by_key : {true, false}) {
    provider_.calls.clear();
    menu_->open(u"Main", u"");
    settle();
    if (by_key) {
      EXPECT_TRUE(input_.key(key_backspace));
    } else {
      tap(menu_->root().require_child(u"cancel"));
    }
    EXPECT_EQ(provider_.calls, (std::vector<std::u16string>{u"Main|Main", u"|"})) << by_key;
    EXPECT_FALSE(menu_->is_open()) << by_key;
    EXPECT_TRUE(main_.visible()) << by_key;
  }
}

TEST_F(MenuTest, AButtonOfTheRowSelectsItsIdWithItsText) {
  menu_->open(u"Main", u"");
  settle();
  MenuItemElement& row = item(5);
  input_.tap(on_screen(row, row.require_child(u"Exit")));
  EXPECT_EQ(provider_.calls.back(), u"Exit|Exit");
  EXPECT_FALSE(menu_->is_open());
}

TEST_F(MenuTest, ANewSkinRebuildsTheOpenMenuAndOneWithoutItsNodeIsRefused) {
  menu_->open(u"Main", u"");
  settle();
  const Element* old_panel = &menu_->panel();
  ASSERT_TRUE(load_bundled_skin());
  properties_.send_reload_skin();
  EXPECT_NE(&menu_->panel(), old_panel);
  EXPECT_TRUE(menu_->is_open());
  settle();
  EXPECT_EQ(menu_->list().count(), 6);
  EXPECT_EQ(text_of(item(0)), u"Sound on");

  ASSERT_TRUE(load_skin_xml(R"(<skin><node name="Other"><string name="type" value="node"/></node></skin>)"));
  EXPECT_THROW(properties_.send_reload_skin(), quarde::NodeNotFound);
}

}  // namespace
