// iCalendar files: events read into appointment properties and written back,
// on libical. Recurrence rules are mapped onto the store's recurrence fields;
// a rule the store cannot hold exactly is reported and its event skipped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/pim_props.h"
#include "platform/pim/vcard.h"  // ImportProblem

namespace platform::pim {

struct IcalEvent {
  int line = 0;  // where its BEGIN:VEVENT stands
  PropList props;
};

struct IcalFile {
  bool readable = false;  // false when libical found no calendar at all
  std::vector<IcalEvent> events;
  std::vector<ImportProblem> problems;
};

// `shift_days` moves every time of the file by whole days before the rules
// are mapped (the device image's sample calendar is written around a fixed
// week). The file may be UTF-8 or UTF-16 with a byte-order mark; components
// nested too deep are left out and reported.
IcalFile read_icalendar(std::string_view bytes, int64_t shift_days = 0);

// What is wrong with an RRULE value as written ("INTERVAL=0 is outside 1 to
// 32767"): unknown parts, values out of range, a COUNT beyond what the
// calendar counts. Empty when every part is well formed; whether the
// calendar can keep the rule is decided when an event is read.
std::string rule_problem(std::string_view rule);

// The appointments as one VCALENDAR, times in local (floating) form.
std::string write_icalendar(const std::vector<PropList>& appointments);

// The store's recurrence fields of an appointment as an RRULE value
// ("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO;WKST=SU"); empty when not recurring.
std::string recurrence_rule_text(const PropList& appointment);

}  // namespace platform::pim
