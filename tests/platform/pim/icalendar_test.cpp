// iCalendar events mapped onto the store's appointment fields, and the rules
// the store cannot keep reported by line.
#include "platform/pim/icalendar.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

using namespace platform::pim;

// A missing property yields all ones, a value that no expected number in these tests equals, so an
// absent field fails the comparison.
uint64_t number_of(const PropList& p, uint32_t id) {
  const PropValue* v = find_prop(p, id);
  return v ? v->number : ~0ull;
}

// The time is built from the wall-clock fields with seconds left at zero, so it can be compared
// with DTSTART values that were read as local times.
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

// One event from 09:00 to 10:00 with the given rule (on line 8), by default
// starting Tuesday 1 December 2026.
IcalFile event_with(const std::string& rule, const std::string& extra = "",
                    const std::string& day = "20261201") {
  return read_icalendar("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:" + day +
                        "T090000\r\nDTEND:" + day + "T100000\r\nSUMMARY:S\r\n" +
                        (rule.empty() ? "" : "RRULE:" + rule + "\r\n") + extra +
                        "END:VEVENT\r\nEND:VCALENDAR\r\n");
}

// Going by the table, the recurrence types are 0 daily, 1 weekly, 2 monthly by day, 3 monthly by
// nth weekday, 5 yearly by day and 6 yearly by nth weekday. In the day mask, bit 0 is Sunday and
// bit 6 is Saturday; for example MO,TH gives 0x02|0x10 = 0x12. A last day (-1) is stored as day 31
// or instance 5. Yearly nth-weekday intervals are counted in months, so INTERVAL=2 becomes 24.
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
      {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1", 5, 1, 0, 31, 0, 2},
      // A day, or the last day of a month without it: what the calendar does.
      {"FREQ=MONTHLY;BYMONTHDAY=30,-1;BYSETPOS=1", 2, 1, 0, 30, 0, 0},
      {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=-1,29;BYSETPOS=1", 5, 1, 0, 29, 0, 2},
      {"FREQ=DAILY;INTERVAL=32767", 0, 32767, 0, 0, 0, 0},
      {"FREQ=YEARLY;BYMONTH=11;BYDAY=4TH", 6, 12, 1u << 4, 0, 4, 11},
      {"FREQ=YEARLY;INTERVAL=2;BYMONTH=3;BYDAY=-1SU", 6, 24, 1u << 0, 0, 5, 3},
  };
  // None of the rules has COUNT or UNTIL, so each must be open-ended (no_end 1), and each must
  // start its pattern at the event's 09:00 start.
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

// With INTERVAL=2, the pair SU,MO is kept above only with WKST=SU, while SU alone is kept either
// way. Every rule here must drop its event and give exactly one problem on the RRULE line.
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
      "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29",  // only in leap years
      "FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=31",  // never
  };
  for (const char* rule : rules) {
    const IcalFile f = event_with(rule);
    EXPECT_TRUE(f.events.empty()) << rule;
    ASSERT_EQ(f.problems.size(), 1u) << rule;
    EXPECT_EQ(f.problems[0].line, 8) << rule;
  }
}

TEST(Icalendar, CountAndUntilGiveTheLastOccurrence) {
  // COUNT=5 on TU,TH ends at the fifth start, shown in the comment below. recurrence_last_end adds
  // the one-hour length to that start, giving 10:00.
  const IcalFile counted = event_with("FREQ=WEEKLY;BYDAY=TU,TH;COUNT=5");
  ASSERT_EQ(counted.events.size(), 1u);
  const PropList& c = counted.events[0].props;
  EXPECT_EQ(number_of(c, prop::no_end), 0u);
  EXPECT_EQ(number_of(c, prop::occurrences), 5u);
  EXPECT_EQ(number_of(c, prop::pattern_end), at(2026, 12, 15, 9));  // Tu 1, Th 3, Tu 8, Th 10, Tu 15
  EXPECT_EQ(number_of(c, prop::recurrence_last_end), at(2026, 12, 15, 10));

  // UNTIL includes its own instant: a daily rule from day 1 to day 5 at 09:00 gives five
  // occurrences.
  const IcalFile until = event_with("FREQ=DAILY;UNTIL=20261205T090000");
  ASSERT_EQ(until.events.size(), 1u);
  EXPECT_EQ(number_of(until.events[0].props, prop::occurrences), 5u);
  EXPECT_EQ(number_of(until.events[0].props, prop::pattern_end), at(2026, 12, 5, 9));
}

