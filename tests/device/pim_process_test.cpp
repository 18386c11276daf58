// Changes made by another process (lumivale-ctl) reach the contacts and the
// calendar of this one through the store's change notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "device/calendar.h"
#include "device/contacts.h"
#include "platform/pim/pim_store.h"
#include "platform/window/window.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using testing_support::bin_path;
using testing_support::run_process;

// Keeps the oid of each on_contact_changed call in arrival order, so tests can check both which
// contacts changed and how often.
class RecordingListener : public lv::PimListener {
 public:
  void on_contact_changed(uint32_t oid) override { changed.push_back(oid); }
  std::vector<uint32_t> changed;
};

// Each test gets one window whose procedure offers every message first to the book and then to the
// calendar, falling back to the default procedure when neither takes it. The store's change
// notices arrive through this window.
class PimProcess : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    // The window procedure is a captureless lambda, so it reaches the fixture through this static
    // pointer; only one fixture can be live at a time.
    self_ = this;
    register_class({u"PimTestWindow", [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
                      if (self_->book_.on_window_message(m, wp, lp)) return 0;
                      if (self_->calendar_.on_window_message(m, wp, lp)) return 0;
                      return default_window_proc(w, m, wp, lp);
                    }});
    CreateParams p;
    p.class_name = u"PimTestWindow";
    p.title = u"PIM";
    window_ = create_window(p);
    ASSERT_NE(window_, 0u);
    // The listener and the window are handed to the book before fill_contacts, and the calendar
    // gets the window in load, so both can receive notices from the start.
    book_.set_listener(&listener_);
    book_.set_window(window_);
    book_.fill_contacts();
    calendar_.load(window_);
    dir_ = testing_support::make_temp_dir("pim-files");
  }
  void TearDown() override {
    // The window is destroyed first, and the messages still queued are drained without being
    // dispatched, so none reaches the procedure once the fixture is gone; only then is the class
    // unregistered.
    destroy_window(window_);
    Message m;
    while (peek_message(m)) {
    }
    unregister_class(u"PimTestWindow");
    std::filesystem::remove_all(dir_);
  }
  std::string file(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // ctl reads it.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // Dispatches this thread's messages until `done` or two seconds passed.
  bool pump_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // done is checked before each wait, so a condition that is already true returns at once. Each
    // round waits briefly and then dispatches every queued message, so notices reach the book and
    // the calendar. It gives false once two seconds have passed.
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      wait_message(20);
      Message m;
      while (peek_message(m)) dispatch_message(m);
    }
    return true;
  }
  std::optional<uint32_t> oid_of(const std::u16string& text) {  // the first look reads the contacts
    // This is a linear scan that returns the first oid whose display text matches, or nullopt when
    // none does.
    for (const auto& [oid, item] : book_.contacts())
      if (item.text == text) return oid;
    return std::nullopt;
  }

  static inline PimProcess* self_ = nullptr;
  RecordingListener listener_;
  lv::ContactBook book_;
  lv::CalendarTable calendar_;
  WindowHandle window_ = 0;
  std::filesystem::path dir_;
};

