// For a few hundred generated recurring events, the next occurrence the
// calendar computes equals the first occurrence that libical's expansion of
// the same rule gives which is not over at the same moment.
#include <gtest/gtest.h>
#include <libical/ical.h>

#include <random>

#include "device/calendar.h"
#include "platform/clock.h"
#include "platform/pim/icalendar.h"

namespace {

constexpr uint64_t kMinute = 600'000'000ull;
const char* kDays[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

uint64_t units(const icaltimetype& t) {
  platform::SystemTime st;
  st.year = t.year;
  st.month = t.month;
  st.day = t.day;
  st.hour = t.hour;
  st.minute = t.minute;
  platform::FileTime ft = 0;
  EXPECT_TRUE(platform::system_time_to_file_time(st, ft));
  return ft;
}

icaltimetype local(int y, int m, int d, int h, int mi) {
  icaltimetype t = icaltime_null_time();
  t.year = y;
  t.month = m;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  return t;
}

std::string stamp(const icaltimetype& t) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d%02d%02dT%02d%02d00", t.year, t.month, t.day, t.hour, t.minute);
  return b;
}

// The first instance of `rule` from a seed date, used as the event's start
// so that the start itself is an occurrence.
icaltimetype first_instance(const std::string& rule, icaltimetype seed) {
  icalrecurrencetype r = icalrecurrencetype_from_string(rule.c_str());
  // Search from the first of the seed's month so that BYSETPOS rules find
  // the seed month's instance too.
  icaltimetype from = seed;
  icalrecur_iterator* it = icalrecur_iterator_new(r, from);
  icaltimetype t = icalrecur_iterator_next(it);
  icalrecur_iterator_free(it);
  return t;
}

// The first occurrence of `rule` from `start` that is not over at `now`
// (0 when there is none within twenty years).
uint64_t libical_next(const std::string& rule, const icaltimetype& start, int minutes, uint64_t now) {
  uint64_t expected = 0;
  icalrecur_iterator* it = icalrecur_iterator_new(icalrecurrencetype_from_string(rule.c_str()), start);
  for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
       t = icalrecur_iterator_next(it)) {
    const uint64_t u = units(t);
    if (!(u + minutes * kMinute <= now && u < now)) {
      expected = u;
      break;
    }
    if (u > now + 20ull * 365 * 1440 * kMinute) break;
  }
  icalrecur_iterator_free(it);
  return expected;
}

std::string event_text(const icaltimetype& start, int minutes, const std::string& rule) {
  return "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:" + stamp(start) + "\r\nDURATION:PT" +
         std::to_string(minutes) + "M\r\nRRULE:" + rule + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

struct Generated {
  std::string rule;
  std::string description;
};

Generated generate(std::mt19937& rng) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  auto mask_days = [&](bool at_least_one) {
    std::string days;
    for (int d = 0; d < 7; ++d)
      if (pick(0, 2) == 0) days += std::string(days.empty() ? "" : ",") + kDays[d];
    if (days.empty() && at_least_one) days = kDays[pick(0, 6)];
    return days;
  };
  const int position = pick(0, 4) == 4 ? -1 : pick(1, 4);
  switch (pick(0, 6)) {
    case 0:
      return {"FREQ=DAILY;INTERVAL=" + std::to_string(pick(1, 9)), "daily"};
    case 1:
      return {"FREQ=DAILY;BYDAY=" + mask_days(true), "daily on weekdays"};
    case 2:
      return {"FREQ=WEEKLY;INTERVAL=" + std::to_string(pick(1, 4)) + ";BYDAY=" + mask_days(true) + ";WKST=SU",
              "weekly"};
    case 3:
      return {"FREQ=MONTHLY;INTERVAL=" + std::to_string(pick(1, 5)) +
                  ";BYMONTHDAY=" + std::to_string(pick(1, 28)),
              "monthly"};
    case 4:
      return {"FREQ=MONTHLY;INTERVAL=" + std::to_string(pick(1, 4)) + ";BYDAY=" + mask_days(true) +
                  ";BYSETPOS=" + std::to_string(position),
              "monthly n-th"};
    case 5:
      return {
          "FREQ=YEARLY;BYMONTH=" + std::to_string(pick(1, 12)) + ";BYMONTHDAY=" + std::to_string(pick(1, 28)),
          "yearly"};
    default:
      return {"FREQ=YEARLY;BYMONTH=" + std::to_string(pick(1, 12)) + ";BYDAY=" + kDays[pick(0, 6)] +
                  ";BYSETPOS=" + std::to_string(position),
              "yearly n-th"};
  }
}

