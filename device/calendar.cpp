/*
 * Works out each appointment's next occurrence from its recurrence fields and keeps a table of
 * appointments with those occurrences. Dates are converted to and from a count of days, so a
 * search can walk a candidate day forward under each rule. next_occurrence first jumps near the
 * present, then steps until a start that is not over matches the rule. CalendarTable subscribes a
 * window in load and defers the full read of the store until rows or an upcoming query asks for
 * it. After that it keeps its rows current from the store's added, removed and changed notices,
 * and recomputes ended occurrences lazily when the upcoming window is queried.
 */
#include "device/calendar.h"

#include <algorithm>

#include "base/log.h"
#include "platform/clock.h"

namespace lv {

namespace pim = platform::pim;

namespace {

// A minute and a day in the clock's units, ten million to a second: 60 × 10,000,000 and 86,400 ×
// 10,000,000.
constexpr uint64_t kMinute = 600'000'000ull;
constexpr uint64_t kDay = 864'000'000'000ull;
// A search that found nothing after this many steps gives no occurrence
// (weekday masks or months that never match would otherwise loop forever).
constexpr int kMaxSteps = 400'000;

// Property ids read beside the named ones; appointment_from_props copies each into the record only
// when the store found it.
constexpr uint32_t kKept[] = {0x00210013, 0x0028000B, 0x0029001F, 0x002A0013,
                              0x00450013, 0x00460013, 0x10330040};

// Days since 1601-01-01 <-> calendar dates (proleptic Gregorian).
struct Date {
  int year;
  int month;
  int day;
};

// Moves a 1601-based day count to the 1970-based one that the date arithmetic below works from.
constexpr int64_t kDaysTo1970 = 134774;

// Counts from 0000-03-01 in 400-year eras of 146,097 days, with years that begin in March so the
// leap day ends the year. Example: day kDaysTo1970 gives z 719,468, era 4, day of era 135,080,
// year of era 369, day of year 306 and mp 10, hence 1970-01-01.
Date date_of(int64_t days) {
  int64_t z = days - kDaysTo1970 + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return {y, m, d};
}

// The inverse of date_of: January and February count as months 10 and 11 of the year before, so
// days_of(1970, 1, 1) gives kDaysTo1970 back.
int64_t days_of(int year, int month, int day) {
  const int64_t y = year - (month <= 2 ? 1 : 0);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kDaysTo1970;
}

// 0 = Sunday; 1601-01-01 was a Monday.
int weekday_of(int64_t days) {
  // Adding 8 before the second modulo keeps negative day counts in 0..6: day 0 gives 1 (Monday),
  // and day 6 gives 0 (Sunday).
  return static_cast<int>(((days % 7) + 8) % 7);
}

// The search state: a day and a fixed time of day.
class Candidate {
 public:
  Candidate(int64_t day, uint64_t time_of_day) : day_(day), time_(time_of_day) {}
  // The time of day stays fixed while the search moves only the day.
  uint64_t units() const { return static_cast<uint64_t>(day_) * kDay + time_; }
  int64_t day() const { return day_; }
  Date date() const { return date_of(day_); }
  int weekday() const { return weekday_of(day_); }
  void add_days(int64_t n) { day_ += n; }
  void set_date(int year, int month, int day) { day_ = days_of(year, month, day); }

