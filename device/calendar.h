// The phone's appointments as the launcher keeps them: every appointment in
// load order beside its next occurrence, kept up to date through the store's
// change notices, and the upcoming appointments of today and the next two
// days for the calendar icon and screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "device/pim_connection.h"

namespace lv {

// Dates are 100 ns units in local time (the DateTime scale).
struct AppointmentRecord {
  uint32_t oid = 0;
  std::u16string subject;
  std::u16string location;  // kept, not shown
  uint64_t start = 0;
  uint64_t end = 0;
  bool all_day = false;
  bool recurring = false;
  uint32_t duration = 0;  // one occurrence, minutes
  uint32_t recurrence_type =
      0;  // 0 daily, 1 weekly, 2 monthly, 3 monthly n-th weekday, 5 yearly, 6 yearly n-th weekday
  uint64_t pattern_start = 0;
  uint64_t pattern_end = 0;
  uint64_t last_end = 0;  // the end of the last occurrence
  bool no_end = false;
  uint32_t occurrences = 0;
  uint32_t interval = 0;
  uint32_t day_of_week_mask = 0;  // bit 0 Sunday to bit 6 Saturday
  uint32_t day_of_month = 0;
  uint32_t instance = 0;             // 1 to 4, 5 = last
  uint32_t occurrence_duration = 0;  // decides whether an occurrence is over, minutes
  uint32_t month_of_year = 0;
  // Further properties read and kept when present, not used (ids
  // 0x00210013, 0x0028000B, 0x0029001F, 0x002A0013, 0x00450013, 0x00460013,
  // 0x10330040).
  PropList kept;
};

// Both zero: no occurrence that is not over.
struct Occurrence {
  uint64_t start = 0;
  uint64_t end = 0;
  bool empty() const { return start == 0 && end == 0; }
  friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

// What the calendar screen shows of one upcoming appointment.
struct CalendarEntry {
  DateTime start;
  DateTime end;
  std::u16string subject;
  bool all_day = false;
};

// The appointment property ids read, in order.
const std::vector<uint32_t>& appointment_property_ids();
AppointmentRecord appointment_from_props(const PropList& values);

// The first occurrence of the appointment that is not over at `now`.
Occurrence next_occurrence(const AppointmentRecord& a, uint64_t now);

// Days in a month of the Gregorian calendar.
int month_length(int year, int month);

class CalendarTable {
 public:
  struct Row {
    AppointmentRecord appointment;
    Occurrence occurrence;
  };

  CalendarTable();
  CalendarTable(const CalendarTable&) = delete;
  CalendarTable& operator=(const CalendarTable&) = delete;

  // Subscribes `window` to the notices and has every appointment read, with
  // its occurrence as of `now`, when the table is first asked (a start with
  // thousands of appointments does not wait for them).
  void load(platform::WindowHandle window, uint64_t now = DateTime::now().units());

  // Handles a change notice for the calendar; false for other messages.
  bool on_window_message(uint32_t message, platform::WParam wparam, platform::LParam lparam,
                         uint64_t now = DateTime::now().units());

  // Appointments whose occurrence is not over and starts before the end of
  // the day after tomorrow. Ended occurrences are recomputed first.
  int upcoming_count(uint64_t now = DateTime::now().units());
  void upcoming_entries(std::vector<CalendarEntry>& list, uint64_t now = DateTime::now().units());

  const std::vector<Row>& rows();
  // For tables built without a store (tests, the calendar screen's preview).
  void add(const AppointmentRecord& appointment, uint64_t now);

 private:
  void refresh_ended(uint64_t now);
  Row* find(uint32_t oid);
  void read_pending();

  PimConnection connection_;
  std::vector<Row> rows_;
  bool read_pending_ = false;
  uint64_t load_now_ = 0;
};

}  // namespace lv
