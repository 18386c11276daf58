// The task list over made-up programs: which windows are listed and with
// which pictures, how many per row, the rows' slots, switching, stopping one
// program or all, and the wait marks until the windows go.
#include "screens/form_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/keys.h"
#include "home/icons/home_kinds.h"
#include "screens/task_list_element.h"
#include "tests/home/icons/icon_fixture.h"
#include "tests/screens/fake_tasks.h"
#include "tests/testing/input.h"
#include "ui/element_form_stack.h"
#include "ui/text_element.h"

namespace lv {
namespace {

using testing_support::FakeTaskIcons;
using testing_support::FakeTaskSource;

// Keeps the low byte of each UTF-16 code unit, which is exact for the ASCII titles these tests
// use.
std::string narrow(std::u16string_view text) {
  return std::string(text.begin(), text.end());
}

// Worked cases: 240 pixels hold 3, or 2 in the light skin; 320 hold 4; 480 hold 6 in either skin,
// and so does 1024, so 6 is the most. A shift matches dividing the width by two to that power: 480
// with shift 1 and 960 with shift 2 both give the 3 of 240. Any width, even 0, gives at least 1.
TEST(TaskColumns, FollowTheScreensWidthTheSkinAndTheScale) {
  struct Case {
    int width, shift;
    bool light;
    int columns;
  };
  for (const Case& c :
       {Case{240, 0, false, 3}, Case{240, 0, true, 2}, Case{480, 0, false, 6}, Case{480, 0, true, 6},
        Case{480, 1, false, 3}, Case{960, 2, false, 3}, Case{1024, 0, false, 6}, Case{320, 0, false, 4},
        Case{108, 0, false, 1}, Case{40, 0, false, 1}, Case{0, 0, true, 1}}) {
    // Labels every failure with its case, since one test loops over them all.
    SCOPED_TRACE(std::to_string(c.width) + " shift " + std::to_string(c.shift) + (c.light ? " light" : ""));
    EXPECT_EQ(FormTask::columns_for(c.width, c.shift, c.light), c.columns);
  }
}

class TaskListTest : public testing_support::IconTest {
 protected:
  void SetUp() override {
    IconTest::SetUp();
    ASSERT_TRUE(load_bundled_skin());
    stack_.set_screen_size({240, 320});
  }
  void TearDown() override {
    form_.reset();
    IconTest::TearDown();
  }

  // Raw pointers to the source and icons are kept before ownership moves into the form, and stay
  // valid while form_ lives. Queued pending_ programs are added before the form exists, so its
  // first listing already sees them.
  FormTask& make() {
    auto source = std::make_unique<FakeTaskSource>();
    auto icons = std::make_unique<FakeTaskIcons>();
    source_ = source.get();
    icons_ = icons.get();
    for (auto& [cls, title] : pending_) source_->add(cls, title);
    form_ = std::make_unique<FormTask>(properties_, stack_, std::move(source), std::move(icons));
    return *form_;
  }
  // Opens the list and lets the opening run.
  FormTask& open() {
    if (!form_) make();
    form_->open({40, 60});
    frames(40);
    return *form_;
  }
  // Each frame ticks and then renders into a fresh 240 by 320 surface, as the main loop does.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      stack_.tick(0.02);
      RenderSurface surface(Size{240, 320});
      stack_.render(surface);
    }
  }
  // Programs titled "P1" ... "Pn", each of a class of its own.
  void programs(int n) {
    for (int i = 1; i <= n; ++i) {
      const std::u16string name = u"P" + std::u16string(1, static_cast<char16_t>(u'0' + i));
      pending_.push_back({u"Class" + name, name});
    }
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> out;
    for (const auto& t : form_->table().tasks()) out.push_back(narrow(t.title));
    return out;
  }
  // A list item is a row of columns() tasks, not one task: task t sits in row t / columns(), slot
  // t % columns().
  TaskListElement& row(int r) {
    ListItem* item = form_->list()->item_at_index(r);
    EXPECT_NE(item, nullptr) << "row " << r << " is not shown";
    return dynamic_cast<TaskListElement&>(*item);
  }
  // Follows a click with after_input, as input handling does, so effects the form applies there
  // are seen by the test.
  void click(ButtonElement& button) {
    ASSERT_NE(button.listener(), nullptr);
    button.listener()->on_click(button, {});
    form_->after_input();
  }
  static bool shown(const Element& e) { return e.visible(); }

