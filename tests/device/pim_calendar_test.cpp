// Next occurrences of appointments and the upcoming count and entries.
#include <gtest/gtest.h>

#include "device/calendar.h"
#include "platform/clock.h"

namespace {

using lv::AppointmentRecord;
using lv::CalendarTable;
using lv::next_occurrence;

constexpr uint64_t kMinute = 600'000'000ull;
constexpr uint64_t kHour = 60 * kMinute;
constexpr uint64_t kDay = 24 * kHour;

uint64_t at(int year, int month, int day, int hour = 0, int minute = 0) {
  platform::SystemTime st;
  st.year = year;
  st.month = month;
  st.day = day;
  st.hour = hour;
  st.minute = minute;
  platform::FileTime ft = 0;
  EXPECT_TRUE(platform::system_time_to_file_time(st, ft));
  return ft;
}

// A recurring appointment without end, starting at `start` and lasting `minutes`.
AppointmentRecord recurring(uint32_t type, uint64_t start, uint32_t minutes = 60) {
  AppointmentRecord a;
  a.recurring = true;
  a.no_end = true;
  a.recurrence_type = type;
  a.start = start;
  a.end = start + minutes * kMinute;
  a.pattern_start = start;
  a.duration = minutes;
  a.occurrence_duration = minutes;
  a.interval = 1;
  return a;
}

AppointmentRecord single(uint64_t start, uint64_t end) {
  AppointmentRecord a;
  a.start = start;
  a.end = end;
  a.duration = static_cast<uint32_t>((end - start) / kMinute);
  return a;
}

TEST(NextOccurrence, DailyEveryThirdDayFromTenDaysAgo) {
  // Thursday 10 December 2026, 12:00.
  const uint64_t now = at(2026, 12, 10, 12);
  auto a = recurring(0, now - 10 * kDay - 3 * kHour);  // 09:00 ten days ago
  a.interval = 3;
  const auto o = next_occurrence(a, now);
  EXPECT_EQ(o.start, at(2026, 12, 12, 9));
  EXPECT_EQ(o.end, at(2026, 12, 12, 10));
}

TEST(NextOccurrence, EverySecondMondayFromAThursday) {
  const uint64_t now = at(2026, 12, 10, 12);   // a Thursday
  auto a = recurring(1, at(2026, 11, 16, 8));  // the first Monday, 24 days before
  a.interval = 2;
  a.day_of_week_mask = 1u << 1;
  EXPECT_EQ(next_occurrence(a, now).start, at(2026, 12, 14, 8));  // the coming Monday
}

TEST(NextOccurrence, WeeklyDaysAndWeekSkipping) {
  // Tuesdays and Fridays every third week from Tuesday 1 December 2026.
  auto a = recurring(1, at(2026, 12, 1, 18), 30);
  a.interval = 3;
  a.day_of_week_mask = (1u << 2) | (1u << 5);
  EXPECT_EQ(next_occurrence(a, at(2026, 12, 1, 18, 10)).start, at(2026, 12, 1, 18));  // still running
  EXPECT_EQ(next_occurrence(a, at(2026, 12, 1, 18, 30)).start, at(2026, 12, 4, 18));
  EXPECT_EQ(next_occurrence(a, at(2026, 12, 5, 0)).start, at(2026, 12, 22, 18));
}

TEST(NextOccurrence, MonthlyDayClampedToTheMonth) {
  struct Case {
    uint64_t pattern_start;
    uint64_t now;
    uint64_t expected;
  };
  const Case cases[] = {
      {at(2026, 3, 31, 9), at(2026, 4, 1), at(2026, 4, 30, 9)},  // 30 April
      {at(2026, 1, 31, 9), at(2026, 2, 1), at(2026, 2, 28, 9)},  // 28 February
      {at(2028, 1, 31, 9), at(2028, 2, 1), at(2028, 2, 29, 9)},  // 29 in a leap year
      {at(2026, 4, 30, 9), at(2026, 5, 1), at(2026, 5, 31, 9)},  // back to 31 after a short month
  };
  for (const auto& c : cases) {
    auto a = recurring(2, c.pattern_start);
    a.day_of_month = 31;
    EXPECT_EQ(next_occurrence(a, c.now).start, c.expected);
  }
}

TEST(NextOccurrence, MonthlyEveryThirdMonth) {
  auto a = recurring(2, at(2026, 1, 15, 9));
  a.day_of_month = 15;
  a.interval = 3;
  EXPECT_EQ(next_occurrence(a, at(2026, 2, 1)).start, at(2026, 4, 15, 9));
}

TEST(NextOccurrence, NthWeekdayOfTheMonth) {
  // The second Tuesday, and the last Friday, of every month.
  auto second_tuesday = recurring(3, at(2026, 1, 13, 19));
  second_tuesday.day_of_week_mask = 1u << 2;
  second_tuesday.instance = 2;
  EXPECT_EQ(next_occurrence(second_tuesday, at(2026, 12, 2)).start, at(2026, 12, 8, 19));
  auto last_friday = recurring(3, at(2026, 1, 30, 16));
  last_friday.day_of_week_mask = 1u << 5;
  last_friday.instance = 5;
  EXPECT_EQ(next_occurrence(last_friday, at(2026, 12, 1)).start, at(2026, 12, 25, 16));
  // The first weekday (Monday to Friday) of every second month.
  auto first_weekday = recurring(3, at(2026, 2, 2, 8));
  first_weekday.day_of_week_mask = 0x3E;
  first_weekday.instance = 1;
  first_weekday.interval = 2;
  EXPECT_EQ(next_occurrence(first_weekday, at(2026, 3, 1)).start, at(2026, 4, 1, 8));
}

TEST(NextOccurrence, YearlyOnADateAndOnAWeekday) {
  auto leap_day = recurring(5, at(2024, 2, 29, 10));
  leap_day.month_of_year = 2;
  leap_day.day_of_month = 29;
  EXPECT_EQ(next_occurrence(leap_day, at(2026, 1, 1)).start, at(2026, 2, 28, 10));
  EXPECT_EQ(next_occurrence(leap_day, at(2027, 3, 1)).start, at(2028, 2, 29, 10));
  // The fourth Thursday of November.
  auto thanks = recurring(6, at(2020, 11, 26, 12));
  thanks.month_of_year = 11;
  thanks.day_of_week_mask = 1u << 4;
  thanks.instance = 4;
  thanks.interval = 12;
  EXPECT_EQ(next_occurrence(thanks, at(2026, 5, 1)).start, at(2026, 11, 26, 12));
  EXPECT_EQ(next_occurrence(thanks, at(2026, 11, 27)).start, at(2027, 11, 25, 12));
}

TEST(NextOccurrence, EndsAndImpossiblePatterns) {
  const uint64_t now = at(2026, 12, 10, 12);
  auto daily = recurring(0, at(2026, 12, 1, 9));
  daily.no_end = false;
  daily.occurrences = 5;
  daily.pattern_end = at(2026, 12, 5, 9);
  daily.last_end = at(2026, 12, 5, 10);
  EXPECT_TRUE(next_occurrence(daily, now).empty());  // the last one ended before now
  daily.last_end = now + kDay;                       // inconsistent fields: the pattern end decides
  EXPECT_TRUE(next_occurrence(daily, now).empty());
  daily.occurrences = 0;
  EXPECT_TRUE(next_occurrence(daily, now).empty());

  // Masks and months that never match give no occurrence instead of a hang.
  auto weekly = recurring(1, at(2026, 12, 1, 9));
  EXPECT_TRUE(next_occurrence(weekly, now).empty());
  auto yearly = recurring(5, at(2026, 12, 1, 9));
  yearly.month_of_year = 13;
  yearly.day_of_month = 1;
  EXPECT_TRUE(next_occurrence(yearly, now).empty());
  auto nth = recurring(3, at(2026, 12, 1, 9));
  nth.day_of_week_mask = 1u << 1;
  EXPECT_TRUE(next_occurrence(nth, now).empty());  // instance 0
}

TEST(NextOccurrence, PatternsStartedLongAgo) {
  // Jumping close to now must keep the pattern's phase.
  const uint64_t now = at(2026, 12, 10, 12);
  auto weekly = recurring(1, at(1990, 1, 1, 9));  // a Monday, every third week
  weekly.interval = 3;
  weekly.day_of_week_mask = 1u << 1;
  const uint64_t start_day = at(1990, 1, 1) / kDay;
  const uint64_t got = next_occurrence(weekly, now).start;
  EXPECT_EQ((got / kDay - start_day) % 21, 0u);
  EXPECT_GE(got, now);
  EXPECT_LT(got, now + 21 * kDay);
  auto every_other_day = recurring(0, at(1700, 1, 1, 9));
  every_other_day.interval = 2;
  const uint64_t d = next_occurrence(every_other_day, now).start;
  EXPECT_EQ((d / kDay - at(1700, 1, 1) / kDay) % 2, 0u);
  EXPECT_LT(d, now + 2 * kDay);
}

TEST(UpcomingCount, CountsWhatIsNotOverBeforeTheEndOfTheDayAfterTomorrow) {
  const uint64_t now = at(2026, 12, 10, 12);
  CalendarTable table;
  table.add(single(now - kHour, now - kMinute), now);              // ended a minute ago
  table.add(single(now - kHour, now + kHour), now);                // started an hour ago, lasts two
  table.add(single(now + 3 * kDay, now + 3 * kDay + kHour), now);  // three days ahead
  table.add(single(at(2026, 12, 12, 23, 59), at(2026, 12, 13, 0, 30)), now);  // the window's last minute
  table.add(single(at(2026, 12, 13, 0, 0), at(2026, 12, 13, 1, 0)), now);     // just after it
  table.add(single(now - kHour, now), now);                                   // ends now: not before now
  EXPECT_EQ(table.upcoming_count(now), 3);
  std::vector<lv::CalendarEntry> entries{{}};
  table.upcoming_entries(entries, now);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].end.units(), now + kHour);
  EXPECT_EQ(entries[1].start.units(), at(2026, 12, 12, 23, 59));
}

TEST(UpcomingCount, AJustEndedRecurringOccurrenceCountsAgain) {
  auto daily = recurring(0, at(2026, 12, 1, 10), 30);
  daily.subject = u"Walk";
  CalendarTable table;
  const uint64_t during = at(2026, 12, 10, 10, 20);
  table.add(daily, during);
  EXPECT_EQ(table.upcoming_count(during), 1);
  const uint64_t after = at(2026, 12, 10, 10, 31);
  EXPECT_EQ(table.upcoming_count(after), 1);  // tomorrow's
  EXPECT_EQ(table.rows()[0].occurrence.start, at(2026, 12, 11, 10));
  std::vector<lv::CalendarEntry> entries;
  table.upcoming_entries(entries, after);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].subject, u"Walk");
  EXPECT_EQ(entries[0].start.units(), at(2026, 12, 11, 10));
}

}  // namespace
