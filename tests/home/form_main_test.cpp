/*
 * Tests for the home form FormMain, built by start() over a fake frame (FakeHost) and a fake set
 * of secondary screens (FakeScreens) that log what the form asks of them. The fixture writes
 * pages.db before a form starts and reads it back after, and renders the pages as short strings
 * (board, focus_board, titled_board) so an arrangement can be compared in one line. Tests drive
 * the form through document broadcasts, menu selections, key and touch input from InputDriver, and
 * a manual scheduler whose timers fire only when a test advances it. A form saves its pages when
 * destroyed, so each test resets form_ before writing a pages file the next form must read.
 */
#include "home/form_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/keys.h"
#include "base/registry.h"
#include "device/device_control.h"
#include "gfx/render_surface.h"
#include "home/icons/icon_page.h"
#include "home/page_grid_file.h"
#include "home/pages_file.h"
#include "platform/files.h"
#include "platform/phone/phone.h"
#include "skin/language.h"
#include "tests/home/icons/icon_fixture.h"
#include "tests/testing/input.h"
#include "tests/testing/manual_scheduler.h"
#include "ui/element_form_stack.h"
#include "ui/multinode_element.h"
#include "ui/text_element.h"

namespace lv {
namespace {

using testing_support::EventLog;

// Frame of the form, recording each request as a flag or counter the tests read back.
struct FakeHost final : MainFormHost {
  bool windowed = false;
  bool game_input = false;
  int reopened = 0, minimised = 0, quits = 0;
  // Starts at the same 240x320 that SetUp gives the element stack.
  Size screen{240, 320};
  int turn = 0;
  void set_game_input(bool on) override { game_input = on; }
  bool is_windowed() const override { return windowed; }
  // The argument is ignored: any call marks the frame windowed, and only reopen_display clears it,
  // so leaving a window shows up as a reopen.
  void set_windowed(bool) override { windowed = true; }
  void reopen_display() override {
    windowed = false;
    ++reopened;
  }
  void minimise() override { ++minimised; }
  void quit() override { ++quits; }
  Size screen_size() const override { return screen; }
  int orientation() const override { return turn; }
  // When true the frame reports a keypad-only phone; tests set it before start() so the new form
  // reads it.
  bool keypad = false;
  bool keypad_only() const override { return keypad; }
};

// Records what the home screen asks of the screens above it.
struct FakeScreens final : SecondaryScreens {
  // Refers to the fixture's screen_calls_, which must outlive this object.
  std::vector<std::string>& calls;
  explicit FakeScreens(std::vector<std::string>& log) : calls(log) {}
  void open_catalogue(CatalogueMode mode) override {
    // Any mode other than link is logged as the settings catalogue.
    calls.push_back(mode == CatalogueMode::link ? "catalogue link" : "catalogue setting");
  }
  void open_task_list(Point at) override { calls.push_back("tasks " + where(at)); }
  void open_contacts_list() override { calls.push_back("contacts"); }
  // Only the identifier is logged; the point is dropped.
  void open_contact(int32_t id, Point) override { calls.push_back("contact " + std::to_string(id)); }
  void open_calendar(Point at) override { calls.push_back("calendar " + where(at)); }
  void open_finder() override { calls.push_back("finder"); }
  void open_favorites() override { calls.push_back("favorites"); }
  void show_guide(bool on) override { guide = on; }
  bool guide_showing() const override { return guide; }
  // Formats a point as "x,y", so tests can check the position a screen was opened at.
  static std::string where(Point at) { return std::to_string(at.x) + "," + std::to_string(at.y); }
  bool guide = false;
};

// Keeps the low byte of each UTF-16 unit, so the result reads right only for ASCII text such as
// icon types and the test titles.
std::string narrow(std::u16string_view text) {
  return std::string(text.begin(), text.end());
}

class FormMainTest : public testing_support::IconTest {
 protected:
  // The skin and language are loaded before any form exists, and the event log is registered here
  // so every broadcast of the test, including those at start(), is counted.
  void SetUp() override {
    IconTest::SetUp();
    ASSERT_TRUE(load_bundled_skin());
    ASSERT_TRUE(load_user_language(properties_.language(), u"Lumivale", 0x0409));
    stack_.set_screen_size({240, 320});
    document_.add_listener(&events_seen_);
  }
  // The form goes first, while the document and the log are still in place, since its destruction
  // saves pages.db.
  void TearDown() override {
    form_.reset();
    document_.remove_listener(&events_seen_);
    IconTest::TearDown();
  }

  FormMain& start() {
    // The old form is destroyed, and saves its pages, before the new one is built, so two forms
    // never exist at once.
    form_.reset();
    // The screens factory hands the form a FakeScreens that logs into screen_calls_; the callback
    // it is given is not used.
    form_ = std::make_unique<FormMain>(properties_, stack_, host_,
                                       [this](Properties&, ElementFormStack&, std::function<void()>) {
                                         return std::make_unique<FakeScreens>(screen_calls_);
                                       });
    form_->show(false, false);
    return *form_;
  }

