#include "platform/pim/icalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/unicode.h"

namespace platform::pim {
namespace {

constexpr uint64_t kMinute = 600'000'000ull;
constexpr uint64_t kDay = 1440 * kMinute;
constexpr int kMaxExpansion = 100'000;  // occurrences counted for COUNT/UNTIL

const char* kDayNames[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

struct ComponentDeleter {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Lines of interest inside each VEVENT, found by a scan of the text (libical
// does not keep line numbers).
struct EventLines {
  int begin = 0;
  int rrule = 0;
  int exdate = 0;
  int rdate = 0;
};

std::vector<EventLines> scan_lines(std::string_view text, std::vector<ImportProblem>& others) {
  std::vector<EventLines> out;
  int number = 0;
  int depth = 0;  // components nested inside the current VEVENT (alarms)
  bool in_event = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    ++number;
    if (line.empty() || line[0] == ' ' || line[0] == '\t') continue;
    for (char& c : line) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const auto starts = [&](const char* p) { return line.rfind(p, 0) == 0; };
    if (line == "BEGIN:VEVENT" && !in_event) {
      in_event = true;
      out.push_back({number, 0, 0, 0});
    } else if (!in_event && (line == "BEGIN:VTODO" || line == "BEGIN:VJOURNAL")) {
      others.push_back({number, std::string(line == "BEGIN:VTODO" ? "a task" : "a journal entry") +
                                    " is not an appointment, skipped"});
    } else if (in_event && starts("BEGIN:")) {
      ++depth;
    } else if (in_event && starts("END:")) {
      if (depth > 0)
        --depth;
      else
        in_event = false;
    } else if (in_event && depth == 0) {
      if ((starts("RRULE:") || starts("RRULE;")) && !out.back().rrule) out.back().rrule = number;
      if ((starts("EXDATE:") || starts("EXDATE;")) && !out.back().exdate) out.back().exdate = number;
      if ((starts("RDATE:") || starts("RDATE;")) && !out.back().rdate) out.back().rdate = number;
    }
  }
  return out;
}

// A time of the file on the device's local scale: dates and floating times
// as written, times with a zone (or UTC) converted to local time.
std::optional<uint64_t> local_units(icaltimetype t) {
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
  if (icaltime_is_date(t) || (!icaltime_is_utc(t) && t.zone == nullptr)) {
    SystemTime st;
    st.year = t.year;
    st.month = t.month;
    st.day = t.day;
    if (!icaltime_is_date(t)) {
      st.hour = t.hour;
      st.minute = t.minute;
      st.second = t.second;
    }
    FileTime ft = 0;
    if (!system_time_to_file_time(st, ft)) return std::nullopt;
    return ft;
  }
  const time_t seconds = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
  return unix_to_local_file_time(static_cast<int64_t>(seconds), 0);
}

// The local time as a floating libical time (for expanding rules).
icaltimetype floating(uint64_t units, bool is_date) {
  SystemTime st;
  file_time_to_system_time(units, st);
  icaltimetype t = icaltime_null_time();
  t.year = st.year;
  t.month = st.month;
  t.day = st.day;
  t.hour = is_date ? 0 : st.hour;
  t.minute = is_date ? 0 : st.minute;
  t.second = is_date ? 0 : st.second;
  t.is_date = is_date ? 1 : 0;
  return t;
}

std::string floating_text(uint64_t units, bool is_date) {
  SystemTime st;
  file_time_to_system_time(units, st);
  char buffer[32];
  if (is_date)
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", st.year, st.month, st.day);
  else
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d%02d", st.year, st.month, st.day, st.hour,
                  st.minute, st.second);
  return buffer;
}

template <size_t N>
std::vector<int> list_of(const short (&values)[N]) {
  std::vector<int> out;
  for (size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) out.push_back(values[i]);
  return out;
}

struct Recurrence {
  uint32_t type = 0;
  uint32_t interval = 1;
  uint32_t mask = 0;
  uint32_t day = 0;
  uint32_t instance = 0;
  uint32_t month = 0;
};

// Maps a rule onto the store's fields; an error text when it cannot.
std::optional<Recurrence> map_rule(const icalrecurrencetype& r, const SystemTime& start, std::string& why) {
  Recurrence out;
  if (r.interval < 1) {
    why = "an interval below 1";
    return std::nullopt;
  }
  out.interval = static_cast<uint32_t>(r.interval);
  if (!list_of(r.by_second).empty() || !list_of(r.by_minute).empty() || !list_of(r.by_hour).empty() ||
      !list_of(r.by_year_day).empty() || !list_of(r.by_week_no).empty()) {
    why = "BYSECOND, BYMINUTE, BYHOUR, BYYEARDAY or BYWEEKNO";
    return std::nullopt;
  }
  const auto days = list_of(r.by_day);
  const auto month_days = list_of(r.by_month_day);
  const auto months = list_of(r.by_month);
  const auto set_pos = list_of(r.by_set_pos);
  // Weekdays with at most one common position (from BYDAY or BYSETPOS).
  int position = 0;
  for (int d : days) {
    const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(static_cast<short>(d)));
    if (weekday < 1 || weekday > 7) {
      why = "an unknown weekday";
      return std::nullopt;
    }
    out.mask |= 1u << (weekday - 1);
    const int p = icalrecurrencetype_day_position(static_cast<short>(d));
    if (p != 0 && position != 0 && p != position) {
      why = "weekdays with different positions";
      return std::nullopt;
    }
    if (p != 0) position = p;
  }
  if (!set_pos.empty()) {
    if (set_pos.size() > 1 || position != 0 || days.empty()) {
      why = "a BYSETPOS other than one position of weekdays";
      return std::nullopt;
    }
    position = set_pos[0];
  }
  const auto instance_of = [&](int p) -> std::optional<uint32_t> {
    if (p >= 1 && p <= 4) return static_cast<uint32_t>(p);
    if (p == -1) return 5u;
    why = "a weekday position other than 1 to 4 or -1";
    return std::nullopt;
  };
  const auto single_day = [&]() -> std::optional<uint32_t> {
    if (month_days.empty()) return static_cast<uint32_t>(start.day);
    if (month_days.size() > 1) {
      why = "more than one day of the month";
      return std::nullopt;
    }
    if (month_days[0] == -1) return 31u;  // the last day: day 31 clamped to the month
    if (month_days[0] < 1 || month_days[0] > 31) {
      why = "a day of the month counted from the end";
      return std::nullopt;
    }
    return static_cast<uint32_t>(month_days[0]);
  };
  switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
      out.type = 0;
      if (!month_days.empty() || !months.empty() || position != 0) {
        why = "a daily rule limited to months or days of the month";
        return std::nullopt;
      }
      if (out.mask && out.interval != 1) {
        why = "a daily rule with weekdays and an interval";
        return std::nullopt;
      }
      return out;
    case ICAL_WEEKLY_RECURRENCE:
      out.type = 1;
      if (!month_days.empty() || !months.empty() || position != 0) {
        why = "a weekly rule limited to months or positions";
        return std::nullopt;
      }
      if (!out.mask) out.mask = 1u << start.day_of_week;
      // Weeks of the store start on Sunday: another week start matters when
      // weeks are skipped and Sunday shares the week with other days.
      if (out.interval > 1 && r.week_start != ICAL_SUNDAY_WEEKDAY && r.week_start != ICAL_NO_WEEKDAY &&
          (out.mask & 1u) && out.mask != 1u) {
        why = "weeks that start on another day than Sunday";
        return std::nullopt;
      }
      if (out.interval > 1 && r.week_start == ICAL_NO_WEEKDAY && (out.mask & 1u) && out.mask != 1u) {
        why = "weeks that start on Monday";
        return std::nullopt;
      }
      return out;
    case ICAL_MONTHLY_RECURRENCE:
      if (!months.empty()) {
        why = "a monthly rule limited to months";
        return std::nullopt;
      }
      if (out.mask) {
        if (!month_days.empty() || position == 0) {
          why = "a monthly rule on every matching weekday";
          return std::nullopt;
        }
        const auto instance = instance_of(position);
        if (!instance) return std::nullopt;
        out.type = 3;
        out.instance = *instance;
        return out;
      } else {
        const auto day = single_day();
        if (!day) return std::nullopt;
        out.type = 2;
        out.day = *day;
        return out;
      }
    case ICAL_YEARLY_RECURRENCE: {
      if (months.size() > 1) {
        why = "more than one month";
        return std::nullopt;
      }
      out.month = months.empty() ? static_cast<uint32_t>(start.month) : static_cast<uint32_t>(months[0]);
      if (out.month < 1 || out.month > 12) {
        why = "a month outside 1 to 12";
        return std::nullopt;
      }
      if (out.mask) {
        if (!month_days.empty() || position == 0 || months.empty()) {
          why = "a yearly rule on every matching weekday";
          return std::nullopt;
        }
        const auto instance = instance_of(position);
        if (!instance) return std::nullopt;
        out.type = 6;
        out.instance = *instance;
        out.interval *= 12;  // counted in months from the pattern start
        return out;
      }
      if (out.interval != 1) {
        why = "a yearly date repeated every few years";
        return std::nullopt;
      }
      const auto day = single_day();
      if (!day) return std::nullopt;
      out.type = 5;
      out.day = *day;
      return out;
    }
    default:
      why = "a frequency finer than daily";
      return std::nullopt;
  }
}

void set_text(PropList& props, uint32_t id, const char* text) {
  if (text && *text) props.push_back(PropValue::text_value(id, from_utf8(text)));
}
void set_number(PropList& props, uint32_t id, uint64_t n) {
  props.push_back(PropValue::number_value(id, n));
}

// One VEVENT; false (with a problem) when it is skipped.
bool read_event(icalcomponent* event, const EventLines& lines, int64_t shift, IcalEvent& out,
                std::vector<ImportProblem>& problems) {
  out.line = lines.begin;
  if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
    problems.push_back(
        {lines.begin, "a changed occurrence of a repeated event (RECURRENCE-ID) cannot be kept, skipped"});
    return false;
  }
  const icaltimetype dtstart = icalcomponent_get_dtstart(event);
  auto start = local_units(dtstart);
  if (start) *start += static_cast<uint64_t>(shift);
  if (!start) {
    problems.push_back({lines.begin, "an event without a usable DTSTART, skipped"});
    return false;
  }
  const bool all_day = icaltime_is_date(dtstart);
  std::optional<uint64_t> end = local_units(icalcomponent_get_dtend(event));
  if (end) *end += static_cast<uint64_t>(shift);
  if (!end) end = *start + (all_day ? 1440 * kMinute : 0);
  if (*end < *start) {
    problems.push_back({lines.begin, "an event that ends before it starts, skipped"});
    return false;
  }
  const uint64_t minutes = (*end - *start) / kMinute;
  if (minutes > 0xFFFFFFFFull) {
    problems.push_back({lines.begin, "an event longer than the store can hold, skipped"});
    return false;
  }
  PropList& p = out.props;
  set_text(p, prop::subject, icalcomponent_get_summary(event));
  set_text(p, prop::location, icalcomponent_get_location(event));
  set_number(p, prop::start, *start);
  set_number(p, prop::end, *end);
  set_number(p, prop::all_day, all_day ? 1 : 0);
  set_number(p, prop::duration, minutes);
  set_number(p, prop::occurrence_duration, minutes);

  icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
  if (!rrule) {
    set_number(p, prop::recurring, 0);
    if (lines.rdate) problems.push_back({lines.rdate, "extra dates (RDATE) cannot be kept, skipped"});
    return true;
  }
  const int rule_line = lines.rrule ? lines.rrule : lines.begin;
  if (icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
    problems.push_back({rule_line, "more than one RRULE cannot be kept, event skipped"});
    return false;
  }
  icalrecurrencetype rule = icalproperty_get_rrule(rrule);
  if (rule.freq == ICAL_NO_RECURRENCE) {
    problems.push_back({rule_line, "an unreadable RRULE, event skipped"});
    return false;
  }
  SystemTime st;
  file_time_to_system_time(*start, st);
  std::string why;
  const auto mapped = map_rule(rule, st, why);
  if (!mapped) {
    problems.push_back(
        {rule_line, "the rule has " + why + ", which the calendar cannot keep; event skipped"});
    return false;
  }
  if (lines.exdate) problems.push_back({lines.exdate, "excluded dates (EXDATE) cannot be kept, skipped"});
  if (lines.rdate) problems.push_back({lines.rdate, "extra dates (RDATE) cannot be kept, skipped"});
  set_number(p, prop::recurring, 1);
  set_number(p, prop::recurrence_type, mapped->type);
  set_number(p, prop::interval, mapped->interval);
  set_number(p, prop::day_of_week_mask, mapped->mask);
  set_number(p, prop::day_of_month, mapped->day);
  set_number(p, prop::instance, mapped->instance);
  set_number(p, prop::month_of_year, mapped->month);
  set_number(p, prop::pattern_start, *start);
  const bool ends = rule.count > 0 || !icaltime_is_null_time(rule.until);
  set_number(p, prop::no_end, ends ? 0 : 1);
  if (ends) {
    // The last occurrence, found by expanding the rule in local time.
    icalrecurrencetype local_rule = rule;
    if (!icaltime_is_null_time(rule.until)) {
      auto until = local_units(rule.until);
      if (until) *until += static_cast<uint64_t>(shift);
      if (!until) {
        problems.push_back({rule_line, "an unreadable UNTIL, event skipped"});
        return false;
      }
      local_rule.until = floating(*until, icaltime_is_date(rule.until));
      if (icaltime_is_date(rule.until)) local_rule.until.is_date = 1;
    }
    icalrecur_iterator* it = icalrecur_iterator_new(local_rule, floating(*start, all_day));
    uint32_t count = 0;
    uint64_t last = *start;
    if (it) {
      for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t) && count < kMaxExpansion;
           t = icalrecur_iterator_next(it)) {
        if (const auto u = local_units(t)) last = *u;
        ++count;
      }
      icalrecur_iterator_free(it);
    }
    set_number(p, prop::occurrences, count);
    set_number(p, prop::pattern_end, last);
    set_number(p, prop::recurrence_last_end, last + minutes * kMinute);
  } else {
    set_number(p, prop::occurrences, 0);
  }
  return true;
}

