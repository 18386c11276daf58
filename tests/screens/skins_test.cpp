// Both bundled skins carry every node the five screens need: each builds and
// opens with its rows made.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "screens/form_calendar.h"
#include "screens/form_contact.h"
#include "screens/form_contacts_list.h"
#include "screens/form_favorites.h"
#include "screens/form_finder.h"
#include "screens/form_first.h"
#include "tests/screens/screens_fixture.h"
#include "ui/button_element.h"
#include "ui/list_element.h"

namespace {

namespace pim = platform::pim;

// Overrides the fixture's skin_name, so the base set-up loads the skin named by the test
// parameter.
class BundledSkinScreens : public testing_support::ScreensTest,
                           public ::testing::WithParamInterface<std::string> {
 protected:
  std::string skin_name() const override { return GetParam(); }
};

TEST_P(BundledSkinScreens, EveryScreenBuildsAndShowsItsRows) {
  // The contact has two fields besides its name, and the card is later expected to have a row at
  // index 2.
  const uint32_t oid =
      add_contact_with(u"Ann", u"Lee", {{pim::prop::mobile_tel, u"1"}, {pim::prop::email1, u"a@b"}});
  const uint64_t now = testing_support::g_now.units();
  // The appointment runs from one to two hours after the fixture's clock, so it is still ahead
  // when the calendar opens.
  add_appointment(u"Soon", now + testing_support::kHour, now + 2 * testing_support::kHour);
  start();
  lv::FormContactsList contacts(properties_, stack_);
  lv::FormContact card(properties_, stack_);
  lv::FormCalendar calendar(properties_, stack_);
  lv::FormFavorites favorites(properties_, stack_);
  lv::FormFinder finder(properties_, stack_);

  contacts.open();
  frame();
  EXPECT_NE(contacts.list().item_at_index(0), nullptr);
  // Closes the contacts list by clicking the skin's btnBack node; require_as throws if the skin
  // lacks that node.
  contacts.on_click(lv::require_as<lv::ButtonElement>(contacts.root(), u"btnBack"), {});
  card.open(document_->contact_book()->contact_by_oid(oid), {10, 10});
  // Twenty frames of 0.02 s each give 0.4 s of ticks and draws, which is when the card's rows get
  // made.
  frame(20);
  EXPECT_NE(card.list().item_at_index(2), nullptr);
  card.close(false);
  calendar.open({});
  frame(20);
  EXPECT_NE(calendar.list().item_at_index(1), nullptr);
  calendar.close(false);
  favorites.open();
  frame();
  EXPECT_NE(favorites.list().item_at_index(0), nullptr);
  favorites.close(false);
  finder.open();
  finder.show_folder(u"\\My Documents");
  frame();
  // A fourth row must exist in the finder's list after it shows that folder.
  EXPECT_NE(finder.list().item_at_index(3), nullptr);
}

// The gesture guide's rows are as tall as their texts wrap: on a 240 x 320
// screen all four show above the OK button in either language, none cut by
// the list's end.
TEST_P(BundledSkinScreens, TheGuidesRowsAllShowOnAPocketPcScreen) {
  start();
  // The same checks run once per language file loaded into properties_.
  for (const char16_t* language : {u"%app_path%/english.lng", u"%app_path%/russian.lng"}) {
    SCOPED_TRACE(platform::to_utf8(language));
    ASSERT_TRUE(properties_.language().load(language));
    lv::FormFirst guide(properties_, stack_, [] {});
    guide.show_guide(true);
    frame(30);
    auto& list = lv::require_as<lv::ListElement>(guide.root(), u"listGesture");
    // kRows - 1 is the last of the guide's rows; it must exist before the heights below are read.
    ASSERT_NE(list.item_at_index(lv::FormFirst::kRows - 1), nullptr);
    // If the content is no taller than the list, no row is cut off by the list's end.
    EXPECT_LE(list.content_height(), list.height());
    // Every row is at least 48 pixels tall.
    for (int i = 0; i < lv::FormFirst::kRows; ++i) EXPECT_GE(list.item_at_index(i)->height(), 48) << i;
    // The guide is hidden and left 30 frames before the next language builds a new FormFirst.
    guide.show_guide(false);
    frame(30);
  }
}

// Each test runs twice, once on the "default" skin and once on the "light" skin.
INSTANTIATE_TEST_SUITE_P(Skins, BundledSkinScreens, ::testing::Values("default", "light"));

}  // namespace