  // The icon types of each page as the form holds them: "plus phone | sms".
  std::string board() const {
    std::string out;
    for (const auto& page : form_->pages().pages()) {
      if (!out.empty()) out += " |";
      for (const auto& slot : page) out += " " + (slot ? narrow(slot->type()) : std::string("_"));
    }
    return out;
  }
  // As board(), the focused icon of the page in view in brackets:
  // " plus [task] | sms".
  std::string focus_board() const {
    std::string out;
    const IconPage& pages = form_->pages();
    for (int p = 0; p < pages.page_count(); ++p) {
      if (!out.empty()) out += " |";
      const auto& page = pages.pages()[p];
      for (size_t i = 0; i < page.size(); ++i) {
        const std::string name = page[i] ? narrow(page[i]->type()) : std::string("_");
        // Only the focus slot of the target page is bracketed; the focus of other pages is not
        // shown.
        const bool focused = p == pages.target_page() && static_cast<int>(i) == pages.focus_slot();
        out += " " + (focused ? "[" + name + "]" : name);
      }
    }
    return out;
  }
  // As board(), url icons by their title: " plus A B | C".
  std::string titled_board() const {
    std::string out;
    for (const auto& page : form_->pages().pages()) {
      if (!out.empty()) out += " |";
      for (const auto& slot : page)
        out += " " + (!slot                    ? std::string("_")
                      : slot->type() == u"url" ? narrow(slot->label().text())
                                               : narrow(slot->type()));
    }
    return out;
  }
  // Three pages, the first full on the 240x320 grid (15 icons).
  static std::vector<PageRecord> several_pages() {
    std::vector<PageRecord> records = {{0, u"plus", u""}, {0, u"task", u""}, {0, u"battery", u""}};
    for (char c = 'A'; c <= 'L'; ++c) records.push_back({0, u"url", std::u16string(1, c) + u"|||||"});
    records.push_back({1, u"operator", u""});
    for (char c = 'M'; c <= 'N'; ++c) records.push_back({1, u"url", std::u16string(1, c) + u"|||||"});
    records.push_back({2, u"activesync", u""});
    records.push_back({2, u"bluetooth", u""});
    return records;
  }
  // Same "page:type:param" form as saved(), so expected records can be compared with the file.
  static std::vector<std::string> as_text(const std::vector<PageRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records)
      out.push_back(std::to_string(r.page) + ":" + narrow(r.type) + ":" + narrow(r.param));
    return out;
  }
  void reload_skin(const char* name, int scale_shift = 0) {
    ASSERT_TRUE(load_bundled_skin(name, scale_shift));
    // The skin is swapped first, then the running form is told to reload it, which rebuilds the
    // grid.
    properties_.send_reload_skin();
  }
  // The frame must report the new size and orientation before the relayout broadcast, since the
  // form reads them back from the host when it handles the event.
  void turn(Size screen, int orientation) {
    host_.screen = screen;
    host_.turn = orientation;
    DocumentEvent event;
    event.set(DocumentEvent::relayout);
    document_.broadcast(event);
  }
  // With FakeHost the first call enters a window and the second leaves it through reopen_display.
  void toggle_windowed() {
    form_->menu().open(u"Options", u"");
    form_->menu().select(u"WindowedMode", u"", false);
  }
  // Long-presses beside the icons of the page in view, into editing.
  void enter_editing(testing_support::InputDriver& input) {
    const IconPage& pages = form_->pages();
    // 4 pixels inside the lower right corner of the page area, away from the icons, so the long
    // press starts editing without picking an icon up.
    input.long_press({pages.x() + pages.width() - 4, pages.y() + pages.height() - 4}, 1.0);
    input.tick();
    ASSERT_TRUE(form_->pages().drag_mode());
  }
  // Taps the delete badge of the icon in the slot of the page in view.
  void tap_badge(testing_support::InputDriver& input, int slot) {
    IconPage& pages = form_->pages();
    // The badge rect is relative to its icon, and the icon's cell follows from its slot: slot 5 on
    // a 4-column grid is column 1, row 1.
    input.wait(3.0);  // everything in place
    const PageIcon& icon = *pages.pages()[pages.target_page()][slot];
    const Rect badge = icon.delete_badge().rect();
    const int column = slot % pages.columns(), row = slot / pages.columns();
    input.tap({pages.x() + pages.cell_width() * column + badge.x + badge.width / 2,
               pages.y() + pages.cell_height() * row + badge.y + badge.height / 2});
  }

  // What pages.db holds, as "page:type:param" records.
  static std::vector<std::string> saved() {
    std::vector<std::string> out;
    for (const auto& r : load_pages(pages_file_path()).records)
      out.push_back(std::to_string(r.page) + ":" + narrow(r.type) + ":" + narrow(r.param));
    return out;
  }
  static void write_pages(const std::vector<PageRecord>& records) {
    // ASSERT in a helper ends only the helper, so the caller goes on even after a failed write.
    ASSERT_TRUE(save_pages(pages_file_path(), records));
  }
  static void write_raw(const std::vector<uint8_t>& bytes) {
    // create_always replaces any earlier file, so only these bytes remain.
    auto file = platform::FileHandle::open(pages_file_path(), platform::FileAccess::write,
                                           platform::Disposition::create_always);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->write(bytes.data(), bytes.size()), bytes.size());
  }
  std::vector<std::u16string> menu_keys() {
    std::vector<std::u16string> keys;
    for (const auto& item : form_->menu().items()) keys.push_back(item.key);
    return keys;
  }
  // Counts logged events that carry the flag; one event with several flags counts once for each
  // flag asked about.
  size_t events_with(DocumentEvent::Flag flag) const {
    size_t n = 0;
    for (const auto& e : events_seen_.events) n += e.has(flag);
    return n;
  }

  // Timers of the form fire only when a test calls advance.
  testing_support::ManualScheduler scheduler_;
  FakeHost host_;
  EventLog events_seen_;
  std::vector<std::string> screen_calls_;
  // Sized in SetUp; the form puts its root on it.
  ElementFormStack stack_;
  // Owns the form under test; reset() destroys it, which saves pages.db.
  std::unique_ptr<FormMain> form_;
};

TEST_F(FormMainTest, FirstStartShowsTheDefaultIconsAndSavesThemAtOnce) {
  start();
  // With no pages.db the form shows eleven default icons on one page.
  EXPECT_EQ(board(), " plus phone sms task email battery profile clock memory operator bluetoothstatus");
  const std::vector<std::string> expected = {
      "0:plus:",    "0:phone:", "0:sms:",    "0:task:",     "0:email:",          "0:battery:",
      "0:profile:", "0:clock:", "0:memory:", "0:operator:", "0:bluetoothstatus:"};
  // They are written at once, before any change is made.
  EXPECT_EQ(saved(), expected);
  // Every icon read its state once.
  EXPECT_GE(events_with(DocumentEvent::tick), 1u);
}

TEST_F(FormMainTest, LoadedPagesKeepTheirOrderAndAlwaysHavePlusAndTask) {
  // "\\Windows\\" is 9 units, so the path is 9 + 191 = 200 units long.
  const std::u16string long_path = u"\\Windows\\" + std::u16string(200 - 9, u'x');
  write_pages({{0, u"battery", u""},
               {3, u"link", long_path},
               {0, u"no-such-type", u"dropped"},
               {0, u"contact", u"42"},
               {0, u"cplmain.cpl,5", u"cplmain.cpl,5"}});
  start();
  // The record on page 3 made pages 1 and 2, empty; the unknown type is gone.
  EXPECT_EQ(board(), " battery contact cplmain.cpl,5 plus task | | | link");
  const auto records = saved();
  // battery, contact, cplmain.cpl,5, plus, task and link: plus and task were missing and are added
  // after the loaded page 0 icons, and page 3's link comes last.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[3], "0:plus:");
  EXPECT_EQ(records[4], "0:task:");
  EXPECT_EQ(records[5], "3:link:" + narrow(long_path));
  EXPECT_EQ(records[1], "0:contact:42");
  // The 200-character parameter is written with a three-byte length.
  std::vector<uint8_t> bytes;
  auto file = platform::FileHandle::open(pages_file_path(), platform::FileAccess::read,
                                         platform::Disposition::open_existing);
  ASSERT_TRUE(file);
  bytes.resize(static_cast<size_t>(*file->size()));
  ASSERT_EQ(file->read(bytes.data(), bytes.size()), bytes.size());
  // 0xFE marks the wide length form, then 200 (0xC8) low byte first.
  const std::vector<uint8_t> prefix = {0xFE, 0xC8, 0x00};
  EXPECT_NE(std::search(bytes.begin(), bytes.end(), prefix.begin(), prefix.end()), bytes.end());
}

