/*
 * Supplies the icons' current time through one global clock pointer that a test can replace. It
 * formats the home screen's time from the language's picture when one is named, else from the
 * default text. It numbers weekdays by counting proleptic Gregorian days from a fixed reference
 * date.
 */
#include "home/icons/icon_clock.h"

#include <cstdint>

#include "platform/text/locale.h"
#include "skin/language.h"

namespace lv {
namespace {

IconClock g_clock = nullptr;

constexpr std::u16string_view kTimeFormatKey = u"TIME_FORMAT";  // e.g. "H:mm"

bool leap_year(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Days from 1 January of the year 0 to the first of the month, proleptic
// Gregorian; negative years are not needed.
int64_t days_to_month(int64_t year, int month) {
  static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const int64_t y = year - 1;
  // Year 0 counts as a leap year of 366 days. Years 1 to year - 1 then add 365 days each, plus
  // their leap days, counted by the 4, 100 and 400 rules.
  int64_t days = year > 0 ? 366 + y * 365 + y / 4 - y / 100 + y / 400 : 0;
  days += kBefore[month - 1];
  if (month > 2 && leap_year(year)) ++days;
  return days;
}

}  // namespace

DateTime icon_now() {
  return g_clock ? g_clock() : DateTime::now();
}

std::u16string home_time_text(const DateTime& time, const LanguageTable& language) {
  platform::SystemTime parts;
  if (!language.has(kTimeFormatKey) || !platform::file_time_to_system_time(time.units(), parts))
    return time.time_text(false);
  return platform::format_time_picture(parts, language.text_or(kTimeFormatKey, u""), platform::user_locale(),
                                       false);
}

void set_icon_clock(IconClock clock) {
  g_clock = clock;
}

int weekday_index(int year, int month, int day) {
  if (month < 1 || month > 12 || year < 0) return 0;
  const int64_t days = days_to_month(year, month) - days_to_month(2006, 1);
  // The + 5 puts 1 January 2006 (days 0, day 1) at 6, Sunday, and 2 January at 0, Monday. Earlier
  // dates give a negative remainder, which is folded back into 0 to 6 below.
  const int64_t index = (days + day + 5) % 7;
  return static_cast<int>(index < 0 ? index + 7 : index);
}

}  // namespace lv