  // Pairs of (class, title), added to the source by make().
  std::vector<std::pair<std::u16string, std::u16string>> pending_;
  ElementFormStack stack_;
  FakeTaskSource* source_ = nullptr;
  FakeTaskIcons* icons_ = nullptr;
  std::unique_ptr<FormTask> form_;
};

// Kept are Notes, SkinnerClass_Lumivale, Calculator, Word and Long. The rest are dropped: the
// desktop, the listed classes, an empty title, a hidden window and process 0.
TEST_F(TaskListTest, OnlyVisibleTitledProgramWindowsAreListedByTitle) {
  make();
  source_->add(u"DesktopExplorerWindow", u"Desktop");
  source_->add(u"Notes", u"zebra notes");
  source_->add(u"Dialog", u"Are you sure?");
  source_->add(u"Explore", u"File Explorer");
  source_->add(u"Lumivale", u"Launcher helper");
  source_->add(u"MS_SIPBUTTON", u"Input");
  source_->add(u"MSClog", u"Call log");
  source_->add(u"BOOKWIN", u"Book");
  source_->add(u"Untitled", u"");
  source_->add(u"Hidden", u"Hidden one").visible = false;
  source_->add(u"Orphan", u"No process").process = 0;
  source_->add(u"SkinnerClass_Lumivale", u"Lumivale");
  source_->add(u"Calculator", u"calculator");
  source_->add(u"Word", u"Apple pie");
  source_->add(u"Long", std::u16string(300, u'x'));
  form_->refresh();
  // The order is case-blind ("calculator" before "Lumivale"), and the 300-character title is cut
  // to 256.
  EXPECT_EQ(titles(), (std::vector<std::string>{"Apple pie", "calculator", "Lumivale", std::string(256, 'x'),
                                                "zebra notes"}));
  // Pictures were asked for each listed program's file, in listing order.
  EXPECT_EQ(icons_->files_asked,
            (std::vector<std::u16string>{u"\\Windows\\Notes.exe", u"\\Windows\\SkinnerClass_Lumivale.exe",
                                         u"\\Windows\\Calculator.exe", u"\\Windows\\Word.exe",
                                         u"\\Windows\\Long.exe"}));
  for (const auto& t : form_->table().tasks()) EXPECT_EQ(t.closable, 1);
}

// Only the first desktop window is dropped. A second one is listed but marked closable 0, so close
// refuses it and nothing reaches the source.
TEST_F(TaskListTest, OnlyTheFirstDesktopGoesAndAnotherIsNeverAskedToClose) {
  make();
  source_->add(u"DesktopExplorerWindow", u"Desktop");
  source_->add(u"DesktopExplorerWindow", u"Second desktop");
  form_->refresh();
  ASSERT_EQ(titles(), (std::vector<std::string>{"Second desktop"}));
  EXPECT_EQ(form_->table().at(0)->closable, 0);
  EXPECT_FALSE(form_->table().close(0));
  EXPECT_FALSE(form_->table().is_running(0));
  EXPECT_TRUE(source_->asked.empty());
}