TEST_F(PimProcess, ContactImportChangeAndDeleteFromAnotherProcess) {
  const size_t before = book_.contacts().size();
  const auto r = ctl({"contacts", "import",
                      file("a.vcf",
                           "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Quill;Zoe;;;\r\nTEL;TYPE=CELL:+1 555 0100\r\n"
                           "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nORG:Harbour Cafe\r\nEND:VCARD\r\n")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("added 2 contacts"), std::string::npos) << r.out;
  // The N line gives the family name and then the given name, hence "Zoe Quill"; the card with
  // only ORG shows as its company.
  ASSERT_TRUE(pump_until([&] { return book_.contacts().size() == before + 2; }));
  const auto zoe = oid_of(u"Zoe Quill");
  ASSERT_TRUE(zoe);
  EXPECT_TRUE(oid_of(u"Harbour Cafe"));
  // Adding contacts updates the map but calls on_contact_changed for none of them.
  EXPECT_TRUE(listener_.changed.empty());

  ASSERT_EQ(ctl({"contacts", "change", std::to_string(*zoe), "first=Zed"}).exit_code, 0);
  ASSERT_TRUE(pump_until([&] { return !listener_.changed.empty(); }));
  // One change gives exactly one call, with that oid, and the text in the map follows it.
  EXPECT_EQ(listener_.changed, std::vector<uint32_t>{*zoe});
  EXPECT_EQ(book_.contacts().at(*zoe).text, u"Zed Quill");

  ASSERT_EQ(ctl({"contacts", "delete", std::to_string(*zoe)}).exit_code, 0);
  ASSERT_TRUE(pump_until([&] { return !book_.contacts().count(*zoe); }));
}

// The contacts and the calendar are read when first looked at, not when
// filled at start: what changed before that is in the read, each item once,
// and a contact asked for alone before it still follows its changes.
TEST_F(PimProcess, ChangesBeforeTheFirstLookAreReadOnce) {
  // A second store on the same device stands in for another writer; its changes reach this process
  // only through notices.
  auto store = pim::Store::open(device_.device());
  ASSERT_TRUE(store);
  const auto ann =
      store->create(pim::kFolderContacts, {pim::PropValue::text_value(pim::prop::first_name, u"Ann")});
  // An hour is 36,000,000,000 units (60 of 600,000,000), so the meeting starts in an hour and its
  // 18,000,000,000 units last half an hour.
  const uint64_t soon = lv::DateTime::now().units() + 36'000'000'000ull;
  const auto meeting = store->create(
      pim::kFolderCalendar, {pim::PropValue::text_value(pim::prop::subject, u"Meeting"),
                             pim::PropValue::number_value(pim::prop::start, soon),
                             pim::PropValue::number_value(pim::prop::end, soon + 18'000'000'000ull)});
  ASSERT_TRUE(ann && meeting);
  EXPECT_EQ(book_.contact_by_oid(*ann).first_name, u"Ann");
  ASSERT_TRUE(store->update(*ann, {pim::PropValue::text_value(pim::prop::first_name, u"Anna")}));
  ASSERT_TRUE(pump_until([&] { return !listener_.changed.empty(); }));
  // Draining what remains after the first notice shows whether any duplicate follows, since
  // changed must then hold Ann once.
  Message m;
  while (peek_message(m)) dispatch_message(m);
  EXPECT_EQ(listener_.changed, std::vector<uint32_t>{*ann});
  EXPECT_EQ(book_.contact_by_oid(*ann).first_name, u"Anna");

  // The first contacts() look comes after the change, yet it holds Ann once and with the new name.
  EXPECT_EQ(book_.contacts().count(*ann), 1u);
  EXPECT_EQ(book_.contacts().at(*ann).text, u"Anna");
  const auto& rows = calendar_.rows();
  EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                          [&](const lv::CalendarTable::Row& r) { return r.appointment.oid == *meeting; }),
            1);
  EXPECT_GE(calendar_.upcoming_count(), 1);
}

TEST_F(PimProcess, CalendarImportChangesTheUpcomingCount) {
  const int before = calendar_.upcoming_count();
  const size_t rows = calendar_.rows().size();
  // An event an hour from now and a weekly one that began last week.
  const auto now = lv::DateTime::now().units();
  char start[32], weekly[32];
  // The stamp is iCalendar's local form, yyyymmddThhmm00.
  const auto stamp = [](uint64_t units, char* out) {
    const auto p = lv::DateTime(units).to_parts();
    std::snprintf(out, 32, "%04d%02d%02dT%02d%02d00", p.year, p.month, p.day, p.hour, p.minute);
  };
  stamp(now + 36'000'000'000ull, start);
  // 864,000,000,000 units is a day, so the weekly event began seven days ago plus an hour, and its
  // next occurrence is an hour from now.
  stamp(now - 7 * 864'000'000'000ull + 36'000'000'000ull, weekly);
  const auto r = ctl({"calendar", "import",
                      file("c.ics", std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n") +
                                        "BEGIN:VEVENT\r\nUID:1\r\nDTSTART:" + start +
                                        "\r\nDURATION:PT30M\r\n"
                                        "SUMMARY:Dentist\r\nEND:VEVENT\r\n"
                                        "BEGIN:VEVENT\r\nUID:2\r\nDTSTART:" +
                                        weekly +
                                        "\r\nDURATION:PT30M\r\n"
                                        "SUMMARY:Choir\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n"
                                        "BEGIN:VEVENT\r\nUID:3\r\nDTSTART:" +
                                        start +
                                        "\r\nDURATION:PT30M\r\n"
                                        "SUMMARY:Hourly\r\nRRULE:FREQ=HOURLY\r\nEND:VEVENT\r\n"
                                        "END:VCALENDAR\r\n")});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("c.ics:21: "), std::string::npos) << r.out;  // the hourly rule's line
  EXPECT_NE(r.out.find("added 2 appointments, skipped 1"), std::string::npos) << r.out;
  ASSERT_TRUE(pump_until([&] { return calendar_.rows().size() == rows + 2; }));
  EXPECT_EQ(calendar_.upcoming_count(), before + 2);

  // New rows come after the existing ones, so the first added row is at index rows, and it is
  // Dentist.
  const uint32_t dentist = calendar_.rows()[rows].appointment.oid;
  EXPECT_EQ(calendar_.rows()[rows].appointment.subject, u"Dentist");
  ASSERT_EQ(ctl({"calendar", "delete", std::to_string(dentist)}).exit_code, 0);
  ASSERT_TRUE(pump_until([&] { return calendar_.rows().size() == rows + 1; }));
  EXPECT_EQ(calendar_.upcoming_count(), before + 1);
  // Contacts did not take the calendar's notices for theirs.
  for (const auto& [oid, item] : book_.contacts()) EXPECT_NE(oid, dentist);
}

// Lines of `list` without their oids.
std::vector<std::string> without_oids(const std::string& list) {
  // Each line is cut at its first tab and the tab is kept, so the oid alone is dropped. An empty
  // list gives an empty vector.
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < list.size()) {
    size_t end = list.find('\n', pos);
    if (end == std::string::npos) end = list.size();
    const std::string line = list.substr(pos, end - pos);
    out.push_back(line.substr(line.find('\t')));
    pos = end + 1;
  }
  return out;
}

TEST_F(PimProcess, ExportedFilesImportBackTheSame) {
  // For each kind, the test lists, exports, deletes every listed item, checks the list is empty,
  // and imports the export again. The imported items get new oids, so lists are compared without
  // them.
  for (const std::string kind : {"contacts", "calendar"}) {
    const auto before = ctl({kind, "list"});
    ASSERT_EQ(before.exit_code, 0);
    ASSERT_FALSE(before.out.empty()) << "the new device has sample " << kind;
    const std::string file = (dir_ / (kind + ".out")).string();
    ASSERT_EQ(ctl({kind, "export", file}).exit_code, 0);
    std::vector<std::string> remove = {kind, "delete"};
    for (size_t pos = 0; pos < before.out.size(); pos = before.out.find('\n', pos) + 1)
      remove.push_back(before.out.substr(pos, before.out.find('\t', pos) - pos));
    ASSERT_EQ(ctl(remove).exit_code, 0);
    EXPECT_EQ(ctl({kind, "list"}).out, "");
    const auto imported = ctl({kind, "import", file});
    ASSERT_EQ(imported.exit_code, 0) << imported.err;
    EXPECT_NE(imported.out.find("skipped 0"), std::string::npos) << imported.out;
    EXPECT_EQ(without_oids(ctl({kind, "list"}).out), without_oids(before.out)) << kind;
  }
}

TEST_F(PimProcess, AFailedImportAddsNothing) {
  const auto before = ctl({"contacts", "list"});
  // Not a calendar at all.
  const auto r = ctl({"calendar", "import", file("x.ics", "BEGIN:VCARD\r\nEND:VCARD\r\n")});
  EXPECT_NE(r.exit_code, 0);
  // The store is held by a writer that does not finish: the import waits,
  // gives up and adds nothing.
  auto holder = platform::pim::Store::open(device_.device());
  // An open batch with a pending create keeps the store busy, so the import waits, then gives up
  // with exit code 1.
  ASSERT_TRUE(holder->begin_batch());
  holder->create(platform::pim::kFolderContacts, {});
  const auto busy = ctl({"contacts", "import", file("b.vcf", "BEGIN:VCARD\r\nN:Busy;B\r\nEND:VCARD\r\n")});
  EXPECT_EQ(busy.exit_code, 1);
  EXPECT_NE(busy.err.find("nothing was added"), std::string::npos) << busy.err;
  // The rollback also discards the holder's own create, so the list must equal the one taken at
  // the start.
  holder->rollback_batch();
  EXPECT_EQ(ctl({"contacts", "list"}).out, before.out);
}

}  // namespace
