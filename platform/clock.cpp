/*
 * Converts between Unix seconds, file times counted in 100-nanosecond ticks from 1601-01-01, and
 * broken-down SystemTime fields, and supplies a millisecond counter. local_time runs the chain: it
 * reads the realtime clock, shifts it by the local UTC offset into a file time, then splits that
 * into fields. Both conversion directions go through the day-number helpers.
 */
#include "platform/clock.h"

#include <algorithm>
#include <ctime>
#include <limits>

namespace platform {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134'774;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t days_from_civil(int64_t y, int m, int d) {
  // Counting years from March puts the leap day last. January and February are reckoned in the
  // year before, so 2000-01-01 counts as 1999.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 traces as y 1969, era 4, yoe 369, doy 306, doe 135080, and 4 × 146097 + 135080 −
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

void civil_from_days(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int days_in_month(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

}  // namespace

uint32_t tick_count() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  const uint64_t ms =
      static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1'000'000u;
  // The cast keeps the low 32 bits, so the count wraps about every 49.7 days; only differences
  // between readings mean anything.
  return static_cast<uint32_t>(ms);
}

FileTime unix_to_local_file_time(int64_t unix_seconds, int64_t nanoseconds) {
  const time_t t = static_cast<time_t>(unix_seconds);
  tm local{};
  localtime_r(&t, &local);
  // Dates far outside the file time's range (a hostile calendar file, say)
  // end at its limits instead of overflowing.
  int64_t seconds = 0, ticks = 0;
  // In UTC+1 with unix_seconds 0, the sum is 3600 + 11644473600 seconds, which gives
  // 116444772000000000 ticks. Any overflow clamps the result by the sign of unix_seconds.
  if (__builtin_add_overflow(unix_seconds, static_cast<int64_t>(local.tm_gmtoff), &seconds) ||
      __builtin_add_overflow(seconds, kDays1601To1970 * 86'400, &seconds) ||
      __builtin_mul_overflow(seconds, kTicksPerSecond, &ticks) ||
      __builtin_add_overflow(ticks, nanoseconds / 100, &ticks))
    ticks = unix_seconds < 0 ? 0 : std::numeric_limits<int64_t>::max();
  // Times before 1601 come out as 0.
  return static_cast<FileTime>(std::max<int64_t>(ticks, 0));
}

SystemTime local_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  SystemTime st;
  // The conversion cannot fail here, because the ticks never exceed the int64 maximum.
  file_time_to_system_time(unix_to_local_file_time(ts.tv_sec, ts.tv_nsec), st);
  return st;
}

bool system_time_to_file_time(const SystemTime& st, FileTime& out) {
  // days_in_month is reached only after the month is known to be 1 to 12. It rejects 1900-02-29,
  // since 1900 is divisible by 100 but not by 400.
  if (st.year < 1601 || st.year > 30827 || st.month < 1 || st.month > 12 || st.day < 1 ||
      st.day > days_in_month(st.year, st.month) || st.hour < 0 || st.hour > 23 || st.minute < 0 ||
      st.minute > 59 || st.second < 0 || st.second > 59 || st.milliseconds < 0 || st.milliseconds > 999)
    return false;
  const int64_t days = days_from_civil(st.year, st.month, st.day) + kDays1601To1970;
  out = static_cast<FileTime>(days * kTicksPerDay +
                              ((st.hour * 60 + st.minute) * 60 + st.second) * kTicksPerSecond +
                              st.milliseconds * 10'000);
  return true;
}

bool file_time_to_system_time(FileTime ft, SystemTime& out) {
  if (ft >= 0x8000000000000000ull) return false;
  const auto ticks = static_cast<int64_t>(ft);
  const int64_t days = ticks / kTicksPerDay;
  int64_t rest = ticks % kTicksPerDay;
  civil_from_days(days - kDays1601To1970, out.year, out.month, out.day);
  // Day 0 gives 0 for Sunday. 1970-01-01, day 134774, gives 4, a Thursday.
  out.day_of_week = static_cast<int>((days + 1) % 7);  // 1601-01-01 was a Monday
  out.hour = static_cast<int>(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  out.minute = static_cast<int>(rest / (60 * kTicksPerSecond));
  rest %= 60 * kTicksPerSecond;
  out.second = static_cast<int>(rest / kTicksPerSecond);
  // Ticks below a millisecond are dropped, not rounded.
  out.milliseconds = static_cast<int>((rest % kTicksPerSecond) / 10'000);
  return true;
}

}  // namespace platform