TEST_F(TaskListTest, EveryWindowOfAClassShowsTheClasssFirstPicture) {
  make();
  // The three Pocket Outlook pictures come from the resource library at once.
  EXPECT_EQ(icons_->resources_asked, (std::vector<uint32_t>{10002, 10001, 10000}));
  source_->add(u"Notes", u"b notes");
  source_->add(u"Notes", u"a notes");
  source_->add(u"Calendar", u"Calendar");
  source_->add(u"MSContactsUI", u"Contacts");
  source_->add(u"Tasks Application", u"Tasks");
  source_->add(u"Locked", u"Locked");
  source_->windows_now.back().locked = true;
  form_->refresh();
  const auto& t = form_->table();
  ASSERT_EQ(titles(),
            (std::vector<std::string>{"a notes", "b notes", "Calendar", "Contacts", "Locked", "Tasks"}));
  // Both notes show the picture of the one listed first (enumeration order).
  EXPECT_EQ(t.at(0)->icon, t.at(1)->icon);
  EXPECT_EQ(icons_->name_of(t.at(0)->icon), u"file \\Windows\\Notes.exe");
  EXPECT_EQ(icons_->name_of(t.at(2)->icon), u"\\windows\\outres.dll#2");
  EXPECT_EQ(icons_->name_of(t.at(3)->icon), u"\\windows\\outres.dll#0");
  EXPECT_EQ(icons_->name_of(t.at(5)->icon), u"\\windows\\outres.dll#1");
  // A process that cannot be opened: an empty path, the shell's answer for it.
  EXPECT_EQ(t.at(4)->program_path, u"");
  EXPECT_EQ(t.at(4)->icon, nullptr);
  EXPECT_EQ(icons_->files_asked.back(), u"");
  // The pictures stay with their classes when the list is made again.
  const IconHandle notes = t.at(0)->icon;
  // The class pictures are kept across listings, so a refresh gives Notes the same handle.
  form_->refresh();
  EXPECT_EQ(form_->table().at(1)->icon, notes);
}

// Program files the listing read with the windows are taken as they are:
// asking per window would read every process record again per window.
TEST_F(TaskListTest, ProgramFilesListedWithTheWindowsAreNotAskedAgain) {
  make();
  source_->add(u"Notes", u"b notes");
  source_->add(u"DesktopExplorerWindow", u"Desktop");
  source_->add(u"Calc", u"a calc");
  source_->add(u"Locked", u"c locked");
  source_->windows_now.back().locked = true;
  // Run twice: when the listing supplies paths, none are asked per window. Otherwise 3 are asked,
  // one for each window kept after the desktop is dropped. The locked process has an empty path
  // either way.
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given);
    source_->listing_gives_paths = given;
    source_->paths_asked = 0;
    form_->refresh();
    const auto& t = form_->table();
    ASSERT_EQ(titles(), (std::vector<std::string>{"a calc", "b notes", "c locked"}));
    EXPECT_EQ(t.at(0)->program_path, u"\\Windows\\Calc.exe");
    EXPECT_EQ(t.at(1)->program_path, u"\\Windows\\Notes.exe");
    EXPECT_EQ(t.at(2)->program_path, u"");
    EXPECT_EQ(source_->paths_asked, given ? 0 : 3);
  }
}

// 7 programs at 3 a row need 3 rows. P7 sits alone in row 2, slot 0.
TEST_F(TaskListTest, RowsHoldAsManyAsTheScreenAndTheLastHidesWhatIsLeft) {
  programs(7);
  open();
  EXPECT_EQ(form_->columns(), 3);
  EXPECT_EQ(form_->list()->count(), 3);
  TaskListElement& last = row(2);
  EXPECT_EQ(narrow(dynamic_cast<TextElement&>(last.task_button(0).require_child(u"text")).text()), "P7");
  EXPECT_TRUE(shown(last.task_button(0)));
  for (int slot : {1, 2}) {
    // The last row's slots 1 and 2 stay visible but empty, while slots 3 to 5, beyond the column
    // count, are hidden.
    EXPECT_TRUE(shown(last.slot(slot))) << slot;  // the row keeps its layout
    EXPECT_FALSE(shown(last.task_button(slot))) << slot;
    EXPECT_FALSE(shown(last.stop_button(slot))) << slot;
    EXPECT_FALSE(shown(last.slot(slot).require_child(u"ptr"))) << slot;
  }
  for (int slot : {3, 4, 5}) EXPECT_FALSE(shown(last.slot(slot))) << slot;
  TaskListElement& first = row(0);
  for (int slot = 0; slot < 3; ++slot) {
    EXPECT_TRUE(shown(first.task_button(slot)));
    EXPECT_TRUE(shown(first.stop_button(slot)));
    EXPECT_FALSE(first.waiting(slot));
    EXPECT_FALSE(shown(first.wait_mark(slot)));
    ASSERT_NE(first.icon(slot), nullptr);
    EXPECT_EQ(first.icon(slot)->hicon(), form_->table().at(slot)->icon);
  }
  // A wider screen, told by a change of resolution: six a row.
  stack_.set_screen_size({480, 640});
  DocumentEvent relayout;
  relayout.set(DocumentEvent::relayout);
  document_.broadcast(relayout);
  frames(2);
  EXPECT_EQ(form_->columns(), 6);
  EXPECT_EQ(form_->list()->count(), 2);
  EXPECT_TRUE(shown(row(1).task_button(0)));
  EXPECT_FALSE(shown(row(1).task_button(1)));
  EXPECT_TRUE(shown(row(1).slot(5)));
}

