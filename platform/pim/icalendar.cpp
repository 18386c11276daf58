/*
 * Reads iCalendar text into appointment property lists and writes appointments back out as
 * iCalendar. Import first scans the raw text line by line (scan_lines) to drop components nested
 * too deep and to note the lines of each VEVENT's key properties. It then parses the filtered text
 * with libical and pairs each parsed VEVENT with its scanned lines by their order. read_event
 * converts each event, checking its RRULE with rule_problem and mapping it onto the store's
 * recurrence fields with map_rule; anything it cannot keep becomes an ImportProblem. Export builds
 * one VEVENT per property list and turns the store's recurrence fields back into RRULE text with
 * recurrence_rule_text. Times are local and counted in 100-nanosecond units.
 */
#include "platform/pim/icalendar.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "platform/unicode.h"

namespace platform::pim {
namespace {

// The units are 100 ns, so a minute is 60 × 10,000,000 = 600,000,000 of them and kDay is
// 864,000,000,000.
constexpr uint64_t kMinute = 600'000'000ull;
constexpr uint64_t kDay = 1440 * kMinute;
// Occurrences counted for COUNT and UNTIL; a rule with more is not kept.
constexpr int kMaxExpansion = 100'000;
// rule_problem rejects a larger INTERVAL before libical ever stores it.
constexpr int kMaxInterval = 32767;  // libical keeps the interval in a short

// Indexed so that bit d of the store's day_of_week_mask is kDayNames[d], with Sunday at bit 0.
// is_weekday accepts exactly these seven uppercase names.
const char* kDayNames[7] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};

// Frees a whole component tree, children included, when a Component goes out of scope. It is used
// for the parsed root and for the calendar being written.
struct ComponentDeleter {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Components nested deeper than this are left out before libical reads the
// text: its parser and its free recurse once per level. Real calendars nest
// three deep (calendar, event, alarm).
constexpr int kMaxNesting = 16;

// The content lines of a text, folded continuations (a line starting with a
// space or tab) joined to the line before, as libical joins them. Lines end
// at LF, CRLF or CR alone, as libical's do.
class ContentLines {
 public:
  // Keeps only a view, so the text must outlive the object.
  explicit ContentLines(std::string_view text) : text_(text) {}

  // The next content line and the range of the text it spans, line ends
  // included; false at the end.
  bool next(std::string& line, int& number, size_t& begin, size_t& end) {
    // A line read ahead while looking for continuations is kept in pending_ and returned first on
    // the next call. Example: "SUMMARY:a\r\n b\r\nEND" yields "SUMMARY:ab", with end just past the
    // second CRLF, and then "END".
    Physical first;
    if (pending_) {
      first = *pending_;
      pending_.reset();
    } else if (!physical(first)) {
      return false;
    }
    line.assign(first.text);
    number = first.number;
    begin = first.begin;
    end = first.end;
    Physical more;
    while (physical(more)) {
      // An empty line, or one that does not start with a blank, ends the logical line. It is saved
      // rather than dropped.
      if (more.text.empty() || (more.text[0] != ' ' && more.text[0] != '\t')) {
        pending_ = more;
        break;
      }
      // Only the one leading blank is removed; any further blanks belong to the value.
      line.append(more.text.substr(1));
      // end grows over each continuation, so scan_lines copies the whole folded block as written.
      end = more.end;
    }
    return true;
  }

 private:
  // One raw line without its terminator. begin and end span the line plus its terminator in text_,
  // and number is 1-based.
  struct Physical {
    std::string_view text;
    int number = 0;
    size_t begin = 0, end = 0;
  };
  bool physical(Physical& out) {
    if (pos_ >= text_.size()) return false;
    size_t i = pos_;
    while (i < text_.size() && text_[i] != '\n' && text_[i] != '\r') ++i;
    out.text = text_.substr(pos_, i - pos_);
    // Consumes exactly one terminator: LF, CR, or CR followed by LF, so CRLF is never counted as
    // two lines. A last line without a terminator leaves i at the end of the text.
    if (i < text_.size() && text_[i++] == '\r' && i < text_.size() && text_[i] == '\n') ++i;
    // Counts physical lines, so a folded logical line takes the number of its first physical line
    // in the original file.
    out.number = ++number_;
    out.begin = pos_;
    out.end = i;
    pos_ = i;
    return true;
  }

