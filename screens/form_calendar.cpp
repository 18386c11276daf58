/*
 * Shows the coming appointments grouped under day captions. open reads the upcoming entries from
 * the document's calendar table and sorts them by start, and calendar_rows turns them into rows of
 * captions (negative) and entry indices. The list builds one CalendarRowItem per row through
 * create_item. An entry or "btnCalendar" starts the calendar program on a date written as YYYYMMDD
 * digits, and a locking refresh from the document closes the screen.
 */
#include "screens/form_calendar.h"

#include <algorithm>
#include <string>

#include "base/log.h"
#include "device/launch.h"
#include "home/icons/icon_clock.h"
#include "screens/picker_form.h"
#include "ui/point_animation.h"
#include "ui/text_element.h"

namespace lv {

namespace {

// One day in DateTime units, so midnight + kDay is the next midnight.
constexpr uint64_t kDay = 24 * 60 * DateTime::kUnitsPerMinute;
// The captions of rows -1, -2 and -3.
constexpr std::u16string_view kDayCaptions[] = {u"CALENDAR_DAY_1", u"CALENDAR_DAY_2", u"CALENDAR_DAY_3"};

std::u16string digits(int value, int width) {
  std::u16string out(static_cast<size_t>(width), u'0');
  // Fills from the right and zero-pads; wider values keep only their low digits: digits(7, 2) is
  // "07", digits(123, 2) is "23".
  for (int i = width - 1; i >= 0 && value > 0; --i, value /= 10)
    out[static_cast<size_t>(i)] = u'0' + value % 10;
  return out;
}

// A day's caption or an appointment.
class CalendarRowItem final : public ListItem {
 public:
  CalendarRowItem(FormCalendar& form, int row) : form_(form), row_(row) {}

  void bind(ListElement&, bool again) override {
    Properties& properties = form_.properties();
    // The skin part is loaded on the first bind only; if that load fails the row stays unfilled.
    if (!again && !load_from_skin(properties, row_ < 0 ? u"CalendarCaption" : u"CalendarElement")) return;
    if (row_ < 0) {
      require_as<TextElement>(*this, u"subject")
          .set_text(properties.text(kDayCaptions[static_cast<size_t>(-row_ - 1)]));
      return;
    }
    const CalendarEntry& entry = form_.entries()[static_cast<size_t>(row_)];
    require_as<TextElement>(*this, u"subject").set_text(entry.subject);
    require_as<TextElement>(*this, u"time").set_text(form_.time_text(entry));
  }

 private:
  FormCalendar& form_;
  int row_;
};

}  // namespace

std::vector<int> calendar_rows(const std::vector<CalendarEntry>& entries, DateTime now) {
  const DateTimeParts p = now.to_parts();
  // If that midnight cannot be built, now itself serves as the day's start.
  const uint64_t midnight = DateTime::from_parts({p.year, p.month, p.day, 0, 0, 0}).value_or(now).units();
  const uint64_t n = now.units(), t1 = midnight + kDay, t2 = t1 + kDay, t3 = t2 + kDay;
  std::vector<int> rows;
  bool today = false, tomorrow = false, after = false;
  for (size_t i = 0; i < entries.size(); ++i) {
    const uint64_t s = entries[i].start.units(), e = entries[i].end.units();
    // Something that runs from before tomorrow into it shows under the
    // first day it is on, and only there.
    const bool not_from_today = s >= t1 || e <= n;
    // t1 is tomorrow's midnight and n is now; each caption is pushed at most once. With now 09:00,
    // an entry today 10:00-11:00 then one tomorrow 14:00-15:00 give rows -1, 0, -2, 1.
    if (!today && s < t1 && e > n) {
      rows.push_back(-1);
      today = true;
    }
    if (!tomorrow && s < t2 && e > t1 && not_from_today) {
      rows.push_back(-2);
      tomorrow = true;
    }
    if (!after && s < t3 && e > t2 && not_from_today && (s >= t2 || e <= t1 || tomorrow)) {
      rows.push_back(-3);
      after = true;
    }
    // Every entry gets exactly one row, whatever captions came before it.
    rows.push_back(static_cast<int>(i));
  }
  return rows;
}

std::u16string calendar_date_digits(DateTime date) {
  const DateTimeParts p = date.to_parts();
  return digits(p.year, 4) + digits(p.month, 2) + digits(p.day, 2);
}

FormCalendar::FormCalendar(Properties& properties, ElementFormStack& stack)
    : Form(properties, stack, u"FormCalendar") {
  build();
  // Registered so locking events reach on_document_refresh; the destructor removes it.
  if (Document* document = Document::instance()) document->add_listener(this);
}

FormCalendar::~FormCalendar() {
  if (Document* document = Document::instance()) document->remove_listener(this);
}

void FormCalendar::bind_parts() {
  auto& back = require_as<ButtonElement>(root(), u"btnBack");
  back.set_listener(this);
  auto& calendar = require_as<ButtonElement>(root(), u"btnCalendar");
  calendar.set_listener(this);
  root().require_child(u"border");
  list_ = &require_as<ListElement>(root(), u"listEvent");
  set_key_buttons({&calendar, &back, &back, list_});
  list_->set_provider(this);
  list_->reset(static_cast<int>(rows_.size()));
}

void FormCalendar::open(Point at) {
  showing_ = true;
  rows_.clear();
  entries_.clear();
  const DateTime now = icon_now();
  Document* document = Document::instance();
  if (CalendarTable* table = document ? document->calendar_table() : nullptr)
    table->upcoming_entries(entries_, now.units());
  // calendar_rows needs entries sorted by start; the stable sort keeps the table's order among
  // equal starts.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const CalendarEntry& a, const CalendarEntry& b) { return a.start < b.start; });
  rows_ = calendar_rows(entries_, now);
  list_->reset(static_cast<int>(rows_.size()));
  root().set_visibility_animation(make_point_animation(at));
  // Opening while already shown only refreshes the rows.
  if (!is_open()) show(false, true);
}

std::u16string FormCalendar::time_text(const CalendarEntry& entry) {
  Properties& props = properties();
  if (entry.all_day) return props.text(u"CALENDAR_ALLDAY");
  // An entry ending on a different day of the month shows the several-days text instead of times.
  if (entry.start.to_parts().day != entry.end.to_parts().day) return props.text(u"CALENDAR_MULTI");
  return entry.start.time_text(false) + u"-" + entry.end.time_text(false);
}

void FormCalendar::item_activated(ListElement&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return;
  const int row = rows_[static_cast<size_t>(index)];
  // Caption rows do nothing when activated.
  if (row < 0) return;
  const DateTime day = entries_[static_cast<size_t>(row)].start;
  start_program(kPocketOutlookPath, u"calendar -va -d" + calendar_date_digits(day));
  hide_form();
}

std::unique_ptr<ListItem> FormCalendar::create_item(ListElement&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return nullptr;
  return std::make_unique<CalendarRowItem>(*this, rows_[static_cast<size_t>(index)]);
}

bool FormCalendar::on_click(ButtonElement& button, Point) {
  if (button.id() == u"btnCalendar")
    start_program(kPocketOutlookPath, u"calendar -d" + calendar_date_digits(icon_now()));
  // Both buttons close the screen; only "btnCalendar" starts the program.
  hide_form();
  return true;
}

void FormCalendar::on_document_refresh(const DocumentEvent& event) {
  if (event.has(DocumentEvent::locking) && showing_) hide_form();
}

void FormCalendar::hide_form() {
  showing_ = false;
  close(true);
}

}  // namespace lv