// The frame's client area, which a turn changes before any frame of the
// new size is drawn.
class TurningHost final : public FormStackHost, public FormStackListener {
 public:
  FormStackListener& form_stack_listener() override { return *this; }
  Size client_size() const override { return client; }
  Size client{240, 320};
};

// A turn re-lays the open list out for the new client, not for the size of
// the last frame drawn before it: six programs get four a row at 320 pixels.
TEST_F(TaskListTest, ATurnLaysTheRowsOutForTheNewClientBeforeTheNextFrame) {
  // Declared before the stack that points at it, so it is destroyed after it.
  TurningHost host;
  ElementFormStack turning(&host);
  auto source = std::make_unique<FakeTaskSource>();
  for (int i = 1; i <= 6; ++i)
    source->add(u"Class" + std::u16string(1, u'0' + i), u"P" + std::u16string(1, u'0' + i));
  FormTask form(properties_, turning, std::move(source), std::make_unique<FakeTaskIcons>());
  form.open({40, 60});
  const auto frames = [&](Size size, int n) {
    for (int i = 0; i < n; ++i) {
      turning.tick(0.02);
      RenderSurface surface(size);
      turning.render(surface);
    }
  };
  // 6 programs at 240 pixels: 3 a row, 2 rows.
  frames({240, 320}, 40);
  ASSERT_EQ(form.columns(), 3);
  ASSERT_EQ(form.list()->count(), 2);

  host.client = {320, 240};
  DocumentEvent relayout;
  relayout.set(DocumentEvent::relayout);
  document_.broadcast(relayout);
  // Four columns right after the broadcast, before any 320-pixel frame: the count comes from the
  // host's client size, not from the last surface drawn.
  EXPECT_EQ(form.columns(), 4);
  frames({320, 240}, 2);
  auto& first = dynamic_cast<TaskListElement&>(*form.list()->item_at_index(0));
  // Row 0 now holds P1 to P4, so slot 3 shows and slot 4 does not.
  EXPECT_TRUE(shown(first.slot(3)));
  EXPECT_TRUE(shown(first.task_button(3)));
  EXPECT_FALSE(shown(first.slot(4)));
}

TEST_F(TaskListTest, RefreshesKeepTheRowsInViewAndOpeningStartsAtTheTop) {
  programs(15);
  // 15 programs at 3 a row make 5 rows.
  open();
  ListElement& list = *form_->list();
  ASSERT_EQ(list.count(), 5);
  list.scroll_to(3);
  frames(2);
  // before() is -1 at the top, so before() + 1 is the first row in view; it must be past 0 after
  // scrolling.
  const int first = list.before() + 1;
  ASSERT_GT(first, 0);
  // A refresh with the same rows (a program asked to close, a notice).
  form_->refresh();
  frames(2);
  EXPECT_EQ(list.before() + 1, first);
  // Three programs end: a row fewer; the list stays down (filled to its
  // end), not back at the top.
  for (const char16_t* title : {u"P1", u"P2", u"P3"}) source_->end(source_->titled(title)->window);
  form_->refresh();
  frames(2);
  ASSERT_EQ(list.count(), 4);
  EXPECT_GT(list.before() + 1, 0);
  EXPECT_NE(list.item_at_index(3), nullptr);
  click(dynamic_cast<ButtonElement&>(form_->root().require_child(u"btnBack")));
  frames(40);
  // After back and the closing frames, opening again puts the list at the top (before() == -1).
  open();
  EXPECT_EQ(list.before(), -1);
}