  std::string_view text_;
  // Offset of the next unread physical line.
  size_t pos_ = 0;
  int number_ = 0;
  std::optional<Physical> pending_;
};

std::string upper(std::string_view s) {
  std::string out(s);
  // The cast to unsigned char keeps bytes of 0x80 and above from reaching std::toupper as negative
  // values.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Strips leading and trailing whitespace as std::isspace defines it.
std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// Lines of interest inside each VEVENT, found by a scan of the text (libical
// does not keep line numbers).
struct EventLines {
  // Line numbers in the original text, each the first occurrence only. A 0 means the property is
  // absent, and read_event then reports problems on the begin line.
  int begin = 0;
  int rrule = 0;
  int rrules = 0;         // how many RRULE lines the event has
  std::string rule_text;  // the first RRULE's value as written
  int exdate = 0;
  int rdate = 0;
  int dtend = 0;
  int duration = 0;
};

// Both the filtered text and the records come from one pass over the lines. events follows the
// order of top-level VEVENTs in the text.
struct Scan {
  std::string text;  // what libical reads: the file without what is nested too deep
  std::vector<EventLines> events;
  std::vector<ImportProblem> problems;
};

// Drops components nested too deep, copies every other line into text unchanged, and notes the
// line numbers of each VEVENT's key properties.
Scan scan_lines(std::string_view text) {
  Scan out;
  out.text.reserve(text.size());
  ContentLines lines(text);
  std::string line;
  int number = 0;
  size_t begin = 0, end = 0;
  int nesting = 0;             // components open at this line
  size_t too_deep = SIZE_MAX;  // the problem that counts what was left out
  int depth = 0;               // components nested inside the current VEVENT (alarms)
  bool in_event = false;
  while (lines.next(line, number, begin, end)) {
    // The name ends at the first ':' or ';', since parameters follow ';'. The value starts after
    // the first ':'. Example: "DTSTART;TZID=X:20240101T090000" gives the name DTSTART.
    const size_t colon = line.find_first_of(":;");
    const std::string name = upper(trimmed(std::string_view(line).substr(0, colon)));
    const size_t value_at = line.find(':');
    // The value is uppercased to compare component names such as VEVENT. The raw RRULE text is
    // taken from line, not from this copy.
    const std::string value = value_at == std::string::npos
                                  ? std::string()
                                  : upper(trimmed(std::string_view(line).substr(value_at + 1)));
    // Counted before the depth test, so the BEGIN that goes one level too deep is itself left out.
    if (name == "BEGIN") ++nesting;
    // With kMaxNesting 16, a 17th nested BEGIN records the problem. Every line until nesting falls
    // back to 16 is dropped, its own END included. Later components that also open at depth 17
    // only raise count and last_line of that same problem.
    if (nesting > kMaxNesting) {
      // Left out up to the END that closes the first component too deep.
      if (name == "BEGIN" && nesting == kMaxNesting + 1) {
        if (too_deep == SIZE_MAX) {
          too_deep = out.problems.size();
          out.problems.push_back(
              {number, "components nested more than " + std::to_string(kMaxNesting) + " deep are left out"});
        } else {
          ++out.problems[too_deep].count;
          out.problems[too_deep].last_line = number;
        }
      }
      if (name == "END") --nesting;
      continue;
    }
    // The guard keeps stray ENDs from driving nesting below zero.
    if (name == "END" && nesting > 0) --nesting;
    // The original bytes, folding and terminators included, are what libical parses.
    out.text.append(text.substr(begin, end - begin));
    // Only a final line can lack a terminator; it gets an LF so the text ends with a line end.
    if (!out.text.empty() && out.text.back() != '\n' && out.text.back() != '\r') out.text += '\n';
    const auto is = [&](const char* n) { return name == n; };
    // Only a VEVENT opened outside another event starts a record. A VEVENT inside an event only
    // raises depth, matching collect_events, which does not search inside VEVENTs.
    if (is("BEGIN") && value == "VEVENT" && !in_event) {
      in_event = true;
      depth = 0;
      out.events.push_back({});
      out.events.back().begin = number;
    } else if (!in_event && is("BEGIN") && (value == "VTODO" || value == "VJOURNAL")) {
      out.problems.push_back({number, std::string(value == "VTODO" ? "a task" : "a journal entry") +
                                          " is not an appointment, skipped"});
    } else if (in_event && is("BEGIN")) {
      ++depth;
    } else if (in_event && is("END")) {
      // The END at depth 0 closes the event whatever name it carries.
      if (depth > 0)
        --depth;
      else
        in_event = false;
    } else if (in_event && depth == 0) {
      EventLines& e = out.events.back();
      if (is("RRULE")) {
        // Every RRULE line is counted, but only the first keeps its line and raw text. read_event
        // skips events with more than one.
        if (!e.rrules++) {
          e.rrule = number;
          // The raw, non-uppercased text after the first colon is kept for rule_problem.
          e.rule_text = value_at == std::string::npos ? std::string() : line.substr(value_at + 1);
        }
      }
      if (is("EXDATE") && !e.exdate) e.exdate = number;
      if (is("RDATE") && !e.rdate) e.rdate = number;
      if (is("DTEND") && !e.dtend) e.dtend = number;
      if (is("DURATION") && !e.duration) e.duration = number;
    }
  }
  return out;
}

// A time of the file on the device's local scale: dates and floating times
// as written, times with a zone (or UTC) converted to local time.
std::optional<uint64_t> local_units(icaltimetype t) {
  // A null or invalid time gives nullopt, which callers report as unreadable or unusable.
  if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
  // Dates, and times with neither UTC nor a zone, are taken field by field as already local.
  if (icaltime_is_date(t) || (!icaltime_is_utc(t) && t.zone == nullptr)) {
    SystemTime st;
    st.year = t.year;
    st.month = t.month;
    st.day = t.day;
    // For a date, the time fields keep the values SystemTime starts with.
    if (!icaltime_is_date(t)) {
      st.hour = t.hour;
      st.minute = t.minute;
      st.second = t.second;
    }
    FileTime ft = 0;
    if (!system_time_to_file_time(st, ft)) return std::nullopt;
    return ft;
  }
  // Zoned and UTC times go through Unix seconds in their own zone, which unix_to_local_file_time
  // turns into local units.
  const time_t seconds = icaltime_as_timet_with_zone(t, t.zone ? t.zone : icaltimezone_get_utc_timezone());
  return unix_to_local_file_time(static_cast<int64_t>(seconds), 0);
}

// The local time as a floating libical time (for expanding rules).
icaltimetype floating(uint64_t units, bool is_date) {
  // The reverse of local_units for floating times: local fields with no zone, so that libical
  // expands a rule without converting zones. A date gets zero time fields and is_date set.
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

// The same fields as iCalendar text, "YYYYMMDD" for a date or "YYYYMMDDTHHMMSS" with no Z.
// Example: 2024-03-05 09:30:00 becomes "20240305T093000".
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

// Each of libical's BY arrays ends at the ICAL_RECURRENCE_ARRAY_MAX sentinel or at its size. An
// empty result means the part is absent.
template <size_t N>
std::vector<int> list_of(const short (&values)[N]) {
  std::vector<int> out;
  for (size_t i = 0; i < N && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) out.push_back(values[i]);
  return out;
}

// A whole number with an optional sign, of at most nine digits.
std::optional<int> whole_number(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Nine digits keep n * 10 + digit within int: the largest is 999,999,999. A sign with no digits
  // fails here because s is then empty.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

// An exact, case-sensitive match; callers uppercase first.
bool is_weekday(std::string_view s) {
  for (const char* d : kDayNames)
    if (s == d) return true;
  return false;
}

// One BYDAY entry: a weekday with an optional position of 1 to 53 from
// either end ("MO", "2TU", "-1FR").
bool is_day_entry(std::string_view s) {
  // The last two characters name the weekday and the rest is the position. "-1FR" and "+2TU" pass;
  // "0MO" and "54TU" fail.
  if (s.size() < 2 || !is_weekday(s.substr(s.size() - 2))) return false;
  s.remove_suffix(2);
  if (s.empty()) return true;
  const auto n = whole_number(s);
  return n && *n != 0 && *n >= -53 && *n <= 53;
}

// Always returns at least one piece, and empty pieces are kept: "a,,b" gives "a", "", "b", and ""
// gives one empty piece.
std::vector<std::string_view> split(std::string_view s, char separator) {
  std::vector<std::string_view> out;
  size_t from = 0;
  while (true) {
    const size_t at = s.find(separator, from);
    out.push_back(s.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return out;
    from = at + 1;
  }
}

// The store's recurrence fields. type is 0 daily, 1 weekly, 2 monthly on a date, 3 monthly on a
// weekday position, 5 yearly on a date, or 6 yearly on a weekday position. instance is 1 to 4, or
// 5 for the last. For type 6, interval counts months.
struct Recurrence {
  uint32_t type = 0;
  uint32_t interval = 1;
  uint32_t mask = 0;
  uint32_t day = 0;
  uint32_t instance = 0;
  uint32_t month = 0;
  bool last_day = false;  // the day, or the last day of a month that lacks it (as the store does)
};

// Maps a rule onto the store's fields; an error text when it cannot.
std::optional<Recurrence> map_rule(const icalrecurrencetype& r, const SystemTime& start, std::string& why) {
  // Stops at the first feature the store cannot hold and sets why to a phrase; read_event places
  // that phrase after "the rule has". Each frequency then checks its own limits.
  Recurrence out;
  if (r.interval < 1) {
    why = "an interval below 1";
    return std::nullopt;
  }
  out.interval = static_cast<uint32_t>(r.interval);
  // The store has no fields for times of day, days of the year or week numbers, so any of these
  // parts rejects the rule.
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
    // libical packs a BYDAY entry as a weekday (1 for Sunday to 7 for Saturday) plus a position.
    // So bit weekday - 1 lines up with kDayNames.
    const int weekday = static_cast<int>(icalrecurrencetype_day_day_of_week(static_cast<short>(d)));
    if (weekday < 1 || weekday > 7) {
      why = "an unknown weekday";
      return std::nullopt;
    }
    out.mask |= 1u << (weekday - 1);
    const int p = icalrecurrencetype_day_position(static_cast<short>(d));
    // All weekdays must share one position. "1MO,1WE" gives position 1 and "MO,2WE" gives 2, since
    // days without a position take it up. "1MO,2WE" is rejected.
    if (p != 0 && position != 0 && p != position) {
      why = "weekdays with different positions";
      return std::nullopt;
    }
    if (p != 0) position = p;
  }
  // BYMONTHDAY=30,-1;BYSETPOS=1, the 30th or the last day of a shorter
  // month, is what the store does with any day of the month.
  int day_or_last = 0;
  // Recognizes the form that month_day_text writes: exactly two BYMONTHDAY values, only one of
  // them -1, with BYSETPOS=1 and no BYDAY. Example: "BYMONTHDAY=30,-1;BYSETPOS=1" gives
  // day_or_last 30.
  if (days.empty() && set_pos.size() == 1 && set_pos[0] == 1 && month_days.size() == 2 &&
      (month_days[0] == -1) != (month_days[1] == -1))
    day_or_last = month_days[0] == -1 ? month_days[1] : month_days[0];
  // Any other BYSETPOS is accepted only as the single position of weekdays that have none.
  // "BYDAY=MO,TU;BYSETPOS=2" gives position 2, while "BYDAY=2MO;BYSETPOS=2" and a BYSETPOS without
  // BYDAY are rejected.
  if (!set_pos.empty() && !(day_or_last >= 1 && day_or_last <= 31)) {
    if (set_pos.size() > 1 || position != 0 || days.empty()) {
      why = "a BYSETPOS other than one position of weekdays";
      return std::nullopt;
    }
    position = set_pos[0];
  }
  // Maps a position to the store's instance: 1 to 4 as they are, and -1 to 5.
  const auto instance_of = [&](int p) -> std::optional<uint32_t> {
    if (p >= 1 && p <= 4) return static_cast<uint32_t>(p);
    if (p == -1) return 5u;
    why = "a weekday position other than 1 to 4 or -1";
    return std::nullopt;
  };
  // With no BYMONTHDAY, the start's day is used. The day-or-last form and a lone -1 set last_day;
  // otherwise only a single day from 1 to 31 passes, so "BYMONTHDAY=-2" is rejected.
  const auto single_day = [&]() -> std::optional<uint32_t> {
    if (month_days.empty()) return static_cast<uint32_t>(start.day);
    if (day_or_last >= 1 && day_or_last <= 31) {
      out.last_day = true;
      return static_cast<uint32_t>(day_or_last);
    }
    if (month_days.size() > 1) {
      why = "more than one day of the month";
      return std::nullopt;
    }
    if (month_days[0] == -1) {
      out.last_day = true;
      return 31u;  // the store moves day 31 to the last day of a shorter month
    }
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
      // Weekdays are allowed only with interval 1, and recurrence_rule_text writes them back as
      // BYDAY without an INTERVAL.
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
      // With no BYDAY, the start's weekday is used; start.day_of_week serves directly as the bit
      // index.
      if (!out.mask) out.mask = 1u << start.day_of_week;
      // Weeks of the store start on Sunday: another week start matters when
      // weeks are skipped and Sunday shares the week with other days.
      if (out.interval > 1 && r.week_start != ICAL_SUNDAY_WEEKDAY && r.week_start != ICAL_NO_WEEKDAY &&
          (out.mask & 1u) && out.mask != 1u) {
        why = "weeks that start on another day than Sunday";
        return std::nullopt;
      }
      // A rule without WKST is taken as having weeks that start on Monday, so it meets the same
      // rejection.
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
      // A weekday rule needs one position: "BYDAY=2TU" gives type 3 with instance 2, while
      // "BYDAY=TU", every Tuesday, is rejected.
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
      // The month comes from BYMONTH or else from the start.
      out.month = months.empty() ? static_cast<uint32_t>(start.month) : static_cast<uint32_t>(months[0]);
      if (out.month < 1 || out.month > 12) {
        why = "a month outside 1 to 12";
        return std::nullopt;
      }
      if (out.mask) {
        // A yearly weekday rule needs both a position and an explicit BYMONTH.
        if (!month_days.empty() || position == 0 || months.empty()) {
          why = "a yearly rule on every matching weekday";
          return std::nullopt;
        }
        const auto instance = instance_of(position);
        if (!instance) return std::nullopt;
        out.type = 6;
        out.instance = *instance;
        // Example: every 2 years is stored as 24; recurrence_rule_text divides by 12 again.
        out.interval *= 12;  // counted in months from the pattern start
        return out;
      }
      // The store's yearly date pattern takes no interval, and recurrence_rule_text writes none
      // for type 5.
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
      // SECONDLY, MINUTELY and HOURLY rules end here.
      why = "a frequency finer than daily";
      return std::nullopt;
  }
}

void set_text(PropList& props, uint32_t id, const char* text) {
  // A null or empty text adds no property; other text is converted from UTF-8.
  if (text && *text) props.push_back(PropValue::text_value(id, from_utf8(text)));
}
void set_number(PropList& props, uint32_t id, uint64_t n) {
  props.push_back(PropValue::number_value(id, n));
}

// One VEVENT; false (with a problem) when it is skipped.
int days_in_month(int year, int month) {
  // The Gregorian leap rule: 1900 gives February 28 and 2000 gives 29. month must be 1 to 12,
  // since it indexes kDays. Callers pass 2001 to mean a common year.
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// The store moves a day of the month that a month lacks (the 31st in April)
// to that month's last day; the rule skips such months. The mapping keeps the
// rule's meaning only when every month it reaches has the day: up to the
// last occurrence when the rule ends, else in every year to come.
bool reaches_a_short_month(const Recurrence& r, const SystemTime& start, const SystemTime* last) {
  // Only monthly or yearly dates past the 28th can miss a month. A rule with last_day set already
  // means what the store does.
  if ((r.type != 2 && r.type != 5) || r.day <= 28 || r.last_day) return false;
  const int day = static_cast<int>(r.day);
  if (r.type == 5) {
    // Open-ended and yearly: February misses the day in common years, and other months are checked
    // with common-year lengths. Example: day 31 of April gives true.
    if (!last) return r.month == 2 || day > days_in_month(2001, static_cast<int>(r.month));
    // From the first year whose month is not behind the start.
    for (int year = start.year + (start.month > static_cast<int>(r.month) ? 1 : 0); year <= last->year;
         ++year)
      if (day > days_in_month(year, static_cast<int>(r.month))) return true;
    return false;
  }
  // Months are counted as year * 12 + month - 1, so stepping by interval crosses years. Example:
  // November 2023 plus 3 gives February 2024.
  const int64_t first = int64_t{start.year} * 12 + (start.month - 1);
  if (!last) {
    // The months reached repeat every twelve; February lacks the 29th in
    // most years.
    for (int64_t m = first, k = 0; k < 12; ++k, m += r.interval)
      if (day > days_in_month(2001, static_cast<int>(m % 12) + 1)) return true;
    return false;
  }
  const int64_t end = int64_t{last->year} * 12 + (last->month - 1);
  // A bounded rule checks each month it reaches, up to the month of the last occurrence, with that
  // year's own lengths.
  for (int64_t m = first; m <= end; m += r.interval)
    if (day > days_in_month(static_cast<int>(m / 12), static_cast<int>(m % 12) + 1)) return true;
  return false;
}

// The end of an event: DTEND, or DTSTART plus DURATION (added here: libical
// overflows on long ones), or the start itself (a whole day for a date).
// False with a problem when one is given but cannot be used.
bool event_end(icalcomponent* event, const EventLines& lines, uint64_t start, bool all_day, int64_t shift,
               uint64_t& end, std::vector<ImportProblem>& problems) {
  // DTEND is used when present, even with a DURATION. Only DTEND needs shift added, because
  // DURATION is measured from start, which already includes it.
  if (icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
    const auto e = local_units(icalcomponent_get_dtend(event));
    if (!e) {
      problems.push_back({lines.dtend ? lines.dtend : lines.begin, "an unreadable DTEND, event skipped"});
      return false;
    }
    end = *e + static_cast<uint64_t>(shift);
    return true;
  }
  if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
    const icaldurationtype d = icalproperty_get_duration(p);
    const int line = lines.duration ? lines.duration : lines.begin;
    if (icaldurationtype_is_bad_duration(d)) {
      problems.push_back({line, "an unreadable DURATION, event skipped"});
      return false;
    }
    // The parts are added up in 64 bits. Example: P1DT2H gives (1 × 24 + 2) × 3600 = 93,600
    // seconds.
    const uint64_t seconds =
        ((uint64_t{d.weeks} * 7 + d.days) * 24 + d.hours) * 3600 + uint64_t{d.minutes} * 60 + d.seconds;
    // A negative duration of zero length, such as "-PT0S", is taken as an event with no length.
    if (d.is_neg && seconds > 0) {
      problems.push_back({line, "an event that ends before it starts, skipped"});
      return false;
    }
    constexpr uint64_t kSecond = 10'000'000ull;
    SystemTime ignored;
    // Overflow of the multiplication and addition is ruled out first; then the end must still
    // convert to a calendar date.
    if (seconds > (UINT64_MAX - start) / kSecond ||
        !file_time_to_system_time(start + seconds * kSecond, ignored)) {
      problems.push_back({line, "a DURATION that ends beyond the calendar's dates, event skipped"});
      return false;
    }
    end = start + seconds * kSecond;
    return true;
  }
  // The scan saw the line, but libical's component holds neither property.
  if (lines.dtend || lines.duration) {
    // libical dropped a DTEND or DURATION it could not read.
    problems.push_back(
        {lines.dtend ? lines.dtend : lines.duration,
         std::string("an unreadable ") + (lines.dtend ? "DTEND" : "DURATION") + ", event skipped"});
    return false;
  }
  // With no end given, a timed event lasts no time and an all-day event lasts one day.
  end = start + (all_day ? 1440 * kMinute : 0);
  return true;
}

// One VEVENT; false (with a problem) when it is skipped.
bool read_event(icalcomponent* event, const EventLines& lines, int64_t shift, IcalEvent& out,
                std::vector<ImportProblem>& problems) {
  out.line = lines.begin;
  // A RECURRENCE-ID changes one occurrence of another event, which the store cannot attach.
  if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY)) {
    problems.push_back(
        {lines.begin, "a changed occurrence of a repeated event (RECURRENCE-ID) cannot be kept, skipped"});
    return false;
  }
  const icaltimetype dtstart = icalcomponent_get_dtstart(event);
  auto start = local_units(dtstart);
  // shift is shift_days × kDay. Adding its uint64_t cast wraps, so a negative shift moves the time
  // back.
  if (start) *start += static_cast<uint64_t>(shift);
  if (!start) {
    problems.push_back({lines.begin, "an event without a usable DTSTART, skipped"});
    return false;
  }
  const bool all_day = icaltime_is_date(dtstart);
  uint64_t end = 0;
  if (!event_end(event, lines, *start, all_day, shift, end, problems)) return false;
  // An end equal to the start is allowed.
  if (end < *start) {
    problems.push_back({lines.begin, "an event that ends before it starts, skipped"});
    return false;
  }
  // Truncated to whole minutes, so 90 seconds gives 1. The store holds the length in 32 bits.
  const uint64_t minutes = (end - *start) / kMinute;
  if (minutes > 0xFFFFFFFFull) {
    problems.push_back({lines.begin, "an event longer than the store can hold, skipped"});
    return false;
  }
  PropList& p = out.props;
  set_text(p, prop::subject, icalcomponent_get_summary(event));
  set_text(p, prop::location, icalcomponent_get_location(event));
  set_number(p, prop::start, *start);
  set_number(p, prop::end, end);
  set_number(p, prop::all_day, all_day ? 1 : 0);
  set_number(p, prop::duration, minutes);
  set_number(p, prop::occurrence_duration, minutes);

  icalproperty* rrule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
  const int rule_line = lines.rrule ? lines.rrule : lines.begin;
  // libical drops a rule it cannot parse, so the scan's count is checked as well as libical's own
  // list.
  if (lines.rrules > 1 || (rrule && icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY))) {
    problems.push_back({rule_line, "more than one RRULE cannot be kept, event skipped"});
    return false;
  }
  if (lines.rrules == 1) {
    // libical drops a rule it cannot parse and quietly changes some it can
    // (an interval beyond its range): the rule is checked as written.
    if (const std::string why = rule_problem(lines.rule_text); !why.empty()) {
      problems.push_back({rule_line, "the rule cannot be kept: " + why + "; event skipped"});
      return false;
    }
    // The text passed rule_problem, yet libical kept no RRULE.
    if (!rrule) {
      problems.push_back({rule_line, "an unreadable RRULE, event skipped"});
      return false;
    }
  }
  // Without a rule the event is kept as not recurring. An RDATE is reported but does not skip it.
  if (!rrule) {
    set_number(p, prop::recurring, 0);
    if (lines.rdate) problems.push_back({lines.rdate, "extra dates (RDATE) cannot be kept, skipped"});
    return true;
  }
  icalrecurrencetype rule = icalproperty_get_rrule(rrule);
  if (rule.freq == ICAL_NO_RECURRENCE) {
    problems.push_back({rule_line, "an unreadable RRULE, event skipped"});
    return false;
  }
  // The start's local date gives map_rule its defaults for the day, weekday and month.
  SystemTime st;
  file_time_to_system_time(*start, st);
  std::string why;
  const auto mapped = map_rule(rule, st, why);
  if (!mapped) {
    problems.push_back(
        {rule_line, "the rule has " + why + ", which the calendar cannot keep; event skipped"});
    return false;
  }
  // COUNT or UNTIL bounds the rule. For an open rule, count stays 0 and last stays the start.
  const bool ends = rule.count > 0 || !icaltime_is_null_time(rule.until);
  uint32_t count = 0;
  uint64_t last = *start;
  if (ends) {
    // The last occurrence, found by expanding the rule in local time.
    icalrecurrencetype local_rule = rule;
    // UNTIL is converted like DTSTART, to local time plus the shift, and back to a floating time
    // so that it compares with the floating start. Example: 20240301T000000Z on a device one hour
    // ahead of UTC becomes 20240301T010000.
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
    // Expansion starts at the start as a floating time, and as a date for an all-day event. If no
    // iterator is made, count stays 0 and last stays the start.
    icalrecur_iterator* it = icalrecur_iterator_new(local_rule, floating(*start, all_day));
    bool more = false;
    if (it) {
      for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
           t = icalrecur_iterator_next(it)) {
        // rule_problem caps COUNT at kMaxExpansion, so only a rule bound by UNTIL can reach this.
        // A COUNT of exactly 100,000 ends when the iterator runs out.
        if (count == kMaxExpansion) {
          more = true;
          break;
        }
        // An occurrence that local_units cannot read is still counted but does not move last.
        if (const auto u = local_units(t)) last = *u;
        ++count;
      }
      icalrecur_iterator_free(it);
    }
    if (more) {
      problems.push_back({rule_line, "the rule repeats more than " + std::to_string(kMaxExpansion) +
                                         " times before its UNTIL, which the calendar cannot count; event "
                                         "skipped"});
      return false;
    }
  }
  SystemTime last_st;
  file_time_to_system_time(last, last_st);
  // For an open rule, last_st is unused and the check covers every year to come.
  if (reaches_a_short_month(*mapped, st, ends ? &last_st : nullptr)) {
    problems.push_back(
        {rule_line, "the rule skips months without day " + std::to_string(mapped->day) +
                        ", which the calendar cannot keep (it would move them to the month's last day); "
                        "event skipped"});
    return false;
  }
  // EXDATE and RDATE are reported, but the event is kept without them.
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
  set_number(p, prop::no_end, ends ? 0 : 1);
  // count is also set for an UNTIL rule, so recurrence_rule_text writes such a rule back with
  // COUNT.
  set_number(p, prop::occurrences, count);
  if (ends) {
    set_number(p, prop::pattern_end, last);
    // The end of the last occurrence: its start plus the event's whole-minute length.
    set_number(p, prop::recurrence_last_end, last + minutes * kMinute);
  }
  return true;
}

// Visits depth first and does not look inside a VEVENT, which keeps the order in line with
// scan_lines' records. It walks c with libical's own child iterator.
void collect_events(icalcomponent* c, std::vector<icalcomponent*>& out) {
  if (icalcomponent_isa(c) == ICAL_VEVENT_COMPONENT) {
    out.push_back(c);
    return;
  }
  for (icalcomponent* child = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); child;
       child = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
    collect_events(child, out);
}

// The store's day of the month as BYMONTHDAY: in a month shorter than the
// day (`shortest` is the shortest month the rule reaches) the store takes
// the last day, which the rule has to say.
std::string month_day_text(uint64_t day, int shortest) {
  // Example: a monthly day 30 (shortest month 28) gives "30,-1;BYSETPOS=1", which map_rule reads
  // back as day 30 with last_day. A yearly April 30 gives "30", and day 31 or more gives "-1". The
  // BYSETPOS part relies on being the last part the caller appends.
  if (day >= 31) return "-1";
  if (day > static_cast<uint64_t>(shortest)) return std::to_string(day) + ",-1;BYSETPOS=1";
  return std::to_string(day);
}

uint64_t number_of(const PropList& p, uint32_t id, uint64_t fallback = 0) {
  // A property that is missing, or not found, gives the fallback.
  const PropValue* v = find_prop(p, id);
  return v && v->found ? v->number : fallback;
}

}  // namespace

