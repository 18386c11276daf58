// The appointments of today, tomorrow and the day after, under one caption
// per day, each with its time (or an all-day or several-days mark) and
// subject. An appointment opens the calendar program on its day;
// "btnCalendar" opens it on today.
#pragma once

#include <memory>
#include <vector>

#include "device/calendar.h"
#include "home/document.h"
#include "ui/button_element.h"
#include "ui/form.h"
#include "ui/list_element.h"

namespace lv {

class FormCalendar final : public Form, public ListProvider, public ButtonListener, public DocumentListener {
 public:
  // Caption rows: -1 today, -2 tomorrow, -3 the day after tomorrow.
  static constexpr int kToday = -1;

  FormCalendar(Properties& properties, ElementFormStack& stack);
  ~FormCalendar() override;

  // Reads the coming appointments and shows them, opening from the point.
  void open(Point at);

  bool showing() const { return showing_; }
  // Closes the screen without acting (the End key going home).
  void dismiss() {
    if (showing_ || is_open()) hide_form();
  }
  const std::vector<CalendarEntry>& entries() const { return entries_; }
  // Captions (negative) and indices into entries().
  const std::vector<int>& rows() const { return rows_; }
  ListElement& list() { return *list_; }
  // The text under "time" of an entry: all day, several days or "09:00-10:30".
  std::u16string time_text(const CalendarEntry& entry);

  // ---- ListProvider -------------------------------------------------------------
  void item_activated(ListElement& list, int index) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;
  // ---- ButtonListener: "btnBack", "btnCalendar" -----------------------------------
  bool on_click(ButtonElement& button, Point position) override;
  // ---- DocumentListener ----------------------------------------------------------
  void on_document_refresh(const DocumentEvent& event) override;

 private:
  void bind_parts() override;
  void hide_form();

  std::vector<CalendarEntry> entries_;
  std::vector<int> rows_;
  ListElement* list_ = nullptr;
  bool showing_ = false;
};

// The rows of the calendar screen for entries sorted by start, at `now`:
// each day's caption before the first entry that falls on it, every entry
// once.
std::vector<int> calendar_rows(const std::vector<CalendarEntry>& entries, DateTime now);
// "YYYYMMDD" of the date.
std::u16string calendar_date_digits(DateTime date);

}  // namespace lv