 private:
  int64_t day_;
  uint64_t time_;
};

bool in_mask(uint32_t mask, int weekday) {
  return (mask >> weekday) & 1u;
}

// Whether the candidate's day is the instance-th day of its month whose
// weekday is in the mask (instance 5: the last such day).
bool is_instance(const Candidate& t, uint32_t mask, uint32_t instance) {
  // Example: a mask of Tuesday alone (bit 2) with instance 2 holds on the month's second Tuesday;
  // with instance 5, the scan of the days after it must find no later Tuesday in the month.
  const Date d = t.date();
  if (!in_mask(mask, t.weekday())) return false;
  if (instance == 5) {
    for (int day = d.day + 1; day <= month_length(d.year, d.month); ++day)
      if (in_mask(mask, weekday_of(t.day() + (day - d.day)))) return false;
    return true;
  }
  uint32_t n = 0;
  for (int day = 1; day <= d.day; ++day)
    if (in_mask(mask, weekday_of(t.day() - (d.day - day)))) ++n;
  return n == instance;
}

int64_t month_index(const Date& d) {
  return int64_t{d.year} * 12 + (d.month - 1);
}

// A missing or not-found property reads as 0 or empty, so absent recurrence fields fall back to
// zero.
uint64_t number(const PropList& values, uint32_t id) {
  const pim::PropValue* v = pim::find_prop(values, id);
  return v && v->found ? v->number : 0;
}
std::u16string text(const PropList& values, uint32_t id) {
  const pim::PropValue* v = pim::find_prop(values, id);
  return v && v->found ? v->text : std::u16string();
}

}  // namespace

int month_length(int year, int month) {
  static constexpr int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Months outside 1..12 give 31 rather than reading past the table.
  if (month < 1 || month > 12) return 31;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kLengths[month - 1];
}

const std::vector<uint32_t>& appointment_property_ids() {
  // Built once on the first call and shared: the named ids first, then kKept.
  static const std::vector<uint32_t> ids = [] {
    std::vector<uint32_t> v = {pim::prop::oid,
                               pim::prop::subject,
                               pim::prop::location,
                               pim::prop::start,
                               pim::prop::end,
                               pim::prop::all_day,
                               pim::prop::recurring,
                               pim::prop::duration,
                               pim::prop::recurrence_type,
                               pim::prop::pattern_start,
                               pim::prop::pattern_end,
                               pim::prop::recurrence_last_end,
                               pim::prop::no_end,
                               pim::prop::occurrences,
                               pim::prop::interval,
                               pim::prop::day_of_week_mask,
                               pim::prop::day_of_month,
                               pim::prop::instance,
                               pim::prop::occurrence_duration,
                               pim::prop::month_of_year};
    v.insert(v.end(), std::begin(kKept), std::end(kKept));
    return v;
  }();
  return ids;
}

AppointmentRecord appointment_from_props(const PropList& v) {
  namespace p = pim::prop;
  AppointmentRecord a;
  a.oid = static_cast<uint32_t>(number(v, p::oid));
  a.subject = text(v, p::subject);
  a.location = text(v, p::location);
  a.start = number(v, p::start);
  a.end = number(v, p::end);
  a.all_day = number(v, p::all_day) != 0;
  a.recurring = number(v, p::recurring) != 0;
  a.duration = static_cast<uint32_t>(number(v, p::duration));
  a.recurrence_type = static_cast<uint32_t>(number(v, p::recurrence_type));
  a.pattern_start = number(v, p::pattern_start);
  a.pattern_end = number(v, p::pattern_end);
  a.last_end = number(v, p::recurrence_last_end);
  a.no_end = number(v, p::no_end) != 0;
  a.occurrences = static_cast<uint32_t>(number(v, p::occurrences));
  a.interval = static_cast<uint32_t>(number(v, p::interval));
  a.day_of_week_mask = static_cast<uint32_t>(number(v, p::day_of_week_mask));
  a.day_of_month = static_cast<uint32_t>(number(v, p::day_of_month));
  a.instance = static_cast<uint32_t>(number(v, p::instance));
  a.occurrence_duration = static_cast<uint32_t>(number(v, p::occurrence_duration));
  a.month_of_year = static_cast<uint32_t>(number(v, p::month_of_year));
  // Only the present ones: a table of thousands of appointments does not
  // hold seven not-found marks for each.
  for (uint32_t id : kKept)
    if (const pim::PropValue* k = pim::find_prop(v, id); k && k->found) a.kept.push_back(*k);
  return a;
}

Occurrence next_occurrence(const AppointmentRecord& a, uint64_t now) {
  // A single appointment is returned until its end passes now, then an empty occurrence.
  if (!a.recurring) return a.end >= now ? Occurrence{a.start, a.end} : Occurrence{};
  // A pattern with an end gives nothing once no occurrences are left or its last occurrence ended
  // before now.
  if (!a.no_end && (a.occurrences == 0 || a.last_end < now)) return {};

  // The start's time of day truncated to the minute, which every candidate keeps. Example: a start
  // at 09:30:45 gives 09:30.
  const uint64_t time_of_day = (a.start % kDay) / kMinute * kMinute;  // hour and minute
  Candidate t(static_cast<int64_t>(a.pattern_start / kDay), time_of_day);
  const uint64_t over_length = uint64_t{a.occurrence_duration} * kMinute;
  // A candidate is over only when it started before now and its occurrence_duration minutes have
  // also run out; one still in progress is kept.
  const auto over = [&](const Candidate& c) { return c.units() + over_length <= now && c.units() < now; };
  const uint32_t mask = a.day_of_week_mask;
  const uint32_t interval = a.interval;

  // Far in the past every candidate is over: jump close to now in steps that
  // keep the pattern (whole periods of the rule), leaving a margin of days.
  const int64_t last_over_day =
      (now > over_length ? static_cast<int64_t>((now - over_length) / kDay) : 0) - 400;
  // How many days the candidate lies behind a day 400 days before the last start that could be
  // over; the jumps below act only when this is positive.
  const int64_t behind = last_over_day - t.day();
  // Moves by whole periods, so the weekday and the week parity counted from the pattern start are
  // kept. Example: every 2 weeks gives a period of 14, and a candidate 1,000 days behind moves 994
  // days.
  const auto jump_by = [&](int64_t period) {
    if (behind > period && period > 0) t.add_days(behind / period * period);
  };
  // Goes forward only, to the first of the month months_before ahead of last_over_day's month. The
  // rules that use it check month, weekday and instance themselves, so starting on any first of a
  // month skips no occurrence.
  const auto jump_to_month = [&](int months_before) {
    if (behind <= 0) return;
    const Date d = date_of(last_over_day);
    int64_t m = month_index(d) - months_before;
    const Date target{static_cast<int>(m / 12), static_cast<int>(m % 12) + 1, 1};
    if (days_of(target.year, target.month, 1) > t.day()) t.set_date(target.year, target.month, 1);
  };

  int steps = 0;
  switch (a.recurrence_type) {
    case 0:  // daily
      // Days in the mask, one at a time; the interval is not used when a mask is set.
      if (mask) {
        jump_by(7);
        while (over(t) || !in_mask(mask, t.weekday())) {
          if (++steps > kMaxSteps) return {};
          t.add_days(1);
        }
      } else if (interval) {
        jump_by(interval);
        while (over(t)) {
          if (++steps > kMaxSteps) return {};
          t.add_days(interval);
        }
      }
      break;
    case 1: {  // weekly
      if (!mask) return {};
      jump_by(int64_t{7} * std::max<uint32_t>(interval, 1));
      while (over(t) || !in_mask(mask, t.weekday())) {
        if (++steps > kMaxSteps) return {};
        // Weeks run Sunday to Saturday: after a week's Saturday, the interval - 1 weeks in between
        // are skipped, so interval 3 steps from a Saturday to the Sunday 15 days on.
        const bool saturday = t.weekday() == 6;
        t.add_days(1);
        if (saturday && interval > 1) t.add_days(int64_t{7} * (interval - 1));
      }
      break;
    }
    case 2:  // monthly on a day
      // No jump here: each step goes to this month's day, or to that day interval months on.
      // day_of_month is capped at 31 and at the month's length, so 31 falls on February 29 in 2024
      // and on the 30th in April.
      if (a.day_of_month && interval) {
        while (over(t)) {
          if (++steps > kMaxSteps) return {};
          const Date d = t.date();
          const int day = std::min<int>(static_cast<int>(std::min<uint32_t>(a.day_of_month, 31)),
                                        month_length(d.year, d.month));
          if (day > d.day) {
            t.set_date(d.year, d.month, day);
          } else {
            const int64_t m = month_index(d) + interval;
            const int year = static_cast<int>(m / 12), month = static_cast<int>(m % 12) + 1;
            t.set_date(year, month,
                       std::min<int>(static_cast<int>(std::min<uint32_t>(a.day_of_month, 31)),
                                     month_length(year, month)));
          }
        }
      }
      break;
    case 3:    // monthly on the n-th weekday
    case 6: {  // yearly on the n-th weekday
      // Steps day by day until a day is not over, is in the mask, is the requested instance of its
      // month, and lies a whole number of intervals of months from the pattern's first month.
      if (!a.instance || !mask) return {};
      const bool yearly = a.recurrence_type == 6;
      if (yearly && (a.month_of_year < 1 || a.month_of_year > 12)) return {};
      const int64_t start_month = month_index(date_of(static_cast<int64_t>(a.pattern_start / kDay)));
      const int64_t every = std::max<uint32_t>(interval, 1);
      jump_to_month(yearly ? 13 : 1);
      while (true) {
        if (++steps > kMaxSteps) return {};
        Date d = t.date();
        // Yearly: a month other than month_of_year jumps to that month's first day, in this year
        // or the next.
        if (yearly && d.month != static_cast<int>(a.month_of_year)) {
          const int year = d.month < static_cast<int>(a.month_of_year) ? d.year : d.year + 1;
          t.set_date(year, static_cast<int>(a.month_of_year), 1);
          d = t.date();
        }
        const int64_t distance = month_index(d) - start_month;
        if (!over(t) && in_mask(mask, t.weekday()) && is_instance(t, mask, a.instance) &&
            distance % every == 0)
          break;
        t.add_days(1);
      }
      break;
    }
    case 5: {  // yearly on a date
      // A yearly date needs a month in 1..12 and a day. A day past the month's end falls on its
      // last day, so February 29 comes on the 28th in other years.
      if (a.month_of_year < 1 || a.month_of_year > 12 || a.day_of_month == 0) return {};
      jump_to_month(13);
      while (true) {
        if (++steps > kMaxSteps) return {};
        const Date d = t.date();
        const int day = std::min<int>(static_cast<int>(std::min<uint32_t>(a.day_of_month, 31)),
                                      month_length(d.year, d.month));
        if (!over(t) && d.month == static_cast<int>(a.month_of_year) && d.day == day) break;
        t.add_days(1);
      }
      break;
    }
    default:
      break;
  }
  // Only patterns with an end are checked against pattern_end; a no_end pattern has no limit.
  if (!a.no_end && t.units() > a.pattern_end) return {};
  // The end is the start plus duration minutes, whereas over() used occurrence_duration.
  return {t.units(), t.units() + uint64_t{a.duration} * kMinute};
}

CalendarTable::CalendarTable() : connection_(pim::kFolderCalendar) {}

void CalendarTable::add(const AppointmentRecord& appointment, uint64_t now) {
  rows_.push_back({appointment, next_occurrence(appointment, now)});
}

CalendarTable::Row* CalendarTable::find(uint32_t oid) {
  const auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.appointment.oid == oid; });
  return it == rows_.end() ? nullptr : &*it;
}