IcalFile read_icalendar(std::string_view bytes, int64_t shift_days) {
  IcalFile file;
  // The decoded text is scanned before libical sees it.
  Scan scan = scan_lines(text_of_file(bytes));
  Component root(icalparser_parse_string(scan.text.c_str()));
  // When nothing parses, the file is returned as constructed, with no events or problems.
  if (!root) return file;
  const icalcomponent_kind kind = icalcomponent_isa(root.get());
  // Readable roots are a VCALENDAR, a bare VEVENT, or libical's XROOT holding a VCALENDAR.
  file.readable = kind == ICAL_VCALENDAR_COMPONENT || kind == ICAL_VEVENT_COMPONENT ||
                  (kind == ICAL_XROOT_COMPONENT &&
                   icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT) != nullptr);
  if (!file.readable) return file;
  std::vector<icalcomponent*> events;
  collect_events(root.get(), events);
  for (size_t i = 0; i < events.size(); ++i) {
    const EventLines where = i < scan.events.size() ? scan.events[i] : EventLines{};
    IcalEvent event;
    if (read_event(events[i], where, shift_days * static_cast<int64_t>(kDay), event, file.problems))
      file.events.push_back(std::move(event));
  }
  // Scan problems are appended after the event problems. The stable sort orders everything by line
  // and keeps problems on the same line in the order they were added.
  file.problems.insert(file.problems.end(), scan.problems.begin(), scan.problems.end());
  std::stable_sort(file.problems.begin(), file.problems.end(),
                   [](const ImportProblem& a, const ImportProblem& b) { return a.line < b.line; });
  return file;
}

