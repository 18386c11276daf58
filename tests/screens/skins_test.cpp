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
#include "tests/screens/screens_fixture.h"
#include "ui/button_element.h"

namespace {

namespace pim = platform::pim;

class BundledSkinScreens : public testing_support::ScreensTest,
                           public ::testing::WithParamInterface<std::string> {
 protected:
  std::string skin_name() const override { return GetParam(); }
};

TEST_P(BundledSkinScreens, EveryScreenBuildsAndShowsItsRows) {
  const uint32_t oid =
      add_contact_with(u"Ann", u"Lee", {{pim::prop::mobile_tel, u"1"}, {pim::prop::email1, u"a@b"}});
  const uint64_t now = testing_support::g_now.units();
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
  contacts.on_click(lv::require_as<lv::ButtonElement>(contacts.root(), u"btnBack"), {});
  card.open(document_->contact_book()->contact_by_oid(oid), {10, 10});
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
  EXPECT_NE(finder.list().item_at_index(3), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Skins, BundledSkinScreens, ::testing::Values("default", "light"));

}  // namespace