// Only subscribes and records now. The read waits for the first rows() or upcoming call, and it
// uses this now rather than the caller's.
void CalendarTable::load(platform::WindowHandle window, uint64_t now) {
  connection_.subscribe(window);
  read_pending_ = true;
  load_now_ = now;
}

const std::vector<CalendarTable::Row>& CalendarTable::rows() {
  read_pending();
  return rows_;
}

// Reads every item once and rebuilds the rows from scratch. The flag is cleared first, so notices
// that arrive afterwards take the incremental path.
void CalendarTable::read_pending() {
  if (!read_pending_) return;
  read_pending_ = false;
  const uint64_t now = load_now_;
  const uint32_t started = platform::tick_count();
  const auto all = connection_.read_items();
  log() << u"load calendar events time: " << (platform::tick_count() - started) << u"\n";
  rows_.clear();
  rows_.reserve(all.size());
  for (const auto& item : all) {
    AppointmentRecord appointment = appointment_from_props(item.props);
    // The oid comes from the item rather than from its properties.
    appointment.oid = item.oid;
    add(appointment, now);
  }
}

bool CalendarTable::on_window_message(uint32_t message, platform::WParam wparam, platform::LParam lparam,
                                      uint64_t now) {
  uint32_t oid = 0;
  int kind = 0;
  // Returns false for messages that are not this connection's notices, so the caller can handle
  // them; true means the message was consumed.
  if (!connection_.is_notice(message, wparam, lparam, oid, kind)) return false;
  if (read_pending_) return true;  // the pending read sees the store as it is then
  if (kind == 0) {
    // Kind 0 is an addition, 1 a removal and any other a change; additions and changes read the
    // item again and recompute its occurrence.
    const auto values = connection_.read(oid, appointment_property_ids());
    if (!values) return true;  // gone again before it could be read
    log() << u"on_calendar_event_added for id: " << oid << u"\n";
    add(appointment_from_props(*values), now);
  } else if (kind == 1) {
    log() << u"window_proc calendar event remove\n";
    log() << u"on_calendar_event_removed for id: " << oid << u"\n";
    const auto it =
        std::find_if(rows_.begin(), rows_.end(), [&](const Row& r) { return r.appointment.oid == oid; });
    if (it != rows_.end()) rows_.erase(it);
  } else {
    log() << u"on_calendar_event_changed for id: " << oid << u"\n";
    // A change to an oid that is not in the table is dropped.
    Row* row = find(oid);
    if (!row) return true;
    const auto values = connection_.read(oid, appointment_property_ids());
    if (!values) return true;
    row->appointment = appointment_from_props(*values);
    row->occurrence = next_occurrence(row->appointment, now);
  }
  return true;
}