// Checks the RRULE text as written and returns an empty string when it is acceptable. Because the
// text is uppercased, names and values are not case-sensitive.
std::string rule_problem(std::string_view rule) {
  struct Range {
    const char* name;
    int low, high;  // negative values count from the end
    bool zero;      // whether 0 is a value (it is never a position)
  };
  static constexpr Range kLists[] = {
      {"BYSECOND", 0, 60, true},      {"BYMINUTE", 0, 59, true},       {"BYHOUR", 0, 23, true},
      {"BYMONTHDAY", -31, 31, false}, {"BYYEARDAY", -366, 366, false}, {"BYWEEKNO", -53, 53, false},
      {"BYMONTH", 1, 12, false},      {"BYSETPOS", -366, 366, false},
  };
  static constexpr const char* kFrequencies[] = {"SECONDLY", "MINUTELY", "HOURLY", "DAILY",
                                                 "WEEKLY",   "MONTHLY",  "YEARLY"};
  const std::string text = upper(rule);
  if (text.empty()) return "an empty rule";
  std::vector<std::string> seen;
  for (const std::string_view part : split(text, ';')) {
    if (part.empty()) continue;  // "FREQ=DAILY;" as some programs write it
    const size_t eq = part.find('=');
    const std::string_view name = part.substr(0, eq);
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1);
    const std::string shown(part);
    if (eq == std::string_view::npos || value.empty()) return shown + " has no value";
    // A part given twice is rejected, whatever its values.
    if (std::find(seen.begin(), seen.end(), name) != seen.end()) return std::string(name) + " given twice";
    seen.emplace_back(name);
    if (name == "FREQ") {
      if (std::find(std::begin(kFrequencies), std::end(kFrequencies), value) == std::end(kFrequencies))
        return shown + " is not a frequency";
    } else if (name == "INTERVAL") {
      const auto n = whole_number(value);
      // The range keeps the interval within libical's short, so libical stores it unchanged.
      if (!n || *n < 1 || *n > kMaxInterval)
        return shown + " is outside 1 to " + std::to_string(kMaxInterval);
    } else if (name == "COUNT") {
      const auto n = whole_number(value);
      // The upper bound means expanding a COUNT rule never hits kMaxExpansion.
      if (!n || *n < 1 || *n > kMaxExpansion)
        return shown + " is outside 1 to " + std::to_string(kMaxExpansion);
    } else if (name == "UNTIL") {
      // Its form is libical's to read.
    } else if (name == "BYDAY") {
      // Every comma-separated entry must be a weekday with an optional position.
      for (const auto day : split(value, ','))
        if (!is_day_entry(day)) return shown + " is not a list of weekdays";
    } else if (name == "WKST") {
      if (!is_weekday(value)) return shown + " is not a weekday";
    } else if (name == "RSCALE" || name == "SKIP") {
      // Another calendar scale, or months without the day not skipped.
      if (value != (name == "RSCALE" ? "GREGORIAN" : "OMIT")) return shown + " is not kept";
    } else {
      // Every other name must be in kLists, and each comma-separated item must be in that part's
      // range. BYHOUR=0 passes, while BYMONTHDAY=0 and BYMONTH=13 fail.
      const auto* range =
          std::find_if(std::begin(kLists), std::end(kLists), [&](const Range& r) { return name == r.name; });
      if (range == std::end(kLists)) return "an unknown part " + std::string(name);
      for (const auto item : split(value, ',')) {
        const auto n = whole_number(item);
        if (!n || *n < range->low || *n > range->high || (*n == 0 && !range->zero))
          return shown + " is out of range";
      }
    }
  }
  if (std::find(seen.begin(), seen.end(), "FREQ") == seen.end()) return "no FREQ";
  // A rule cannot end both by a count and by a date.
  if (std::find(seen.begin(), seen.end(), "COUNT") != seen.end() &&
      std::find(seen.begin(), seen.end(), "UNTIL") != seen.end())
    return "both COUNT and UNTIL";
  return {};
}