// The light skin holds 2 a row at 240 pixels, so 5 programs need 3 rows and slot 2 is hidden.
TEST_F(TaskListTest, TheLightSkinHoldsTwoARowOnASmallScreen) {
  ASSERT_TRUE(load_bundled_skin("light"));
  programs(5);
  open();
  EXPECT_EQ(form_->columns(), 2);
  EXPECT_EQ(form_->list()->count(), 3);
  EXPECT_FALSE(shown(row(0).slot(2)));
}

TEST_F(TaskListTest, StopInALaterRowMarksThatSlotUntilTheWindowGoes) {
  programs(7);
  open();
  source_->titled(u"P5")->ignores_close = true;
  // P5 is task 4: row 4 / 3 = 1, slot 4 % 3 = 1.
  click(row(1).stop_button(1));  // P5
  const TaskWindowHandle p5 = source_->titled(u"P5")->window;
  EXPECT_EQ(source_->asked, (std::vector<TaskWindowHandle>{p5}));
  EXPECT_EQ(form_->closing(), (std::vector<TaskWindowHandle>{p5}));
  EXPECT_TRUE(row(1).waiting(1));
  EXPECT_TRUE(shown(row(1).wait_mark(1)));
  // While the program waits, its slot shows the wait mark instead of its icon.
  EXPECT_FALSE(shown(*row(1).icon(1)));
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s)
      if (r != 1 || s != 1) {
        EXPECT_FALSE(row(r).waiting(s)) << r << "," << s;
      }
  // The program ignores the request: the mark stays while its window does,
  // through refreshes too.
  frames(30);
  // refresh_tasks does not clear the mark while the window still exists.
  document_.broadcast([] {
    DocumentEvent e;
    e.set(DocumentEvent::refresh_tasks);
    return e;
  }());
  frames(2);
  EXPECT_TRUE(row(1).waiting(1));
  EXPECT_EQ(form_->closing().size(), 1u);
  // Its window goes at last: the next frame takes it off the list.
  source_->end(p5);
  frames(1);
  EXPECT_TRUE(form_->closing().empty());
  EXPECT_EQ(titles(), (std::vector<std::string>{"P1", "P2", "P3", "P4", "P6", "P7"}));
  EXPECT_FALSE(row(1).waiting(1));
}

TEST_F(TaskListTest, StopAgainAsksAgainAndDropsTheMarkOfAProgramThatEnded) {
  programs(2);
  open();
  source_->titled(u"P1")->ignores_close = true;
  const TaskWindowHandle p1 = source_->titled(u"P1")->window;
  click(row(0).stop_button(0));
  ASSERT_TRUE(row(0).waiting(0));
  // Stopping again must add exactly one event, a refresh_tasks.
  const size_t events = events_.events.size();
  // Still running: asked again, the mark stays, the list refreshes.
  click(row(0).stop_button(0));
  EXPECT_EQ(source_->asked, (std::vector<TaskWindowHandle>{p1, p1}));
  // The window is asked twice but kept once in closing.
  EXPECT_EQ(form_->closing(), (std::vector<TaskWindowHandle>{p1}));
  ASSERT_EQ(events_.events.size(), events + 1);
  EXPECT_TRUE(events_.events.back().has(DocumentEvent::refresh_tasks));
  frames(1);
  EXPECT_TRUE(row(0).waiting(0));
  // Its process ended while its window still shows: the mark goes.
  source_->ended.push_back(source_->titled(u"P1")->process);
  click(row(0).stop_button(0));
  EXPECT_TRUE(form_->closing().empty());
  frames(1);
  EXPECT_FALSE(row(0).waiting(0));
}

TEST_F(TaskListTest, AProgramWhoseProcessCannotBeOpenedGetsNoMark) {
  programs(2);
  open();
  source_->titled(u"P2")->locked = true;
  // P2's process cannot be opened: no request is made, no mark is set, and the icon stays.
  click(row(0).stop_button(1));
  EXPECT_TRUE(source_->asked.empty());
  EXPECT_TRUE(form_->closing().empty());
  EXPECT_FALSE(row(0).waiting(1));
  EXPECT_TRUE(shown(*row(0).icon(1)));
}