void CalendarTable::refresh_ended(uint64_t now) {
  // Only rows whose occurrence has ended are recomputed; an empty occurrence stays empty until a
  // change notice or a new read.
  for (auto& row : rows_)
    if (!row.occurrence.empty() && row.occurrence.end < now)
      row.occurrence = next_occurrence(row.appointment, now);
}

namespace {
// 23:59:59 of the day after tomorrow.
uint64_t window_end(uint64_t now) {
  // Midnight at the start of the third day after now's day, less one second (10,000,000 units).
  // Example: a now on day D gives 23:59:59 of D + 2.
  return (now / kDay + 3) * kDay - 10'000'000ull;
}
}  // namespace

// Counts the rows whose occurrence has not ended and starts before the window's end, after the
// pending read and the refresh of ended occurrences.
int CalendarTable::upcoming_count(uint64_t now) {
  read_pending();
  refresh_ended(now);
  const uint64_t limit = window_end(now);
  int n = 0;
  for (const auto& row : rows_)
    if (row.occurrence.end >= now && row.occurrence.start < limit) ++n;
  return n;
}

// Uses the same test as upcoming_count, filling list in row order with each occurrence's times,
// subject and all-day flag.
void CalendarTable::upcoming_entries(std::vector<CalendarEntry>& list, uint64_t now) {
  list.clear();
  read_pending();
  refresh_ended(now);
  const uint64_t limit = window_end(now);
  for (const auto& row : rows_)
    if (row.occurrence.end >= now && row.occurrence.start < limit)
      list.push_back({DateTime(row.occurrence.start), DateTime(row.occurrence.end), row.appointment.subject,
                      row.appointment.all_day});
}

}  // namespace lv