TEST(Icalendar, AllDayEventsExceptionsAndPlainEvents) {
  // Numbering the lines gives 8 for the daily event's BEGIN line. Skipped components are reported
  // at their BEGIN line, while the EXDATE is reported at its own line. The alarm inside the daily
  // event raises no problem.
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
  // Two all-day days give 2 * 1440 = 2880 minutes.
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
  // An empty input is not readable at all, which is different from a readable file with no events.
  EXPECT_FALSE(read_icalendar("").readable);
}

TEST(Icalendar, ZonedTimesBecomeLocalTime) {
  // At +02:00, 09:00 is 07:00 UTC. 09:00Z is 7200 seconds later. Both starts are turned into the
  // device's local time, and the first event's zoned end still gives 60 minutes.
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
      "UNTIL=20270101T000000\nEND:VEVENT\n"
      // Days some months lack, which the calendar moves to their last day.
      "BEGIN:VEVENT\nDTSTART:20261130T090000\nSUMMARY:D\nRRULE:FREQ=MONTHLY;BYMONTHDAY=30,-1;BYSETPOS=1\n"
      "END:VEVENT\n"
      "BEGIN:VEVENT\nDTSTART:20280229T090000\nSUMMARY:E\nRRULE:FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29,-1;"
      "BYSETPOS=1\nEND:VEVENT\nEND:VCALENDAR\n");
  ASSERT_EQ(f.events.size(), 5u);
  std::vector<PropList> items;
  for (const auto& e : f.events) items.push_back(e.props);
  // The events are compared by index, so writing keeps their order. Only the properties of the
  // first reading are checked, so the read-back may carry extra ones.
  const IcalFile back = read_icalendar(write_icalendar(items));
  ASSERT_EQ(back.events.size(), 5u);
  EXPECT_TRUE(back.problems.empty());
  for (size_t i = 0; i < items.size(); ++i) {
    for (const auto& v : items[i]) {
      const PropValue* w = find_prop(back.events[i].props, v.id);
      ASSERT_TRUE(w) << i << " " << std::hex << v.id;
      EXPECT_EQ(*w, v) << i << " " << std::hex << v.id;
    }
  }
}