TEST_F(FormMainTest, DamagedFilesKeepTheIconsReadBeforeTheDamage) {
  std::vector<uint8_t> bytes = encode_pages(std::vector<PageRecord>{{0, u"sms", u""}, {0, u"email", u""}});
  // Cutting the last 3 bytes ends the email record early; the sms record before it is kept.
  bytes.resize(bytes.size() - 3);  // the second record ends early
  write_raw(bytes);
  start();
  EXPECT_EQ(board(), " sms plus task");
  // A wide length prefix announcing 0 units is an error, not an empty string.
  form_.reset();  // (it saves its pages)
  // The whole file is refused, so only the plus and task icons that are always added remain.
  write_raw({1, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0x00, 0x00});
  start();
  EXPECT_EQ(board(), " plus task");
}

TEST_F(FormMainTest, AnyPagesFileLeavesThePlusIconAndNoPageOverItsSlots) {
  struct Case {
    const char* what;
    std::vector<PageRecord> records;
  };
  // 100,000 identical records must still end up within the page limit.
  std::vector<PageRecord> flood(100000, PageRecord{0, u"sms", u""});
  std::vector<PageRecord> just_over(151, PageRecord{0, u"sms", u""});  // one more than ten pages of 15
  just_over.push_back({0, u"plus", u""});
  const Case cases[] = {
      {"plus on a page the ring cannot hold", {{10, u"plus", u""}, {0, u"sms", u""}, {-1, u"task", u""}}},
      {"100,000 records", flood},
      {"more icons than the ring holds, plus last", just_over},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset before writing, so the previous form's save on destruction does not overwrite the
    // records just written.
    form_.reset();
    write_pages(c.records);
    start();
    const auto& pages = form_->pages();
    // The default grid on 240x320 holds 15 icons a page.
    EXPECT_EQ(pages.capacity(), 15);
    // No input can make more pages than kMaxPages.
    EXPECT_LE(pages.page_count(), IconPage::kMaxPages);
    int plus = 0, task = 0;
    for (const auto& page : pages.pages()) {
      EXPECT_LE(static_cast<int>(page.size()), pages.capacity());
      for (const auto& slot : page) {
        plus += slot && slot->type() == u"plus";
        task += slot && slot->type() == u"task";
      }
    }
    // Exactly one plus and one task, whatever the file held: duplicates and out-of-range
    // placements are resolved to a single icon each.
    EXPECT_EQ(plus, 1);
    EXPECT_EQ(task, 1);
    const auto records = saved();
    // The saved file also carries exactly one plus record.
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const std::string& r) { return r.ends_with(":plus:"); }),
              1);
  }
  // The plus record that names no page is not counted as the plus icon.
  form_.reset();
  write_pages({{10, u"plus", u""}, {0, u"sms", u""}});
  start();
  // The record on page 10 is dropped, so plus is added after sms, followed by task.
  EXPECT_EQ(board(), " sms plus task");
}

TEST_F(FormMainTest, GridFollowsTheScreenTheScaleAndTheDrawingMode) {
  struct Case {
    const char* skin;
    int scale_shift;
    Size screen;
    bool windowed;
    int columns, rows, capacity;
  };
  // Capacity is not always columns times rows: 4x4 holds 15, as many as the turned 3x5 grid, and
  // 8x11 holds 78, as the turned 6x13.
  const Case cases[] = {
      {"default", 0, {240, 320}, false, 4, 4, 15},  // 4x4 cells, but 3x5 after a turn
      {"default", 0, {320, 240}, false, 5, 3, 15},
      {"default", 1, {480, 640}, false, 4, 4, 15},   // the skin's scale doubles the cells
      {"default", 0, {240, 320}, true, 4, 3, 12},    // 53x81 cells in a window
      {"default", 0, {480, 800}, false, 8, 11, 78},  // 6x13 after a turn
      // A keypad phone: compact cells, their rows above the page dots.
      {"default", 0, {176, 220}, false, 3, 3, 9},
      {"default", 0, {220, 176}, false, 3, 2, 6},  // as many full cells as compact ones
      {"light", 0, {240, 320}, false, 3, 3, 9},
      {"light", 0, {480, 800}, false, 3, 3, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.skin) + " " + std::to_string(c.screen.width) + "x" +
                 std::to_string(c.screen.height));
    ASSERT_TRUE(load_bundled_skin(c.skin, c.scale_shift));
    host_.screen = c.screen;
    host_.windowed = c.windowed;
    // The form reads the host's screen and window mode when it starts, so they are set first.
    start();
    EXPECT_EQ(form_->pages().columns(), c.columns);
    EXPECT_EQ(form_->pages().rows(), c.rows);
    EXPECT_EQ(form_->pages().capacity(), c.capacity);
  }
}

TEST_F(FormMainTest, EveryGridChangeAndBackShowsTheArrangementExactly) {
  struct Change {
    const char* what;
    std::function<void()> there, back;
  };
  const std::vector<Change> changes = {
      {"the light skin", [&] { reload_skin("light"); }, [&] { reload_skin("default"); }},
      {"a window and back to full screen", [&] { toggle_windowed(); }, [&] { toggle_windowed(); }},
      {"a turn",
       [&] {
         turn({320, 240}, 1);
       },
       [&] {
         turn({240, 320}, 0);
       }},
      {"a turn in a window",
       [&] {
         // The comma runs the left call first: into a window, then the turn.
         toggle_windowed(), turn({320, 240}, 1);
       },
       [&] {
         turn({240, 320}, 0), toggle_windowed();
       }},
      // A language of another scale reloads the skin with it: two icons a page.
      {"another scale", [&] { reload_skin("default", 1); }, [&] { reload_skin("default"); }},
      {"the light skin turned",
       [&] {
         reload_skin("light"), turn({320, 240}, 1);
       },
       [&] {
         turn({240, 320}, 0), reload_skin("default");
       }},
      {"a restart on the light skin",
       [&] {
         // ASSERT in a lambda returns only from the lambda.
         ASSERT_TRUE(load_bundled_skin("light"));
         start();
       },
       [&] {
         ASSERT_TRUE(load_bundled_skin("default"));
         start();
       }},
  };
  const std::string arranged =
      " plus task battery A B C D E F G H I J K L | operator M N | activesync bluetooth";
  const std::string in_order = " plus task battery A B C D E F G H I J K L operator M N activesync bluetooth";
  // Removes the page bars and then collapses the double spaces they leave, so "L | operator"
  // becomes "L operator" and any grid compares as one run of icons.
  const auto flat = [](std::string board) {
    std::erase(board, '|');
    for (size_t at; (at = board.find("  ")) != std::string::npos;) board.erase(at, 1);
    return board;
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Every change starts from the default skin, a fresh host and the same pages.db, so one change
    // cannot carry its window or turn into the next.
    ASSERT_TRUE(load_bundled_skin("default"));
    host_ = FakeHost{};
    write_pages(several_pages());
    start();
    ASSERT_EQ(titled_board(), arranged);
    change.there();
    // Another grid shows every icon, in order, and pages.db keeps the arrangement.
    EXPECT_EQ(flat(titled_board()), in_order);
    EXPECT_LE(form_->pages().page_count(), IconPage::kMaxPages);
    // The changed grid only changes what is shown; pages.db keeps the arrangement made on the
    // user's grid.
    EXPECT_EQ(saved(), as_text(several_pages()));
    change.back();
    // Going back restores the original page breaks exactly, not a re-flowed version of the changed
    // grid.
    EXPECT_EQ(titled_board(), arranged);
    form_.reset();
    // Destroying the form saves the arrangement unchanged.
    EXPECT_EQ(saved(), as_text(several_pages()));
  }
}