TEST_F(TaskListTest, CloseAllAsksEveryOtherProgramAndSparesThisOne) {
  // SkinnerClass_Lumivale is this launcher's own window and is never asked to close.
  pending_ = {{u"SkinnerClass_Lumivale", u"Lumivale"},
              {u"Notes", u"Notes"},
              {u"Word", u"Word"},
              {u"Calc", u"Calculator"},
              {u"Locked", u"Locked"}};
  make();
  source_->titled(u"Word")->ignores_close = true;
  source_->titled(u"Locked")->locked = true;
  const TaskWindowHandle own = source_->titled(u"Lumivale")->window;
  const TaskWindowHandle word = source_->titled(u"Word")->window;
  open();
  auto& close_all = dynamic_cast<ButtonElement&>(form_->root().require_child(u"btnCloseAll"));
  click(close_all);
  EXPECT_EQ(std::count(source_->asked.begin(), source_->asked.end(), own), 0);
  // Notes and Calculator honour the request, so after a few frames only Locked, Lumivale and Word
  // remain, sorted, with Word waiting in slot 2.
  EXPECT_EQ(source_->asked.size(), 3u);  // Calculator, Notes, Word; Locked cannot be opened
  EXPECT_TRUE(events_.events.back().has(DocumentEvent::refresh_tasks));
  // The list stays open and shows who is still going.
  EXPECT_TRUE(form_->is_open());
  frames(3);
  EXPECT_EQ(titles(), (std::vector<std::string>{"Locked", "Lumivale", "Word"}));
  EXPECT_EQ(form_->closing(), (std::vector<TaskWindowHandle>{word}));
  EXPECT_TRUE(row(0).waiting(2));
  EXPECT_FALSE(row(0).waiting(0));
  EXPECT_FALSE(row(0).waiting(1));
}

TEST_F(TaskListTest, ClosingWindowsLeaveOneAFrame) {
  programs(4);
  open();
  for (auto& w : source_->windows_now) w.ignores_close = true;
  click(row(0).stop_button(0));
  click(row(0).stop_button(1));
  click(row(0).stop_button(2));
  ASSERT_EQ(form_->closing().size(), 3u);
  // P1 and P3 end together, yet each update takes only one of them off.
  source_->end(source_->titled(u"P1")->window);
  source_->end(source_->titled(u"P3")->window);
  // Trace: closing [P1, P2, P3] becomes [P2, P3], then [P2]. P2 stays because its window still
  // exists.
  form_->update();
  EXPECT_EQ(form_->closing().size(), 2u);
  EXPECT_EQ(form_->closing().front(), source_->titled(u"P2")->window);
  form_->update();
  EXPECT_EQ(form_->closing(), (std::vector<TaskWindowHandle>{source_->titled(u"P2")->window}));
  form_->update();
  EXPECT_EQ(form_->closing().size(), 1u);
  EXPECT_EQ(titles(), (std::vector<std::string>{"P2", "P4"}));
}

TEST_F(TaskListTest, ATapSwitchesToTheProgramAndTheListCloses) {
  programs(4);
  open();
  // P4 is task 3, in row 1, slot 0.
  click(row(1).task_button(0));  // P4
  EXPECT_EQ(source_->fronted, (std::vector<TaskWindowHandle>{source_->titled(u"P4")->window}));
  // The list stops showing at once; it closes fully only after its closing frames.
  EXPECT_FALSE(form_->showing());
  frames(40);
  EXPECT_FALSE(form_->is_open());
  EXPECT_TRUE(source_->asked.empty());
}

TEST_F(TaskListTest, BackLockingAndReopeningReset) {
  programs(2);
  open();
  source_->windows_now[0].ignores_close = true;
  click(row(0).stop_button(0));
  ASSERT_EQ(form_->closing().size(), 1u);
  click(dynamic_cast<ButtonElement&>(form_->root().require_child(u"btnBack")));
  EXPECT_FALSE(form_->showing());
  frames(40);
  EXPECT_FALSE(form_->is_open());
  // Refreshes while closed change nothing; opening again starts with no marks.
  source_->add(u"Late", u"Late");
  DocumentEvent refresh;
  refresh.set(DocumentEvent::refresh_tasks);
  // While closed, the refresh does not relist, so Late is absent until the next open.
  document_.broadcast(refresh);
  EXPECT_EQ(titles(), (std::vector<std::string>{"P1", "P2"}));
  open();
  EXPECT_TRUE(form_->closing().empty());
  // Late sorts before P1, and reopening clears the earlier closing mark.
  EXPECT_EQ(titles(), (std::vector<std::string>{"Late", "P1", "P2"}));
  EXPECT_FALSE(row(0).waiting(1));
  // Locking the phone closes it.
  DocumentEvent locking;
  locking.set(DocumentEvent::locking);
  document_.broadcast(locking);
  EXPECT_FALSE(form_->showing());
  frames(40);
  EXPECT_FALSE(form_->is_open());
}