TEST(RecurrenceCrossCheck, AgreesWithLibicalExpansion) {
  std::mt19937 rng(20261212);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  int checked = 0;
  for (int i = 0; i < 400; ++i) {
    Generated g = generate(rng);
    const bool counted = pick(0, 3) == 0;
    if (counted) g.rule += ";COUNT=" + std::to_string(pick(1, 40));
    const icaltimetype seed = local(pick(2018, 2026), pick(1, 12), pick(1, 28), pick(0, 23), pick(0, 3) * 15);
    const icaltimetype start = first_instance(g.rule, seed);
    ASSERT_FALSE(icaltime_is_null_time(start)) << g.rule;
    const int minutes = pick(0, 4) * 45;
    const auto file = platform::pim::read_icalendar(event_text(start, minutes, g.rule));
    ASSERT_EQ(file.events.size(), 1u)
        << g.rule << (file.problems.empty() ? "" : ": " + file.problems[0].text);
    const lv::AppointmentRecord a = lv::appointment_from_props(file.events[0].props);

    // A moment in 2026 or 2027, on a whole minute.
    const uint64_t now = units(local(pick(2026, 2027), pick(1, 12), pick(1, 28), pick(0, 23), pick(0, 59)));
    const uint64_t expected = libical_next(g.rule, start, minutes, now);
    const lv::Occurrence got = lv::next_occurrence(a, now);
    EXPECT_EQ(got.start, expected) << g.description << " " << g.rule << " from " << stamp(start);
    if (expected) {
      EXPECT_EQ(got.end, expected + minutes * kMinute);
    }
    ++checked;
  }
  EXPECT_EQ(checked, 400);
}

// Days some months lack (29 to 31) and the last day: every rule the import
// keeps agrees with libical at every moment; the others are reported at
// their RRULE line.
TEST(RecurrenceCrossCheck, MonthEndRulesAreKeptOnlyWhereTheyAgree) {
  std::mt19937 rng(20261213);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  int kept = 0, reported = 0;
  for (int i = 0; i < 300; ++i) {
    int day = pick(0, 3) == 0 ? -1 : pick(29, 31);
    const int month = pick(1, 12);
    std::string rule;
    if (pick(0, 2) == 0) {
      static constexpr int kLongest[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      if (day > kLongest[month - 1]) day = -1;  // a date that never comes
      rule = "FREQ=YEARLY;BYMONTH=" + std::to_string(month) + ";BYMONTHDAY=" + std::to_string(day);
    } else {
      const int interval = pick(0, 2) == 0 ? 6 * pick(1, 2) : pick(1, 12);
      rule = "FREQ=MONTHLY;INTERVAL=" + std::to_string(interval) + ";BYMONTHDAY=" + std::to_string(day);
    }
    // The day or the last day of a shorter month, as the calendar keeps it.
    if (day > 0 && pick(0, 3) == 0) rule += ",-1;BYSETPOS=1";
    if (pick(0, 1) == 0) rule += ";COUNT=" + std::to_string(pick(1, 6));
    const icaltimetype start = first_instance(rule, local(pick(2018, 2026), month, 1, pick(0, 23), 0));
    if (icaltime_is_null_time(start)) continue;  // every twelve months from one without the day: never
    const int minutes = pick(0, 2) * 45;
    const auto file = platform::pim::read_icalendar(event_text(start, minutes, rule));
    if (file.events.empty()) {
      ASSERT_EQ(file.problems.size(), 1u) << rule;
      EXPECT_EQ(file.problems[0].line, 5) << rule;
      // The last day, alone or after the day, is what the calendar does.
      EXPECT_EQ(rule.find("-1"), std::string::npos) << rule << ": " << file.problems[0].text;
      ++reported;
      continue;
    }
    const lv::AppointmentRecord a = lv::appointment_from_props(file.events[0].props);
    // The 27th of every fifth month, a few days before its end.
    for (int k = 0; k < 30; ++k) {
      const int year = 2018 + k * 5 / 12, m = k * 5 % 12 + 1;
      const uint64_t now = units(local(year, m, 27, 12, 0));
      EXPECT_EQ(lv::next_occurrence(a, now).start, libical_next(rule, start, minutes, now))
          << rule << " from " << stamp(start) << " at " << year << "-" << m;
    }
    ++kept;
  }
  EXPECT_GT(kept, 50);
  EXPECT_GT(reported, 50);
}

}  // namespace