TEST_F(FormMainTest, TheLightSkinShowsTheFirstPageOverTwoPagesInOrder) {
  write_pages(several_pages());
  ASSERT_TRUE(load_bundled_skin("light"));
  start();
  // The light grid holds 9, so page 0's 15 icons show as 9 and 6; the other pages fit as they are.
  EXPECT_EQ(titled_board(),
            " plus task battery A B C D E F | G H I J K L | operator M N | activesync bluetooth");
}

TEST_F(FormMainTest, AnIconAddedOnASmallerGridJoinsThePageItWasAddedTo) {
  write_pages(several_pages());
  ASSERT_TRUE(load_bundled_skin("light"));
  start();
  // Page 2 of the light view is the user's page 1.
  form_->pages().go_to_page(2);  // operator M N
  DocumentEvent url;
  url.set(DocumentEvent::add_url_icon);
  url.text1 = u"X";
  document_.broadcast(url);
  // X joins the page in view, which is the user's page 1.
  EXPECT_EQ(titled_board(),
            " plus task battery A B C D E F | G H I J K L | operator M N X | activesync bluetooth");
  // A restart on the user's grid shows it there, the first page as it was.
  ASSERT_TRUE(load_bundled_skin("default"));
  start();
  // Under the default skin the two light pages rejoin as the one first page.
  EXPECT_EQ(titled_board(),
            " plus task battery A B C D E F G H I J K L | operator M N X | activesync bluetooth");
  // Added on page 1 of the light skin, which is the user's full first page:
  // its last icon goes on to the first page with room.
  ASSERT_TRUE(load_bundled_skin("light"));
  start();
  form_->pages().go_to_page(0);
  url.text1 = u"Y";
  // Y lands after F at the end of the light view's first page, which makes the user's page 0 hold
  // 16; L moves on to page 1, the first page with room.
  document_.broadcast(url);
  ASSERT_TRUE(load_bundled_skin("default"));
  start();
  EXPECT_EQ(titled_board(),
            " plus task battery A B C D E F Y G H I J K | operator M N X L | activesync bluetooth");
}

TEST_F(FormMainTest, TheGridArrangedOnIsKeptBesidePagesDbAndOnlyForThatFile) {
  write_pages(several_pages());
  ASSERT_TRUE(load_bundled_skin("light"));
  start();
  form_.reset();
  // The side file's bytes, read once the form is gone.
  const auto grid = platform::read_whole_file(arranged_grid_path());
  ASSERT_TRUE(grid);
  // The side file records 15, the grid the pages were arranged on, not the 9 of the light skin in
  // use.
  EXPECT_EQ(load_arranged_grid(arranged_grid_path(), pages_file_path()), 15);
  // pages.db rewritten by someone else: the side file no longer speaks for it.
  write_pages({{0, u"plus", u""}, {0, u"task", u""}});
  EXPECT_EQ(load_arranged_grid(arranged_grid_path(), pages_file_path()), std::nullopt);
  // Damaged side files are ignored.
  for (size_t size = 0; size < grid->size(); ++size)
    EXPECT_EQ(decode_arranged_grid(std::span(grid->data(), size), {}), std::nullopt) << size;
}

TEST_F(FormMainTest, ADeletedIconCanBePutBackFromTheBarForAFewSeconds) {
  write_pages(several_pages());
  start();
  testing_support::InputDriver input(stack_);
  // A first tick lays the form out, so the positions used below are the real ones.
  input.tick();
  enter_editing(input);
  // Slots of page 0 run plus, task, battery, A, B, so slot 4 is B.
  tap_badge(input, 4);  // B
  ASSERT_TRUE(form_->undo_bar_showing());
  const auto* text = form_->root().find_child_as<TextElement>(u"undotext");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), u"Removed: B");
  // The bar's button, tapped where it shows.
  const Element& button = form_->root().require_child(u"btnUndo");
  // Lets the bar settle where it shows before its rect is read.
  input.wait(1.0);
  const Rect at = button.rect();  // elements are placed in screen coordinates
  input.tap({at.x + at.width / 2, at.y + at.height / 2});
  EXPECT_FALSE(form_->undo_bar_showing());
  // Undo leaves editing on and B back in its slot, so the file is as written.
  EXPECT_TRUE(form_->pages().drag_mode());
  EXPECT_EQ(saved(), as_text(several_pages()));
  // Another delete, editing ended: the bar goes after its seconds, the icon
  // with it.
  tap_badge(input, 5);  // C
  form_->pages().stop_drag_mode();
  input.tick();
  EXPECT_TRUE(form_->undo_bar_showing());
  // Once kUndoSeconds pass the bar hides and undo_remove has nothing left to bring back.
  scheduler_.advance(static_cast<uint32_t>(FormMain::kUndoSeconds * 1000));
  EXPECT_FALSE(form_->undo_bar_showing());
  EXPECT_FALSE(form_->undo_remove());
  EXPECT_EQ(titled_board(), " plus task battery A B D E F G H I J K L | operator M N | activesync bluetooth");
  // Re-added from the Add menu (a url by the favorites) as before.
  DocumentEvent url;
  url.set(DocumentEvent::add_url_icon);
  url.text1 = u"C";
  document_.broadcast(url);
  // C comes back as a new icon at the end of page 0, which had 14 icons after the removal and now
  // holds 15.
  EXPECT_EQ(titled_board(),
            " plus task battery A B D E F G H I J K L C | operator M N | activesync bluetooth");
}