void collect_events(icalcomponent* c, std::vector<icalcomponent*>& out) {
  if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
    out.push_back(c);
    return;
  }
  for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
       child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
    collect_events(child, out);
}

uint64_t number_of(const PropList& p, uint32_t id, uint64_t fallback = 0) {
  const PropValue* v = find_prop(p, id);
  return v && v->found ? v->number : fallback;
}

}  // namespace

IcalFile read_icalendar(std::string_view text, int64_t shift_days) {
  IcalFile file;
  const std::string copy(text);
  Component root(icalparser_parse_string(copy.c_str()));
  if (!root) return file;
  const icalcomponent_kind kind = icalcomponent_isa(root.get());
  file.readable = kind == ICAL_VCALENDAR_COMPONENT || kind == ICAL_VEVENT_COMPONENT ||
                  (kind == ICAL_XROOT_COMPONENT &&
                   icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT) != nullptr);
  if (!file.readable) return file;
  std::vector<icalcomponent*> events;
  collect_events(root.get(), events);
  std::vector<ImportProblem> others;
  const auto lines = scan_lines(text, others);
  for (size_t i = 0; i < events.size(); ++i) {
    const EventLines where = i < lines.size() ? lines[i] : EventLines{};
    IcalEvent event;
    if (read_event(events[i], where, shift_days * static_cast<int64_t>(kDay), event, file.problems))
      file.events.push_back(std::move(event));
  }
  file.problems.insert(file.problems.end(), others.begin(), others.end());
  std::stable_sort(file.problems.begin(), file.problems.end(),
                   [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  return file;
}

std::string recurrence_rule_text(const PropList& a) {
  if (!number_of(a, prop::recurring)) return {};
  const auto interval = static_cast<uint32_t>(number_of(a, prop::interval, 1));
  const auto mask = static_cast<uint32_t>(number_of(a, prop::day_of_week_mask));
  const auto day = number_of(a, prop::day_of_month);
  const auto instance = number_of(a, prop::instance);
  const auto month = number_of(a, prop::month_of_year);
  std::string days;
  for (int d = 0; d < 7; ++d)
    if (mask & (1u << d)) days += std::string(days.empty() ? "" : ",") + kDayNames[d];
  const std::string position = instance == 5 ? "-1" : std::to_string(instance);
  std::string r;
  switch (number_of(a, prop::recurrence_type)) {
    case 0:
      r = mask ? "FREQ=DAILY;BYDAY=" + days
               : "FREQ=DAILY;INTERVAL=" + std::to_string(interval ? interval : 1);
      break;
    case 1:
      r = "FREQ=WEEKLY;INTERVAL=" + std::to_string(interval ? interval : 1) + ";BYDAY=" + days + ";WKST=SU";
      break;
    case 2:
      r = "FREQ=MONTHLY;INTERVAL=" + std::to_string(interval ? interval : 1) +
          ";BYMONTHDAY=" + (day >= 31 ? std::string("-1") : std::to_string(day));
      break;
    case 3:
      r = "FREQ=MONTHLY;INTERVAL=" + std::to_string(interval ? interval : 1) + ";BYDAY=" + days +
          ";BYSETPOS=" + position;
      break;
    case 5:
      r = "FREQ=YEARLY;BYMONTH=" + std::to_string(month) + ";BYMONTHDAY=" + std::to_string(day);
      break;
    case 6:
      r = "FREQ=YEARLY;INTERVAL=" + std::to_string(interval >= 12 ? interval / 12 : 1) +
          ";BYMONTH=" + std::to_string(month) + ";BYDAY=" + days + ";BYSETPOS=" + position;
      break;
    default:
      return {};
  }
  if (!number_of(a, prop::no_end)) {
    const auto count = number_of(a, prop::occurrences);
    if (count > 0)
      r += ";COUNT=" + std::to_string(count);
    else
      r += ";UNTIL=" + floating_text(number_of(a, prop::pattern_end), false);
  }
  return r;
}

std::string write_icalendar(const std::vector<PropList>& appointments) {
  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Lumivale//Calendar//EN"));
  for (const auto& a : appointments) {
    icalcomponent* event = icalcomponent_new_vevent();
    const bool all_day = number_of(a, prop::all_day) != 0;
    const std::string uid = "lumivale-" + std::to_string(number_of(a, prop::oid)) + "@device";
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstart(floating(number_of(a, prop::start), all_day)));
    icalcomponent_add_property(event, icalproperty_new_dtend(floating(number_of(a, prop::end), all_day)));
    if (const PropValue* v = find_prop(a, prop::subject); v && v->found)
      icalcomponent_add_property(event, icalproperty_new_summary(to_utf8(v->text).c_str()));
    if (const PropValue* v = find_prop(a, prop::location); v && v->found)
      icalcomponent_add_property(event, icalproperty_new_location(to_utf8(v->text).c_str()));
    const std::string rule = recurrence_rule_text(a);
    if (!rule.empty())
      icalcomponent_add_property(event, icalproperty_new_rrule(icalrecurrencetype_from_string(rule.c_str())));
    icalcomponent_add_component(calendar.get(), event);
  }
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  std::string out = text ? text : "";
  free(text);
  return out;
}

}  // namespace platform::pim
