/*
 * Converts between DateTime's 100 ns counts and the platform's calendar time, and turns them into
 * texts through the platform's regional formatting. The calendar texts go through system_time,
 * which falls back to a default calendar value when conversion fails, and every formatted text is
 * capped by limited.
 */
#include "base/datetime.h"

#include <cmath>

#include "base/log.h"
#include "platform/clock.h"
#include "platform/text/locale.h"

namespace lv {
namespace {

// Cuts to kMaxTextLength UTF-16 units; shorter text comes back unchanged.
std::u16string limited(std::u16string text) {
  if (text.size() > DateTime::kMaxTextLength) text.resize(DateTime::kMaxTextLength);
  return text;
}

platform::SystemTime system_time(const DateTime& value) {
  platform::SystemTime st;
  // A failed conversion yields a default SystemTime, so the formatters always receive a defined
  // value.
  if (!platform::file_time_to_system_time(value.units(), st)) st = platform::SystemTime{};
  return st;
}

}  // namespace

DateTime DateTime::now() {
  platform::FileTime ft = 0;
  // On failure ft stays 0, so the result is the scale's start and only the log line reports it.
  if (!platform::system_time_to_file_time(platform::local_time(), ft)) log() << u"DateTime::now failed\n";
  return DateTime(ft);
}

std::optional<DateTime> DateTime::from_parts(const DateTimeParts& parts) {
  // The negated form also rejects NaN, because every comparison with NaN is false.
  if (!(parts.seconds >= 0 && parts.seconds < 60)) return std::nullopt;  // NaN too
  platform::SystemTime st;
  st.year = parts.year;
  st.month = parts.month;
  st.day = parts.day;
  st.hour = parts.hour;
  st.minute = parts.minute;
  platform::FileTime ft = 0;
  // The platform conversion decides which calendar parts name a real minute.
  if (!platform::system_time_to_file_time(st, ft)) return std::nullopt;
  // Seconds 12.5 add 12.5 × 10,000,000 = 125,000,000 units; trunc drops anything below one unit.
  return DateTime(ft +
                  static_cast<uint64_t>(std::trunc(parts.seconds * static_cast<double>(kUnitsPerSecond))));
}

DateTimeParts DateTime::to_parts() const {
  platform::SystemTime st;
  if (!platform::file_time_to_system_time(units_, st)) return {};
  DateTimeParts parts;
  parts.year = st.year;
  parts.month = st.month;
  parts.day = st.day;
  parts.hour = st.hour;
  parts.minute = st.minute;
  // This works because the scale starts on a whole minute: a remainder of 125,000,000 gives 12.5
  // seconds.
  parts.seconds = static_cast<double>(units_ % kUnitsPerMinute) / static_cast<double>(kUnitsPerSecond);
  return parts;
}

std::u16string DateTime::time_text(bool with_seconds) const {
  return limited(platform::format_time(system_time(*this), with_seconds));
}

std::u16string DateTime::date_text(bool long_form) const {
  return limited(platform::format_date(
      system_time(*this), long_form ? platform::DateForm::long_date : platform::DateForm::short_date));
}

std::u16string DateTime::date_text(const DateWords& words) const {
  platform::LocaleInfo locale = platform::user_locale();
  // Each non-empty word replaces the user locale's entry; the picture finally used is
  // locale.long_date after that replacement.
  if (!words.long_date.empty()) locale.long_date = words.long_date;
  for (size_t i = 0; i < words.months.size(); ++i)
    if (!words.months[i].empty()) locale.month_names[i] = words.months[i];
  for (size_t i = 0; i < words.days.size(); ++i)
    if (!words.days[i].empty()) locale.day_names[i] = words.days[i];
  return limited(platform::format_date_picture(system_time(*this), locale.long_date, locale));
}

std::u16string DateTime::day_text() const {
  // The digits are ASCII, so copying each char gives the same UTF-16 unit.
  const std::string digits = std::to_string(system_time(*this).day);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace lv