// In both skins and on every screen shape the bar shows "Removed: NAME"
// whole (a very long name is cut with "...") and hides what is behind it:
// drawn over black and over white, every pixel of it is the same.
TEST_F(FormMainTest, TheUndoBarFitsItsTextAndHidesWhatIsBehindIt) {
  struct Case {
    const char* skin;
    Size screen;
    const char16_t* language;
    const char16_t* removed;
  };
  const Case cases[] = {{"default", {240, 320}, u"english", u"Removed: SMS"},
                        {"light", {240, 320}, u"english", u"Removed: SMS"},
                        {"default", {176, 220}, u"english", u"Removed: SMS"},
                        {"light", {176, 220}, u"english", u"Removed: SMS"},
                        {"light", {320, 240}, u"english", u"Removed: SMS"},
                        {"default", {240, 400}, u"english", u"Removed: SMS"},
                        {"light", {176, 220}, u"russian", u"Удалено: SMS"}};
  // SMS sits in slot 2 and the long title in slot 3.
  std::vector<PageRecord> records = {{0, u"plus", u""},
                                     {0, u"task", u""},
                                     {0, u"url", u"SMS|||||"},
                                     {0, u"url", u"A very long name of a web page to keep|||||"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.skin) + " " + std::to_string(c.screen.width) + "x" +
                 std::to_string(c.screen.height));
    ASSERT_TRUE(load_bundled_skin(c.skin));
    // The language is chosen in the registry and then loaded as SetUp does.
    ASSERT_TRUE(reg_write_string(kProductKey, u"Language", c.language));
    ASSERT_TRUE(load_user_language(properties_.language(), u"Lumivale", 0x0409));
    host_.screen = c.screen;
    stack_.set_screen_size(c.screen);
    write_pages(records);
    start();
    testing_support::InputDriver input(stack_);
    input.tick();
    enter_editing(input);
    // SMS, then the long name that moved into its slot.
    for (int round = 0; round < 2; ++round) {
      // Slot 2 holds SMS in the first round and the long title in the second, after SMS is gone.
      tap_badge(input, 2);
      ASSERT_TRUE(form_->undo_bar_showing());
      input.wait(1.0);
      auto* text = form_->root().find_child_as<TextElement>(u"undotext");
      Element* bar = form_->root().find_child(u"undobar");
      ASSERT_NE(text, nullptr);
      ASSERT_NE(bar, nullptr);
      const Rect at = bar->rect();
      EXPECT_GE(at.x, 0);
      EXPECT_LE(at.x + at.width, c.screen.width);
      EXPECT_LE(at.y + at.height, c.screen.height);
      // Only the first round checks the text and its fit; the second round checks the bar's bounds
      // and cover.
      if (round == 0) {
        EXPECT_EQ(text->text(), c.removed);
        EXPECT_LE(text->extent().width, text->width());
      }
      // The button's word fits its button.
      auto* word = form_->root().require_child(u"btnUndo").find_child_as<TextElement>(u"#text");
      ASSERT_NE(word, nullptr);
      EXPECT_LE(word->extent().width, word->width()) << narrow(word->text());
      // The bar is drawn over black and over white; if it covers its area fully, each pixel comes
      // out the same on both.
      RenderSurface black(c.screen), white(c.screen);
      fill(black, {0, 0, c.screen.width, c.screen.height}, 0, 0, 0);
      fill(white, {0, 0, c.screen.width, c.screen.height}, 255, 255, 255);
      // Drawn where it shows.
      draw_element(*bar, black, {at.x, at.y});
      draw_element(*bar, white, {at.x, at.y});
      int see_through = 0;
      for (int y = at.y; y < at.y + at.height; ++y)
        for (int x = at.x; x < at.x + at.width; ++x)
          see_through += black.target()->row(y)[x] != white.target()->row(y)[x];
      EXPECT_EQ(see_through, 0);
    }
    form_.reset();
  }
}

TEST_F(FormMainTest, ASkinWithoutTheUndoBarShowsItInTheDragPanel) {
  // The default skin as skins were before the bar: its source without "undobar".
  std::ifstream in(testing_support::asset("default/default.xml"), std::ios::binary);
  std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The bar's node is the last "<node>" opening before its id string.
  const size_t id = xml.find(R"(<string name="id" value="undobar"/>)");
  ASSERT_NE(id, std::string::npos);
  const size_t begin = xml.rfind("<node>", id);
  size_t end = begin;
  // Walks forward from that opening: each nested "<node" raises the depth and each "</node>"
  // lowers it; the close met at depth 0 ends the bar's node, and end moves past it. For
  // <node><node></node></node> the inner open gives depth 1, the first close brings it back to 0,
  // and the second close ends the cut.
  for (int depth = 0; end != std::string::npos;) {
    const size_t open = xml.find("<node", end + 1), close = xml.find("</node>", end + 1);
    if (open < close) {
      ++depth, end = open;
    } else if (depth-- > 0) {
      end = close;
    } else {
      end = close + std::strlen("</node>");
      break;
    }
  }
  // Removes the bar's whole node, children included.
  xml.erase(begin, end - begin);
  testing_support::SkinSourceDir source;
  // The images are copied beside the edited source so the compiled skin keeps its pictures.
  for (const auto& entry : std::filesystem::directory_iterator(testing_support::asset("default")))
    if (entry.path().extension() == ".png")
      std::filesystem::copy_file(entry.path(), source.dir() / entry.path().filename(),
                                 std::filesystem::copy_options::overwrite_existing);
  // Compiled into the device's Temp directory, which the form opens as \Temp.
  source.compile("older", xml, device_.root() / "fs" / "Temp");
  ASSERT_TRUE(properties_.load_skin(u"\\Temp\\older.skin", 0));

  write_pages(several_pages());
  start();
  // This skin has no bar element, so the form must fall back to the drag panel.
  ASSERT_EQ(form_->root().find_child(u"undobar"), nullptr);
  testing_support::InputDriver input(stack_);
  input.tick();
  enter_editing(input);
  tap_badge(input, 4);  // B
  ASSERT_TRUE(form_->undo_bar_showing());
  EXPECT_TRUE(form_->drag_panel_showing());
  EXPECT_EQ(dynamic_cast<TextElement&>(form_->root().require_child(u"dragtext")).text(), u"Removed: B");
  auto& button = dynamic_cast<ButtonElement&>(form_->root().require_child(u"btnBack"));
  // The drag panel's button is relabelled for the undo.
  EXPECT_EQ(button.button_text(), u"Undo");
  // Unlike the hint, it leaves the pages working.
  EXPECT_TRUE(form_->pages().enabled());
  EXPECT_FALSE(host_.game_input);
  input.wait(1.0);
  const Rect at = button.rect();
  input.tap({at.x + at.width / 2, at.y + at.height / 2});
  EXPECT_FALSE(form_->drag_panel_showing());
  // After the undo the panel hides and its button reads OK again.
  EXPECT_EQ(button.button_text(), u"OK");
  EXPECT_EQ(saved(), as_text(several_pages()));
  // The hint shown later says its own text on its own button.
  tap_badge(input, 4);
  form_->pages().stop_drag_mode();
  // Marks the first-drag hint as not yet shown, so the next drag brings it up on the same panel.
  ASSERT_TRUE(reg_write_dword(kProductKey, u"First", 1));
  start();
  input.tick();
  enter_editing(input);
  EXPECT_TRUE(form_->drag_panel_showing());
  EXPECT_EQ(dynamic_cast<TextElement&>(form_->root().require_child(u"dragtext")).text(),
            properties_.text(u"FIRST_DRAG_TEXT"));
  EXPECT_EQ(dynamic_cast<ButtonElement&>(form_->root().require_child(u"btnBack")).button_text(), u"OK");
}

