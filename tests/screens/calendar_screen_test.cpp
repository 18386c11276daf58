// The calendar screen: which captions and rows the coming appointments
// give, the time texts, and the calendar program's command lines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/form_calendar.h"
#include "screens/picker_form.h"
#include "tests/screens/screens_fixture.h"
#include "ui/button_element.h"

namespace {

namespace pim = platform::pim;
using lv::CalendarEntry;
using lv::DateTime;
using lv::FormCalendar;
using testing_support::at;
using testing_support::g_now;
using testing_support::kDay;
using testing_support::kHour;
using testing_support::kMinute;
using testing_support::ScreensTest;

// all_day defaults to false, so a timed appointment needs only a subject and its two times.
CalendarEntry entry(const char* subject, uint64_t start, uint64_t end, bool all_day = false) {
  return {DateTime(start), DateTime(end), platform::from_utf8(subject), all_day};
}

// In a row list, -1, -2 and -3 are the captions for today, tomorrow and the day after, and numbers
// from 0 up index the entries.
TEST(CalendarRows, EachDayGetsItsCaptionBeforeItsFirstAppointmentOnly) {
  const DateTime now = at(2009, 12, 9, 12, 0);
  const uint64_t today = at(2009, 12, 9, 0, 0).units();
  struct Case {
    const char* what;
    std::vector<CalendarEntry> entries;  // sorted by start
    std::vector<int> rows;
  };
  const std::vector<Case> cases = {
      {"nothing coming", {}, {}},
      {"one per day",
       {entry("a", today + 14 * kHour, today + 15 * kHour),
        entry("b", today + kDay + 9 * kHour, today + kDay + 10 * kHour),
        entry("c", today + 2 * kDay + 9 * kHour, today + 2 * kDay + 10 * kHour)},
       {-1, 0, -2, 1, -3, 2}},
      {"tonight into tomorrow shows once, under today",
       {entry("late", today + 22 * kHour, today + kDay + kHour)},
       {-1, 0}},
      {"from yesterday into today", {entry("night", today - 2 * kHour, today + 13 * kHour)}, {-1, 0}},
      {"tomorrow only",
       {entry("all day", today + kDay, today + 2 * kDay, true),
        entry("b", today + kDay + 9 * kHour, today + kDay + 10 * kHour)},
       {-2, 0, 1}},
      {"the day after tomorrow only",
       {entry("c", today + 2 * kDay + 8 * kHour, today + 2 * kDay + 9 * kHour)},
       {-3, 0}},
      // The day after's caption comes once tomorrow's is there, even before
      // an appointment that starts tomorrow.
      {"tomorrow into the day after",
       {entry("trip", today + kDay + 20 * kHour, today + 2 * kDay + 10 * kHour),
        entry("c", today + 2 * kDay + 11 * kHour, today + 2 * kDay + 12 * kHour)},
       {-2, -3, 0, 1}},
  };
  // calendar_rows works from now; an appointment that started before today or runs past midnight
  // appears once, under the day it is shown for.
  for (const auto& c : cases) EXPECT_EQ(lv::calendar_rows(c.entries, now), c.rows) << c.what;
}

class CalendarScreenTest : public ScreensTest {
 protected:
  // Opens a fresh form over the fixture's properties and stack and runs 20 frames before the list
  // is read.
  FormCalendar& open() {
    start();
    form_ = std::make_unique<FormCalendar>(properties_, stack_);
    form_->open({30, 40});
    frame(20);
    return *form_;
  }
  // Turns each list row into its time text, a space and its subject; captions have no time child,
  // so only their text is left.
  std::vector<std::u16string> shown() {
    std::vector<std::u16string> out;
    for (int i = 0; i < form_->list().count(); ++i) {
      lv::ListItem* item = form_->list().item_at_index(i);
      if (!item) {
        // A row with no item shows as "?", so the comparison fails instead of the test crashing.
        out.push_back(u"?");
        continue;
      }
      const auto* time = item->find_child_as<lv::TextElement>(u"time");
      out.push_back((time ? time->text() + u" " : u"") + text_of(*item, u"subject"));
    }
    return out;
  }
  std::unique_ptr<FormCalendar> form_;
};

// At noon, "Ended" is already over and "Far", four days away, lies beyond the day after tomorrow,
// so neither is listed.
TEST_F(CalendarScreenTest, ListsTheComingDaysWithTheirTimes) {
  g_now = at(2009, 12, 9, 12, 0);
  const uint64_t today = at(2009, 12, 9, 0, 0).units();
  add_appointment(u"Ended", today + 8 * kHour, today + 9 * kHour);
  add_appointment(u"Late", today + 22 * kHour, today + kDay + kHour);
  add_appointment(u"Lunch", today + 12 * kHour + 30 * kMinute, today + 13 * kHour + 45 * kMinute);
  const auto all_day =
      store_->create(pim::kFolderCalendar, {pim::PropValue::text_value(pim::prop::subject, u"Holiday"),
                                            pim::PropValue::number_value(pim::prop::start, today + kDay),
                                            pim::PropValue::number_value(pim::prop::end, today + 2 * kDay),
                                            pim::PropValue::number_value(pim::prop::all_day, 1)});
  ASSERT_TRUE(all_day);
  add_appointment(u"Far", today + 4 * kDay, today + 4 * kDay + kHour);
  open();
  ASSERT_NE(form_->list().height(), 0);
  const std::u16string lunch = DateTime(today + 12 * kHour + 30 * kMinute).time_text(false) + u"-" +
                               DateTime(today + 13 * kHour + 45 * kMinute).time_text(false);
  // "Late" runs past midnight and shows "Several days" instead of times, and the all-day
  // appointment shows "All day".
  EXPECT_EQ(shown(), (std::vector<std::u16string>{u"Today", lunch + u" Lunch", u"Several days Late",
                                                  u"Tomorrow", u"All day Holiday"}));
  // "09:00"-like texts: no seconds.
  EXPECT_EQ(lunch.find(u":00:"), std::u16string::npos);
}

TEST_F(CalendarScreenTest, AnAppointmentOpensTheCalendarOnItsDayAndTheButtonOnToday) {
  g_now = at(2009, 12, 9, 12, 0);
  const uint64_t today = at(2009, 12, 9, 0, 0).units();
  add_appointment(u"Dentist", today + kDay + 9 * kHour, today + kDay + 10 * kHour);
  open();
  // One appointment tomorrow gives tomorrow's caption and then entry 0.
  ASSERT_EQ(form_->rows(), (std::vector<int>{-2, 0}));
  form_->item_activated(form_->list(), 0);  // a caption does nothing
  EXPECT_TRUE(starts().empty());
  EXPECT_TRUE(form_->is_open());
  form_->item_activated(form_->list(), 1);
  // The start command carries the appointment's day, 20091210, and starting it closes the form.
  EXPECT_EQ(starts(), (std::vector<std::u16string>{u"\\Windows\\poutlook.exe calendar -va -d20091210"}));
  EXPECT_FALSE(form_->is_open());

  form_->open({0, 0});
  form_->on_click(lv::require_as<lv::ButtonElement>(form_->root(), u"btnCalendar"), {});
  // The calendar button opens the program on today, 20091209, without the option used for an
  // appointment.
  EXPECT_EQ(starts().back(), u"\\Windows\\poutlook.exe calendar -d20091209");
  EXPECT_FALSE(form_->is_open());
  EXPECT_FALSE(form_->showing());
}

TEST_F(CalendarScreenTest, BackAndLockingClose) {
  open();
  // With no appointments there are no rows, not even captions, yet the form still shows.
  EXPECT_TRUE(form_->rows().empty());
  EXPECT_TRUE(form_->showing());
  form_->on_click(lv::require_as<lv::ButtonElement>(form_->root(), u"btnBack"), {});
  EXPECT_FALSE(form_->showing());
  form_->open({});
  lv::DocumentEvent locking;
  locking.set(lv::DocumentEvent::locking);
  // A locking broadcast closes the form without starting anything.
  document_->broadcast(locking);
  EXPECT_FALSE(form_->is_open());
  EXPECT_TRUE(starts().empty());
}

}  // namespace
