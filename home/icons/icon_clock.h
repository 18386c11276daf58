// The time the icons show and count by (the device's clock, or a test's),
// and the weekday numbering of the calendar icon.
#pragma once

#include <string>

#include "base/datetime.h"

namespace lv {

class LanguageTable;

// The current local time as the icons read it.
DateTime icon_now();
// The time without seconds as the home screen shows it, on the clock icon and
// the lock screen alike: in the language's "TIME_FORMAT" when its file names
// one ("H:mm" rather than the device's "h:mm tt"), else in the regional format.
std::u16string home_time_text(const DateTime& time, const LanguageTable& language);
// Puts another clock in the device clock's place; null brings it back.
using IconClock = DateTime (*)();
void set_icon_clock(IconClock clock);

// 0 Monday ... 6 Sunday, counted from 1 January 2006 (a Sunday) by the
// Gregorian calendar; dates before 2006 count backwards into the same range.
int weekday_index(int year, int month, int day);

}  // namespace lv