TEST_F(FormMainTest, MenusListTheirEntriesWithTheirMarks) {
  start();
  form_->menu().open(u"PlusMenu", u"");
  // The skin's menu has a cancel button: no "Cancel" item beside it.
  ASSERT_TRUE(form_->menu().has_cancel_button());
  EXPECT_EQ(menu_keys(), (std::vector<std::u16string>{u"Magic4Buttons", u"Add", u"Options"}));
  // The first plus menu entry is drawn with its own node.
  EXPECT_EQ(form_->menu().items()[0].node_name, u"MenuElement4Buttons");
  form_->menu().select(u"Add", u"", false);
  EXPECT_EQ(menu_keys(), (std::vector<std::u16string>{u"Applications", u"Settings", u"Contacts", u"Finder",
                                                      u"Favorites"}));
  form_->menu().open(u"Options", u"");
  const auto& options = form_->menu().items();
  ASSERT_GE(options.size(), 3u);
  EXPECT_EQ(options[0].key, u"LockScreen");
  EXPECT_TRUE(options[0].checked);
  EXPECT_EQ(options[1].key, u"WindowedMode");
  EXPECT_TRUE(options[1].checked);  // full screen
  EXPECT_NE(options.back().key, u"Cancel");

  // The profile is set before the menu opens, so the marks reflect it.
  set_profile(kProfileVibrate);
  form_->menu().open(u"ProfileMenu", u"");
  const auto& profiles = form_->menu().items();
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[2].node_name, u"MenuElementSilent");
  EXPECT_FALSE(profiles[0].checked);
  // The mark on the second item follows the device's actual profile.
  EXPECT_EQ(profiles[1].checked, get_profile() == kProfileVibrate);
}

TEST_F(FormMainTest, MenuCommandsReachTheDeviceTheFrameAndTheScreens) {
  start();
  const size_t ticks = events_with(DocumentEvent::tick);
  form_->menu().open(u"ProfileMenu", u"");
  form_->menu().select(u"ProfileSilent", u"", false);
  EXPECT_EQ(form_->profile(), kProfileSilent);
  EXPECT_EQ(events_with(DocumentEvent::tick), ticks + 1);  // icons show it in this frame
  // Slot 6 of the default page 0 (plus phone sms task email battery profile) is the profile icon.
  const PageIcon& profile_icon = *form_->pages().pages()[0][6];
  ASSERT_EQ(profile_icon.type(), u"profile");
  const auto* state = profile_icon.find_child_as<MultiNodeElement>(u"indicator_profile");
  ASSERT_NE(state, nullptr);
  // The indicator's state index is the profile's value.
  EXPECT_EQ(state->current_state(), static_cast<size_t>(get_profile()));
  EXPECT_FALSE(form_->menu().is_open());

  // Each selection closes the menu, so the Add menu is opened again for every entry.
  for (const char16_t* key : {u"Applications", u"Settings", u"Contacts", u"Finder", u"Favorites"}) {
    form_->menu().open(u"Add", u"");
    form_->menu().select(key, u"", false);
  }
  EXPECT_EQ(screen_calls_, (std::vector<std::string>{"catalogue link", "catalogue setting", "contacts",
                                                     "finder", "favorites"}));
  form_->menu().open(u"PlusMenu", u"");
  form_->menu().select(u"Minimize", u"", false);
  form_->menu().open(u"PlusMenu", u"");
  form_->menu().select(u"Exit", u"", false);
  EXPECT_EQ(host_.minimised, 1);
  EXPECT_EQ(host_.quits, 1);

  // Windowed mode in and out: the grid follows.
  form_->menu().open(u"Options", u"");
  form_->menu().select(u"WindowedMode", u"", false);
  EXPECT_TRUE(host_.windowed);
  // 3 rows in a window and 4 at full screen, as in the grid table.
  EXPECT_EQ(form_->pages().rows(), 3);
  form_->menu().open(u"Options", u"");
  form_->menu().select(u"WindowedMode", u"", false);
  EXPECT_FALSE(host_.windowed);
  // Leaving the window went through reopen_display once.
  EXPECT_EQ(host_.reopened, 1);
  EXPECT_EQ(form_->pages().rows(), 4);
}

TEST_F(FormMainTest, LockScreenOptionSurvivesARestart) {
  start();
  EXPECT_TRUE(form_->lock_screen_enabled());
  form_->menu().open(u"Options", u"");
  form_->menu().select(u"LockScreen", u"", false);
  EXPECT_FALSE(form_->lock_screen_enabled());
  form_.reset();
  // Preset to 7 so a read of 0 proves the value came from the registry.
  uint32_t value = 7;
  ASSERT_TRUE(reg_read_dword(kProductKey, u"Lock", value));
  EXPECT_EQ(value, 0u);
  start();
  EXPECT_FALSE(form_->lock_screen_enabled());
  EXPECT_FALSE(form_->lock_screen().enabled());
}

TEST_F(FormMainTest, DocumentEventsAddIconsToTheCurrentPageAndOpenScreens) {
  start();
  DocumentEvent file;
  file.set(DocumentEvent::add_file_icon);
  file.text1 = u"\\My Documents\\notes.txt";
  document_.broadcast(file);
  DocumentEvent url;
  url.set(DocumentEvent::add_url_icon);
  url.text1 = u"News";
  url.text4 = u"http://example.org/";
  document_.broadcast(url);
  DocumentEvent contacts;
  contacts.set(DocumentEvent::add_contact_icons);
  contacts.kind = u"contact";
  contacts.identifiers = {7};
  document_.broadcast(contacts);
  const auto records = saved();
  // The 11 default icons plus three, each added to page 0 in the order the events came.
  ASSERT_EQ(records.size(), 14u);
  EXPECT_EQ(records[11], "0:file:\\My Documents\\notes.txt");
  EXPECT_EQ(records[12], "0:url:News|||||http://example.org/");
  EXPECT_EQ(records[13], "0:contact:7");

  DocumentEvent opens;
  opens.set(DocumentEvent::open_task_list);
  opens.set(DocumentEvent::open_calendar);
  opens.set(DocumentEvent::open_contact);
  // One event with three flags opens three screens in one broadcast, the two positioned ones at
  // 30,40.
  opens.x = 30, opens.y = 40, opens.id = 7;
  document_.broadcast(opens);
  EXPECT_EQ(screen_calls_, (std::vector<std::string>{"tasks 30,40", "calendar 30,40", "contact 7"}));

  DocumentEvent plus;
  plus.set(DocumentEvent::open_plus_menu);
  plus.x = 30, plus.y = 40;
  document_.broadcast(plus);
  EXPECT_TRUE(form_->menu().is_open());
  // The second plus menu entry is Add, as in the menu test.
  EXPECT_EQ(menu_keys().at(1), u"Add");
}

TEST_F(FormMainTest, ArrowReleasesTurnPagesAndOtherKeysEndEditing) {
  write_pages({{0, u"plus", u""}, {1, u"task", u""}, {2, u"sms", u""}});
  start();
  const auto key = [&](int code, bool down) {
    KeyEvent event;
    event.code = code;
    event.down = down;
    return form_->on_key(event);
  };
  // Right on release turns from page 0 to 1.
  EXPECT_FALSE(key(key_right, false));
  EXPECT_EQ(form_->pages().target_page(), 1);
  EXPECT_FALSE(key(key_left, false));
  EXPECT_FALSE(key(key_left, false));
  // From 1, Left goes to 0 and then wraps to the last of the three pages.
  EXPECT_EQ(form_->pages().target_page(), 2);  // wrapped round
  // Presses, unlike releases, are reported handled.
  EXPECT_TRUE(key(key_right, true));
  EXPECT_TRUE(key(key_enter, true));
}

