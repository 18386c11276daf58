// The time the icons show and count by (the device's clock, or a test's),
// and the weekday numbering of the calendar icon.
#pragma once

#include "base/datetime.h"

namespace lv {

// The current local time as the icons read it.
DateTime icon_now();
// Puts another clock in the device clock's place; null brings it back.
using IconClock = DateTime (*)();
void set_icon_clock(IconClock clock);

// 0 Monday ... 6 Sunday, counted from 1 January 2006 (a Sunday) by the
// Gregorian calendar; dates before 2006 count backwards into the same range.
int weekday_index(int year, int month, int day);

}  // namespace lv