TEST(Icalendar, RulesWrittenOutOfRangeAreReportedNotChanged) {
  // libical drops most of these whole (the event would stay as a one-off) or
  // changes them (an interval wrapped, a count cut).
  const char* rules[] = {
      "FREQ=MONTHLY;COUNT=1000000",
      "FREQ=DAILY;INTERVAL=0",
      "FREQ=DAILY;INTERVAL=-1",
      "FREQ=DAILY;INTERVAL=70000",
      "FREQ=DAILY;INTERVAL=99999999999",
      "FREQ=MONTHLY;BYDAY=MO;BYSETPOS=0",
      "FREQ=MONTHLY;BYMONTHDAY=-40",
      "FREQ=DAILY;COUNT=-1",
      "FREQ=DAILY;COUNT=0",
      "FREQ=DAILY;BYSECOND=60",
      "FREQ=",
      "FREQ=SOMETIMES",
      "INTERVAL=2",
      "FREQ=DAILY;FOO=1",
      "FREQ=DAILY;FREQ=WEEKLY",
      "FREQ=DAILY;COUNT=5;UNTIL=20270101",
      "FREQ=WEEKLY;BYDAY=XX",
      "FREQ=DAILY;UNTIL=20261301",  // no 13th month
      "FREQ=DAILY;UNTIL=24001231",  // more occurrences than the calendar counts
      "FREQ=WEEKLY;BYDAY=MO,",
      "FREQ=DAILY; INTERVAL=2",
      "FREQ=MONTHLY;RSCALE=HEBREW",
      "FREQ=MONTHLY;SKIP=BACKWARD",
  };
  for (const char* rule : rules) {
    const IcalFile f = event_with(rule);
    EXPECT_TRUE(f.events.empty()) << rule;
    ASSERT_EQ(f.problems.size(), 1u) << rule;
    EXPECT_EQ(f.problems[0].line, 8) << rule;
  }
  // The text of a rule problem names the part and its allowed range; 32767, the top of that range,
  // is kept in the table above.
  EXPECT_EQ(rule_problem("FREQ=DAILY;INTERVAL=0"), "INTERVAL=0 is outside 1 to 32767");
  // The accepted spellings include lowercase names, a plus sign, a trailing semicolon, ordinals
  // inside a weekly BYDAY, and RSCALE=GREGORIAN with SKIP=OMIT. These accepted cases show that the
  // failures above come from their values and not from the form of the text.
  for (const char* written : {"FREQ=WEEKLY;BYDAY=-1MO,2TU;WKST=SU;COUNT=100000", "freq=daily;interval=+2;",
                              "RSCALE=GREGORIAN;FREQ=YEARLY;SKIP=OMIT"})
    EXPECT_EQ(rule_problem(written), "") << written;
}

TEST(Icalendar, MonthlyDaysMissingFromSomeMonthsAreKeptOnlyWhereEveryMonthHasThem) {
  // The calendar moves the 31st to the last day of a shorter month; the rule
  // skips those months.
  struct Case {
    const char* start;
    const char* rule;
    bool kept;
  };
  // A rule is kept only when every month it reaches has the day. From 31 January, INTERVAL=6
  // reaches January and July, which both have 31 days. The 29th is kept up to April 2028 because
  // that February has a 29th, but in 2026 February has none.
  const Case cases[] = {
      {"20261031", "FREQ=MONTHLY;BYMONTHDAY=31", false},
      {"20270131", "FREQ=MONTHLY", false},
      {"20261031", "FREQ=MONTHLY;BYMONTHDAY=31;COUNT=2", false},     // 31 Oct, 31 Dec: not 30 Nov
      {"20261130", "FREQ=MONTHLY;BYMONTHDAY=30;INTERVAL=3", false},  // February
      {"20270131", "FREQ=MONTHLY;INTERVAL=6", true},                 // January and July
      {"20260129", "FREQ=MONTHLY;BYMONTHDAY=29;UNTIL=20260401", false},
      {"20280129", "FREQ=MONTHLY;BYMONTHDAY=29;UNTIL=20280401", true},  // a leap year
      {"20261031", "FREQ=MONTHLY;BYMONTHDAY=-1", true},
      {"20280229", "FREQ=YEARLY;COUNT=1", true},
      {"20280229", "FREQ=YEARLY;COUNT=2", false},
      {"20270301", "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;COUNT=1", true},  // 29 February 2028 only
      {"20261228", "FREQ=MONTHLY;BYMONTHDAY=28", true},
  };
  // Only the rejected cases check the problem, which must be on the RRULE line.
  for (const auto& c : cases) {
    const IcalFile f = event_with(c.rule, "", c.start);
    EXPECT_EQ(f.events.size(), c.kept ? 1u : 0u) << c.start << " " << c.rule;
    if (!c.kept) {
      ASSERT_EQ(f.problems.size(), 1u) << c.rule;
      EXPECT_EQ(f.problems[0].line, 8) << c.rule;
    }
  }
}