TEST_F(FormMainTest, TheTimerTicksTheIconsEveryFiveSeconds) {
  start();
  const size_t ticks = events_with(DocumentEvent::tick);
  // 4,999 ms is too early; the 5,000th ms fires, and the next 5,000 ms fire again.
  scheduler_.advance(4999);
  EXPECT_EQ(events_with(DocumentEvent::tick), ticks);
  scheduler_.advance(1);
  EXPECT_EQ(events_with(DocumentEvent::tick), ticks + 1);
  scheduler_.advance(5000);
  EXPECT_EQ(events_with(DocumentEvent::tick), ticks + 2);
}

TEST_F(FormMainTest, OnlyATickThatChangedAnIconCostsAFrame) {
  start();
  // The battery level is set before the next tick, so the icons read it there.
  ASSERT_TRUE(platform::phone::set_battery(60, 1));
  scheduler_.advance(5000);
  IconPage& page = form_->pages();
  // Frames until everything is laid out and in place.
  RenderSurface surface(Size{240, 320});
  // At most 100 frames of 40 ms, until the page no longer needs drawing; frame 0 always runs.
  for (int frame = 0; frame < 100 && (frame == 0 || page.dirty()); ++frame) {
    page.tick(0.04);
    draw_element(page, surface, {0, 0});
  }
  // Laid out and drawn, the page no longer needs drawing.
  ASSERT_FALSE(page.dirty());
  // The same state read again: the sleeping screen stays asleep.
  scheduler_.advance(5000);
  EXPECT_FALSE(page.dirty());
  // The battery ran down: its icon changed, so the page draws again.
  ASSERT_TRUE(platform::phone::set_battery(40, 1));
  scheduler_.advance(5000);
  // A changed battery reading marks the page for drawing again.
  EXPECT_TRUE(page.dirty());
}

TEST_F(FormMainTest, LockingDisablesThePagesClosesTheMenuAndShowsPageZero) {
  write_pages({{0, u"plus", u""}, {1, u"task", u""}});
  start();
  form_->pages().go_to_page(1);
  form_->menu().open(u"PlusMenu", u"");
  form_->lock_screen().lock(true);
  EXPECT_TRUE(form_->lock_screen().locked());
  EXPECT_FALSE(form_->menu().is_open());
  EXPECT_EQ(form_->pages().target_page(), 0);
  EXPECT_FALSE(form_->pages().enabled());
  EXPECT_TRUE(host_.game_input);
  // The lock is announced by exactly one locking broadcast.
  EXPECT_EQ(events_with(DocumentEvent::locking), 1u);
  form_->lock_screen().lock(false);
  EXPECT_TRUE(form_->pages().enabled());
  EXPECT_FALSE(host_.game_input);
}

TEST_F(FormMainTest, TheDragHintShowsOnceOnTheFirstDrag) {
  // A registry value of 1 marks the first-drag hint as not yet shown.
  ASSERT_TRUE(reg_write_dword(kProductKey, u"First", 1));
  start();
  testing_support::InputDriver input(stack_);
  input.tick();
  // The third slot of the first row.
  const IconPage& pages = form_->pages();
  // Two and a half cell widths across is the middle of the third column, half a cell down the
  // first row.
  input.long_press({pages.x() + pages.cell_width() * 5 / 2, pages.y() + pages.cell_height() / 2}, 1.0);
  input.tick();
  EXPECT_TRUE(form_->drag_panel_showing());
  EXPECT_FALSE(form_->pages().enabled());
  EXPECT_TRUE(host_.game_input);
  uint32_t first = 1;
  ASSERT_TRUE(reg_read_dword(kProductKey, u"First", first));
  // The flag is cleared at the first drag, so the hint shows only once.
  EXPECT_EQ(first, 0u);
  // Clicking the panel's button directly; the second argument is left empty.
  form_->on_click(dynamic_cast<ButtonElement&>(form_->root().require_child(u"btnBack")), {});
  EXPECT_FALSE(form_->drag_panel_showing());
  EXPECT_TRUE(form_->pages().enabled());
  EXPECT_FALSE(host_.game_input);
}

TEST_F(FormMainTest, ShowingOrHidingTheGuideEndsEditing) {
  ASSERT_TRUE(reg_write_dword(kProductKey, u"First", 1));
  start();
  testing_support::InputDriver input(stack_);
  input.tick();
  const IconPage& pages = form_->pages();
  const Point icon{pages.x() + pages.cell_width() * 5 / 2, pages.y() + pages.cell_height() / 2};
  // Both showing and hiding the guide must end editing, close the hint and give the pages back
  // their input.
  for (const bool on : {true, false}) {
    input.long_press(icon, 1.0);
    input.tick();
    ASSERT_TRUE(form_->pages().drag_mode());
    form_->show_guide(on);
    EXPECT_FALSE(form_->pages().drag_mode()) << on;
    EXPECT_FALSE(form_->drag_panel_showing()) << on;
    EXPECT_TRUE(form_->pages().enabled()) << on;
    EXPECT_FALSE(host_.game_input) << on;
    EXPECT_EQ(form_->guide_showing(), on);
  }
}

}  // namespace
}  // namespace lv

namespace lv {
namespace {

// Three pages on the 4 x 4 grid of 240 x 320: six icons, two, five.
std::vector<PageRecord> keypad_pages() {
  // On the 4x4 grid page 0 reads "plus task sms phone" then "email battery", page 1 "clock
  // memory", page 2 "profile operator url url" then "url".
  return {{0, u"plus", u""},     {0, u"task", u""},     {0, u"sms", u""},       {0, u"phone", u""},
          {0, u"email", u""},    {0, u"battery", u""},  {1, u"clock", u""},     {1, u"memory", u""},
          {2, u"profile", u""},  {2, u"operator", u""}, {2, u"url", u"A|||||"}, {2, u"url", u"B|||||"},
          {2, u"url", u"C|||||"}};
}

TEST_F(FormMainTest, ThePadWalksTheFocusOverTheGridAndTurnsPagesAtTheSides) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    std::string board;
  };
  // Pages 1 and 2 as they show when the focus is on page 0.
  const std::string page1 = " | clock memory | profile operator url url url";
  // Worked case: Down shows plus, Right twice reaches sms in slot 2, and Down finds no slot 6 in
  // the two-icon row, so battery in slot 5 takes the focus.
  const std::vector<Case> cases = {
      {"the first key only shows it", {key_down}, " [plus] task sms phone email battery" + page1},
      {"without a touch screen Left only shows it too",
       {key_left},
       " [plus] task sms phone email battery" + page1},
      {"down a row", {key_down, key_down}, " plus task sms phone [email] battery" + page1},
      {"up at the top row stays", {key_down, key_up}, " [plus] task sms phone email battery" + page1},
      {"down past the last row stays",
       {key_down, key_down, key_down},
       " plus task sms phone [email] battery" + page1},
      {"a shorter row below takes its last icon",
       {key_down, key_right, key_right, key_down},
       " plus task sms phone email [battery]" + page1},
      {"past the right side: the next page, its left side",
       {key_down, key_right, key_right, key_right, key_right},
       " plus task sms phone email battery | [clock] memory | profile operator url url url"},
      {"past the end of a short row: the next page, the nearest row",
       {key_down, key_down, key_right, key_right},
       " plus task sms phone email battery | [clock] memory | profile operator url url url"},
      {"past the left side wraps to the last page's right side",
       {key_down, key_left},
       " plus task sms phone email battery | clock memory | profile operator url [url] url"},
      {"and back again", {key_down, key_left, key_right}, " [plus] task sms phone email battery" + page1},
  };
  write_pages(keypad_pages());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set on each round before start(), since the form reads it when it starts.
    host_.keypad = true;
    start();
    testing_support::InputDriver input(stack_);
    // Each case starts on a fresh form, so no focus carries over from the last one.
    for (int code : c.keys) input.key(code);
    EXPECT_EQ(focus_board(), c.board);
  }
}