TEST_F(TaskListTest, ArrowKeysMoveTheMarkAndEnterSwitches) {
  programs(5);
  open();
  testing_support::InputDriver input(stack_);
  auto marked = [&] {
    std::vector<int> out;
    for (int r = 0; r < 2; ++r)
      for (int s = 0; s < 3; ++s)
        if (Element* mark = row(r).selection_mark(s); mark && mark->visible()) out.push_back(r * 3 + s);
    return out;
  };
  EXPECT_EQ(marked(), std::vector<int>{});
  // The cursor starts at -1; the first key puts it on task 0 rather than moving it.
  input.key(key_down);  // the first key puts the mark on the first program
  EXPECT_EQ(marked(), std::vector<int>{0});
  // Trace: down goes from 0 to 3 and right to 4; right then stays at 4, the last of 5. Up goes to
  // 1, left to 0, right to 1, and enter switches to P2.
  input.key(key_down);
  input.key(key_right);
  input.key(key_right);  // stops at the last program
  EXPECT_EQ(form_->cursor(), 4);
  EXPECT_EQ(marked(), std::vector<int>{4});
  input.key(key_up);
  input.key(key_left);
  EXPECT_EQ(marked(), std::vector<int>{0});
  input.key(key_right);
  input.key(key_enter);
  EXPECT_EQ(source_->fronted, (std::vector<TaskWindowHandle>{source_->titled(u"P2")->window}));
  EXPECT_FALSE(form_->showing());
  // Back closes the list as "btnBack" does.
  open();
  // Opening resets the cursor to -1.
  EXPECT_EQ(form_->cursor(), -1);
  input.key(key_esc);
  EXPECT_FALSE(form_->showing());
}

TEST_F(TaskListTest, ThePoundKeyStopsTheProgramUnderTheMarkButNeverThisOne) {
  pending_ = {{u"SkinnerClass_Lumivale", u"Lumivale"}, {u"Notes", u"Notes"}, {u"Word", u"Word"}};
  make();
  source_->titled(u"Word")->ignores_close = true;
  const TaskWindowHandle own = source_->titled(u"Lumivale")->window;
  const TaskWindowHandle word = source_->titled(u"Word")->window;
  open();
  testing_support::InputDriver input(stack_);
  // Sorted titles are Lumivale, Notes, Word, so the cursor is on this launcher's own window and
  // pound does nothing.
  input.key(key_down);  // Lumivale, the first by title
  input.key(key_pound);
  EXPECT_EQ(std::count(source_->asked.begin(), source_->asked.end(), own), 0);
  input.key(key_right);
  input.key(key_right);  // Word
  input.key(key_pound);
  EXPECT_EQ(source_->asked, (std::vector<TaskWindowHandle>{word}));
  EXPECT_EQ(form_->closing(), (std::vector<TaskWindowHandle>{word}));
  EXPECT_TRUE(row(0).waiting(2));
}

TEST_F(TaskListTest, TasksOutsideTheTableDoNothing) {
  programs(1);
  make();
  form_->refresh();
  auto& t = form_->table();
  // -1, 1 and 100 are all outside a one-task table. Each call refuses, and the source sees no
  // switch and no close.
  for (int i : {-1, 1, 100}) {
    EXPECT_FALSE(t.switch_to(i));
    EXPECT_FALSE(t.close(i));
    EXPECT_FALSE(t.is_running(i));
    EXPECT_EQ(t.at(i), nullptr);
  }
  EXPECT_TRUE(source_->fronted.empty());
  EXPECT_TRUE(source_->asked.empty());
}

}  // namespace
}  // namespace lv