TEST(Icalendar, EndsThatCannotBeReadSkipTheirEventAtTheirLine) {
  struct Case {
    const char* lines;
    int problem_line;  // 0: kept
    uint64_t minutes;
  };
  const Case cases[] = {
      {"DURATION:PT45M\n", 0, 45},       {"DURATION:P2DT1H\n", 0, 2 * 1440 + 60},
      {"DURATION:P99999999W\n", 4, 0},  // beyond the calendar's dates, not zero minutes
      {"DURATION:-PT1H\n", 4, 0},        {"DURATION:soon\n", 4, 0},
      {"DTEND:20261301T090000\n", 4, 0},
  };
  for (const auto& c : cases) {
    const IcalFile f =
        read_icalendar(std::string("BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20261201T090000\n") + c.lines +
                       "END:VEVENT\nEND:VCALENDAR\n");
    if (!c.problem_line) {
      ASSERT_EQ(f.events.size(), 1u) << c.lines;
      EXPECT_EQ(number_of(f.events[0].props, prop::duration), c.minutes) << c.lines;
      continue;
    }
    EXPECT_TRUE(f.events.empty()) << c.lines;
    ASSERT_EQ(f.problems.size(), 1u) << c.lines;
    EXPECT_EQ(f.problems[0].line, c.problem_line) << c.lines;
  }
}

TEST(Icalendar, ComponentsNestedTooDeepAreLeftOutAndReported) {
  // libical parses and frees components recursively: a few hundred thousand
  // levels overflow the stack before the events are read.
  const auto nested = [](const std::string& eol, int levels, bool in_event) {
    std::string text = "BEGIN:VCALENDAR" + eol;
    if (in_event) text += "BEGIN:VEVENT" + eol + "DTSTART:20261201T090000" + eol + "SUMMARY:Deep" + eol;
    for (int i = 0; i < levels; ++i) text += "BEGIN:VALARM" + eol;
    for (int i = 0; i < levels; ++i) text += "END:VALARM" + eol;
    if (in_event) text += "END:VEVENT" + eol;
    text +=
        "BEGIN:VEVENT" + eol + "DTSTART:20261202T090000" + eol + "SUMMARY:After" + eol + "END:VEVENT" + eol;
    return text + "END:VCALENDAR" + eol;
  };
  struct Case {
    const char* eol;
    int levels;
    bool in_event;
  };
  // The same nesting is checked with CRLF, LF and CR line endings.
  const Case cases[] = {{"\r\n", 300'000, true}, {"\n", 300'000, false}, {"\r", 300'000, true}};
  for (const auto& c : cases) {
    const IcalFile f = read_icalendar(nested(c.eol, c.levels, c.in_event));
    ASSERT_TRUE(f.readable) << c.levels;
    ASSERT_EQ(f.events.size(), c.in_event ? 2u : 1u) << c.levels;
    EXPECT_EQ(find_prop(f.events.back().props, prop::subject)->text, u"After");
    ASSERT_EQ(f.problems.size(), 1u) << c.levels;
    // Calendar, event and fourteen alarms are kept; the next level is not.
    EXPECT_EQ(f.problems[0].line, c.in_event ? 19 : 17) << c.levels;
  }

  // Each part too deep is counted into the one problem; folded BEGIN lines
  // count as libical unfolds them.
  std::string two = "BEGIN:VCALENDAR\n";
  for (int part = 0; part < 2; ++part) {
    for (int i = 0; i < 20; ++i) two += "BEG\n IN:VALARM\n";
    for (int i = 0; i < 20; ++i) two += "END:VALARM\n";
  }
  two += "BEGIN:VEVENT\nDTSTART:20261202T090000\nEND:VEVENT\nEND:VCALENDAR\n";
  const IcalFile f = read_icalendar(two);
  EXPECT_EQ(f.events.size(), 1u);
  ASSERT_EQ(f.problems.size(), 1u);
  EXPECT_EQ(f.problems[0].count, 2);
  EXPECT_EQ(f.problems[0].line, 2 + 15 * 2);
  EXPECT_EQ(f.problems[0].last_line, 2 + 40 + 20 + 15 * 2);
}

}  // namespace