std::string recurrence_rule_text(const PropList& a) {
  // A non-recurring appointment gives an empty string, so no RRULE is written.
  if (!number_of(a, prop::recurring)) return {};
  const auto interval = static_cast<uint32_t>(number_of(a, prop::interval, 1));
  const auto mask = static_cast<uint32_t>(number_of(a, prop::day_of_week_mask));
  const auto day = number_of(a, prop::day_of_month);
  const auto instance = number_of(a, prop::instance);
  const auto month = number_of(a, prop::month_of_year);
  std::string days;
  // Days are listed from Sunday on. Example: mask 18 (bits 1 and 4) gives "MO,TH".
  for (int d = 0; d < 7; ++d)
    if (mask & (1u << d)) days += std::string(days.empty() ? "" : ",") + kDayNames[d];
  // Instance 5, the last, is written as position -1.
  const std::string position = instance == 5 ? "-1" : std::to_string(instance);
  std::string r;
  switch (number_of(a, prop::recurrence_type)) {
    case 0:
      // With weekdays, no INTERVAL is written, since map_rule allows weekdays only when the
      // interval is 1.
      r = mask ? "FREQ=DAILY;BYDAY=" + days
               : "FREQ=DAILY;INTERVAL=" + std::to_string(interval ? interval : 1);
      break;
    case 1:
      // WKST=SU matches the store's Sunday weeks, so map_rule accepts the rule when it is read
      // back.
      r = "FREQ=WEEKLY;INTERVAL=" + std::to_string(interval ? interval : 1) + ";BYDAY=" + days + ";WKST=SU";
      break;
    case 2:
      r = "FREQ=MONTHLY;INTERVAL=" + std::to_string(interval ? interval : 1) +
          ";BYMONTHDAY=" + month_day_text(day, 28);
      break;
    case 3:
      r = "FREQ=MONTHLY;INTERVAL=" + std::to_string(interval ? interval : 1) + ";BYDAY=" + days +
          ";BYSETPOS=" + position;
      break;
    case 5:
      r = "FREQ=YEARLY;BYMONTH=" + std::to_string(month) + ";BYMONTHDAY=" +
          month_day_text(day, month >= 1 && month <= 12 ? days_in_month(2001, static_cast<int>(month)) : 31);
      break;
    case 6:
      // Months are turned back into years: 24 gives INTERVAL=2.
      r = "FREQ=YEARLY;INTERVAL=" + std::to_string(interval >= 12 ? interval / 12 : 1) +
          ";BYMONTH=" + std::to_string(month) + ";BYDAY=" + days + ";BYSETPOS=" + position;
      break;
    default:
      // Type 4, and any other unknown type, gives no rule.
      return {};
  }
  // A bounded rule gets COUNT when occurrences is above 0, otherwise an UNTIL taken from
  // pattern_end as a floating date-time.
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
  // The calendar owns every event added to it, so this one free releases them all.
  Component calendar(icalcomponent_new_vcalendar());
  icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(calendar.get(), icalproperty_new_prodid("-//Lumivale//Calendar//EN"));
  for (const auto& a : appointments) {
    icalcomponent* event = icalcomponent_new_vevent();
    const bool all_day = number_of(a, prop::all_day) != 0;
    // The UID is built from the appointment's oid with a fixed prefix and suffix.
    const std::string uid = "lumivale-" + std::to_string(number_of(a, prop::oid)) + "@device";
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    // Times are written floating, without a zone, and as DATEs for all-day appointments.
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
  // The _r form hands back a heap string that the caller frees.
  char* text = icalcomponent_as_ical_string_r(calendar.get());
  std::string out = text ? text : "";
  free(text);
  return out;
}

}  // namespace platform::pim