TEST_F(FormMainTest, OnATouchScreenLeftAndRightTurnPagesUntilTheFocusShowsAndATouchHidesIt) {
  write_pages(keypad_pages());
  start();
  testing_support::InputDriver input(stack_);
  // On a touch screen the first Right turns to page 1 without showing the focus.
  input.key(key_right);
  EXPECT_EQ(form_->pages().target_page(), 1);
  EXPECT_FALSE(form_->pages().focus_shown());
  // Down shows the focus on clock, the page in view, and Right moves it to memory.
  input.key(key_down);  // the focus, on the page in view
  input.key(key_right);
  EXPECT_EQ(focus_board(),
            " plus task sms phone email battery | clock [memory] | profile operator url url url");
  input.wait(1.0);
  const IconPage& pages = form_->pages();
  // A tap in the empty corner of the pages hides the focus.
  input.tap({pages.x() + pages.width() - 4, pages.y() + pages.height() - 4});
  EXPECT_FALSE(form_->pages().focus_shown());
}

TEST_F(FormMainTest, EnterTapsTheFocusedIconAndALongEnterCarriesItToAnotherPlace) {
  write_pages(keypad_pages());
  host_.keypad = true;
  start();
  testing_support::InputDriver input(stack_);
  input.key(key_down);
  input.key(key_right);  // task
  input.key(key_enter);
  ASSERT_EQ(screen_calls_.size(), 1u);
  // Checks the "tasks " prefix only; the position is not fixed here.
  EXPECT_EQ(screen_calls_[0].rfind("tasks ", 0), 0u) << screen_calls_[0];

  // Held: editing, with the icon picked up; the pad carries it, Enter drops.
  input.key_down(key_enter);
  // Held just past kLongPress, so the release counts as a long Enter.
  input.wait(IconPage::kLongPress + 0.1);
  input.key_up(key_enter);
  ASSERT_TRUE(form_->pages().drag_mode());
  ASSERT_TRUE(form_->pages().carrying());
  // task, picked up from slot 1, is carried two places to the right, behind phone.
  input.key(key_right);
  input.key(key_right);
  // The first drag may bring up the hint, which one Enter dismisses before the drop.
  if (form_->drag_panel_showing()) input.key(key_enter);  // the first time's hint
  input.key(key_enter);
  input.wait(1.0);
  EXPECT_FALSE(form_->pages().carrying());
  EXPECT_TRUE(form_->pages().drag_mode());
  // Back ends editing and keeps the new order.
  input.key(key_backspace);
  EXPECT_FALSE(form_->pages().drag_mode());
  // task now sits in slot 3.
  EXPECT_EQ(board(), " plus sms phone task email battery | clock memory | profile operator url url url");
  const auto kept = saved();
  ASSERT_GE(kept.size(), 4u);
  // The new order is saved: task is the fourth record.
  EXPECT_EQ(kept[3], "0:task:");
}

TEST_F(FormMainTest, SoftKeysOpenThePlusMenuAndTheTaskListAndEndGoesHome) {
  write_pages(keypad_pages());
  host_.keypad = true;
  start();
  testing_support::InputDriver input(stack_);
  input.key(key_soft_left);
  EXPECT_TRUE(form_->menu().is_open());
  input.wait(0.5);
  // In the menu the left soft key chooses the cursor's item: the first Down
  // glides from "Add" to "Options".
  input.key(key_down);
  input.wait(1.0);
  input.key(key_soft_left);
  // The left soft key chose Options, whose first item is LockScreen.
  EXPECT_EQ(menu_keys().at(0), u"LockScreen");
  form_->go_home();
  EXPECT_FALSE(form_->menu().is_open());
  // go_home closes the menu and puts the form's root back on top of the stack.
  EXPECT_EQ(stack_.top(), &form_->root());
  input.key(key_soft_right);
  ASSERT_EQ(screen_calls_.size(), 1u);
  // The right soft key opens the task list.
  EXPECT_EQ(screen_calls_[0].rfind("tasks ", 0), 0u);
}

TEST_F(FormMainTest, TheLockedPanelUnlocksWithTheLeftSoftKeyThenStar) {
  host_.keypad = true;
  start();
  testing_support::InputDriver input(stack_);
  form_->lock_screen().lock(true);
  const auto hint = [&] {
    return dynamic_cast<TextElement&>(form_->lock_screen().panel().require_child(u"text")).text();
  };
  // The hint leads through the unlock sequence: left soft key first, then star.
  EXPECT_EQ(hint(), u"Left key, then *");
  input.key(key_star);
  EXPECT_TRUE(form_->lock_screen().locked());
  input.key(key_soft_left);
  EXPECT_EQ(hint(), u"Now press *");
  // Any other key between the soft key and the star, here the digit after 0, cancels the sequence.
  input.key(key_0 + 1);
  input.key(key_star);  // not right after the soft key
  EXPECT_TRUE(form_->lock_screen().locked());
  form_->go_home();  // End does not unlock
  EXPECT_TRUE(form_->lock_screen().locked());
  input.key(key_soft_left);
  input.key(key_star);
  // Left soft key followed at once by star unlocks.
  EXPECT_FALSE(form_->lock_screen().locked());
}

}  // namespace
}  // namespace lv

namespace lv {
namespace {

TEST_F(FormMainTest, OnAKeypadPhonesScreenTheLastRowEndsAboveThePageDots) {
  for (const char* skin : {"default", "light"}) {
    SCOPED_TRACE(skin);
    ASSERT_TRUE(load_bundled_skin(skin));
    host_.screen = {176, 220};
    stack_.set_screen_size({176, 220});
    start();
    testing_support::InputDriver input(stack_);
    input.tick();
    const IconPage& pages = form_->pages();
    const Element& dots = pages.require_child(u"bottom_panel");
    ASSERT_GT(pages.cell_height(), 0);
    // The bottom of the last row must lie at or above the top of the page dots.
    EXPECT_LE(pages.y() + pages.rows() * pages.cell_height(), dots.y());
    // At least nine cells on the small screen, for both skins.
    EXPECT_GE(pages.columns() * pages.rows(), 9);
  }
}

}  // namespace
}  // namespace lv
