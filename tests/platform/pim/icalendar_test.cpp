// iCalendar events mapped onto the store's appointment fields, and the rules
// the store cannot keep reported by line.
#include "platform/pim/icalendar.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

using namespace platform::pim;

uint64_t number_of(const PropList& p, uint32_t id) {
  const PropValue* v = find_prop(p, id);
  return v ? v->number : ~0ull;
}

uint64_t at(int y, int mo, int d, int h = 0, int mi = 0) {
  platform::SystemTime st;
  st.year = y;
  st.month = mo;
  st.day = d;
  st.hour = h;
  st.minute = mi;
  platform::FileTime ft = 0;
  platform::system_time_to_file_time(st, ft);
  return ft;
}

// One event starting Tuesday 1 December 2026 09:00 with the given rule.
IcalFile event_with(const std::string& rule, const std::string& extra = "") {
  return read_icalendar(
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\n"
      "DTSTART:20261201T090000\r\nDTEND:20261201T100000\r\nSUMMARY:S\r\n" +
      (rule.empty() ? "" : "RRULE:" + rule + "\r\n") + extra + "END:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(Icalendar, RulesTheStoreKeeps) {
  struct Case {
    const char* rule;
    uint32_t type, interval, mask, day, instance, month;
  };
  const Case cases[] = {
      {"FREQ=DAILY;INTERVAL=3", 0, 3, 0, 0, 0, 0},
      {"FREQ=DAILY;BYDAY=MO,TU,WE,TH,FR", 0, 1, 0x3E, 0, 0, 0},
      {"FREQ=WEEKLY", 1, 1, 1u << 2, 0, 0, 0},  // the start's weekday
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH", 1, 2, 0x12, 0, 0, 0},
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO;WKST=SU", 1, 2, 0x03, 0, 0, 0},
      {"FREQ=WEEKLY;INTERVAL=2;BYDAY=SU", 1, 2, 0x01, 0, 0, 0},
      {"FREQ=MONTHLY", 2, 1, 0, 1, 0, 0},
      {"FREQ=MONTHLY;INTERVAL=6;BYMONTHDAY=15", 2, 6, 0, 15, 0, 0},
      {"FREQ=MONTHLY;BYMONTHDAY=-1", 2, 1, 0, 31, 0, 0},
      {"FREQ=MONTHLY;BYDAY=2TU", 3, 1, 1u << 2, 0, 2, 0},
      {"FREQ=MONTHLY;BYDAY=-1FR", 3, 1, 1u << 5, 0, 5, 0},
      {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1", 3, 1, 0x3E, 0, 1, 0},
      {"FREQ=YEARLY", 5, 1, 0, 1, 0, 12},
      {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", 5, 1, 0, 29, 0, 2},
      {"FREQ=YEARLY;BYMONTH=11;BYDAY=4TH", 6, 12, 1u << 4, 0, 4, 11},
      {"FREQ=YEARLY;INTERVAL=2;BYMONTH=3;BYDAY=-1SU", 6, 24, 1u << 0, 0, 5, 3},
  };
  for (const auto& c : cases) {
    const IcalFile f = event_with(c.rule);
    ASSERT_EQ(f.events.size(), 1u) << c.rule;
    EXPECT_TRUE(f.problems.empty()) << c.rule << ": " << f.problems[0].text;
    const PropList& p = f.events[0].props;
    EXPECT_EQ(number_of(p, prop::recurring), 1u) << c.rule;
    EXPECT_EQ(number_of(p, prop::recurrence_type), c.type) << c.rule;
    EXPECT_EQ(number_of(p, prop::interval), c.interval) << c.rule;
    EXPECT_EQ(number_of(p, prop::day_of_week_mask), c.mask) << c.rule;
    EXPECT_EQ(number_of(p, prop::day_of_month), c.day) << c.rule;
    EXPECT_EQ(number_of(p, prop::instance), c.instance) << c.rule;
    EXPECT_EQ(number_of(p, prop::month_of_year), c.month) << c.rule;
    EXPECT_EQ(number_of(p, prop::no_end), 1u) << c.rule;
    EXPECT_EQ(number_of(p, prop::pattern_start), at(2026, 12, 1, 9)) << c.rule;
  }
}

TEST(Icalendar, RulesTheStoreCannotKeepAreReportedAtTheirLine) {
  const char* rules[] = {
      "FREQ=HOURLY",
      "FREQ=DAILY;BYHOUR=9,17",
      "FREQ=DAILY;INTERVAL=2;BYDAY=MO",
      "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU,MO",  // weeks from Monday
      "FREQ=MONTHLY;BYDAY=MO",               // every Monday of the month
      "FREQ=MONTHLY;BYMONTHDAY=1,15",
      "FREQ=MONTHLY;BYMONTHDAY=-2",
      "FREQ=MONTHLY;BYDAY=1MO,-1MO",
      "FREQ=MONTHLY;BYDAY=-2FR",
      "FREQ=YEARLY;INTERVAL=2",
      "FREQ=YEARLY;BYMONTH=1,7",
      "FREQ=YEARLY;BYWEEKNO=20",
  };
  for (const char* rule : rules) {
    const IcalFile f = event_with(rule);
    EXPECT_TRUE(f.events.empty()) << rule;
    ASSERT_EQ(f.problems.size(), 1u) << rule;
    EXPECT_EQ(f.problems[0].line, 8) << rule;
  }
}

TEST(Icalendar, CountAndUntilGiveTheLastOccurrence) {
  const IcalFile counted = event_with("FREQ=WEEKLY;BYDAY=TU,TH;COUNT=5");
  ASSERT_EQ(counted.events.size(), 1u);
  const PropList& c = counted.events[0].props;
  EXPECT_EQ(number_of(c, prop::no_end), 0u);
  EXPECT_EQ(number_of(c, prop::occurrences), 5u);
  EXPECT_EQ(number_of(c, prop::pattern_end), at(2026, 12, 15, 9));  // Tu 1, Th 3, Tu 8, Th 10, Tu 15
  EXPECT_EQ(number_of(c, prop::recurrence_last_end), at(2026, 12, 15, 10));

  const IcalFile until = event_with("FREQ=DAILY;UNTIL=20261205T090000");
  ASSERT_EQ(until.events.size(), 1u);
  EXPECT_EQ(number_of(until.events[0].props, prop::occurrences), 5u);
  EXPECT_EQ(number_of(until.events[0].props, prop::pattern_end), at(2026, 12, 5, 9));
}

TEST(Icalendar, AllDayEventsExceptionsAndPlainEvents) {
  const IcalFile f = read_icalendar(
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART;VALUE=DATE:20261224\nDTEND;VALUE=DATE:20261226\n"
      "SUMMARY:Holiday\\, family\nLOCATION:Home\nEND:VEVENT\n"
      "BEGIN:VEVENT\nDTSTART:20261201T090000\nDURATION:PT45M\nRRULE:FREQ=DAILY\nEXDATE:20261203T090000\n"
      "BEGIN:VALARM\nTRIGGER:-PT5M\nEND:VALARM\nEND:VEVENT\n"
      "BEGIN:VEVENT\nSUMMARY:no start\nEND:VEVENT\n"
      "BEGIN:VEVENT\nDTSTART:20261201T090000\nRECURRENCE-ID:20261202T090000\nEND:VEVENT\n"
      "BEGIN:VTODO\nSUMMARY:task\nEND:VTODO\nEND:VCALENDAR\n");
  ASSERT_EQ(f.events.size(), 2u);
  const PropList& holiday = f.events[0].props;
  EXPECT_EQ(find_prop(holiday, prop::subject)->text, u"Holiday, family");
  EXPECT_EQ(find_prop(holiday, prop::location)->text, u"Home");
  EXPECT_EQ(number_of(holiday, prop::all_day), 1u);
  EXPECT_EQ(number_of(holiday, prop::start), at(2026, 12, 24));
  EXPECT_EQ(number_of(holiday, prop::end), at(2026, 12, 26));
  EXPECT_EQ(number_of(holiday, prop::duration), 2880u);
  EXPECT_EQ(number_of(holiday, prop::recurring), 0u);
  const PropList& daily = f.events[1].props;
  EXPECT_EQ(number_of(daily, prop::duration), 45u);
  EXPECT_EQ(f.events[1].line, 8);
  ASSERT_EQ(f.problems.size(), 4u);
  EXPECT_EQ(f.problems[0].line, 12);  // EXDATE: the event is kept without it
  EXPECT_EQ(f.problems[1].line, 17);  // no DTSTART
  EXPECT_EQ(f.problems[2].line, 20);  // a changed occurrence
  EXPECT_EQ(f.problems[3].line, 24);  // a task
  EXPECT_FALSE(read_icalendar("").readable);
}

TEST(Icalendar, ZonedTimesBecomeLocalTime) {
  const IcalFile f = read_icalendar(
      "BEGIN:VCALENDAR\nBEGIN:VTIMEZONE\nTZID:Plus Two\nBEGIN:STANDARD\nDTSTART:19700101T000000\n"
      "TZOFFSETFROM:+0200\nTZOFFSETTO:+0200\nEND:STANDARD\nEND:VTIMEZONE\n"
      "BEGIN:VEVENT\nDTSTART;TZID=Plus Two:20261201T090000\nDTEND;TZID=Plus Two:20261201T100000\nEND:VEVENT\n"
      "BEGIN:VEVENT\nDTSTART:20261201T090000Z\nDTEND:20261201T093000Z\nEND:VEVENT\nEND:VCALENDAR\n");
  ASSERT_EQ(f.events.size(), 2u);
  // 1 December 2026 07:00 and 09:00 UTC, in the device's local time.
  const int64_t seven_utc = 1796108400;
  EXPECT_EQ(number_of(f.events[0].props, prop::start), platform::unix_to_local_file_time(seven_utc, 0));
  EXPECT_EQ(number_of(f.events[0].props, prop::duration), 60u);
  EXPECT_EQ(number_of(f.events[1].props, prop::start),
            platform::unix_to_local_file_time(seven_utc + 7200, 0));
}

TEST(Icalendar, WrittenCalendarsReadBackTheSame) {
  const IcalFile f = read_icalendar(
      "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20261201T090000\nDTEND:20261201T093000\nSUMMARY:A\n"
      "RRULE:FREQ=MONTHLY;INTERVAL=2;BYDAY=-1FR;COUNT=4\nEND:VEVENT\n"
      "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20261224\nSUMMARY:B\nRRULE:FREQ=YEARLY\nEND:VEVENT\n"
      "BEGIN:VEVENT\nDTSTART:20261201T090000\nSUMMARY:C\nRRULE:FREQ=WEEKLY;INTERVAL=3;BYDAY=SU,WE;WKST=SU;"
      "UNTIL=20270101T000000\nEND:VEVENT\nEND:VCALENDAR\n");
  ASSERT_EQ(f.events.size(), 3u);
  std::vector<PropList> items;
  for (const auto& e : f.events) items.push_back(e.props);
  const IcalFile back = read_icalendar(write_icalendar(items));
  ASSERT_EQ(back.events.size(), 3u);
  EXPECT_TRUE(back.problems.empty());
  for (size_t i = 0; i < items.size(); ++i) {
    for (const auto& v : items[i]) {
      const PropValue* w = find_prop(back.events[i].props, v.id);
      ASSERT_TRUE(w) << i << " " << std::hex << v.id;
      EXPECT_EQ(*w, v) << i << " " << std::hex << v.id;
    }
  }
}

}  // namespace
