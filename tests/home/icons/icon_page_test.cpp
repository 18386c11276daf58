// The pages of icons, with layouts written as boards: one letter per icon,
// "." for an empty slot, "/" between rows and " | " between pages. The
// pages are 240x320 in a 3x2 grid (cells of 80x160) unless a test says
// otherwise; slot i's middle is at (80 * (i % 3) + 40, 160 * (i / 3) + 60).
#include "home/icons/icon_page.h"

#include <gtest/gtest.h>

#include "tests/home/icons/icon_fixture.h"
#include "tests/testing/input.h"
#include "ui/multinode_element.h"
#include "ui/text_element.h"

namespace {

using lv::IconPage;
using lv::Point;
using testing_support::InputDriver;

Point slot_middle(int slot) {
  return {80 * (slot % 3) + 40, 160 * (slot / 3) + 60};
}

class IconPageTest : public testing_support::IconTest {
 protected:
  void SetUp() override {
    IconTest::SetUp();
    ASSERT_TRUE(load_bundled_skin());
    page_ = std::make_unique<IconPage>();
    ASSERT_TRUE(page_->load_from_skin(properties_, u"IconPage"));
    page_->set_grid(3, 2, 6);
    lv::layout_root(*page_, 240, 320);
    input_ = std::make_unique<InputDriver>(*page_);
  }

  IconPage::Slot letter(char c) {
    lv::ItemRecord item;
    item.shortcut = std::u16string(1, static_cast<char16_t>(c)) + u"|||||";
    return lv::create_icon(u"url", properties_, item);
  }

  // Pages separated by "|"; "." inserts an empty slot.
  void fill(const std::string& board) {
    int p = 0, slot = 0;
    for (char c : board) {
      if (c == '|') {
        ++p, slot = 0;
        continue;
      }
      IconPage::Slot icon = c == '.' ? nullptr : letter(c);
      ASSERT_TRUE(page_->insert(p, slot++, icon)) << "cannot fill " << board;
    }
  }

  std::string board() const {
    std::string out;
    for (size_t p = 0; p < page_->pages().size(); ++p) {
      if (p > 0) out += " | ";
      const auto& slots = page_->pages()[p];
      for (size_t i = 0; i < slots.size(); ++i) {
        if (i > 0 && i % page_->columns() == 0) out += '/';
        out += slots[i] ? static_cast<char>(slots[i]->label().text()[0]) : '.';
      }
    }
    return out;
  }

  lv::PageIcon& icon_at(int p, int slot) const { return *page_->pages()[p][slot]; }

  // What pages.db would get, as "page:letter".
  std::string saved() const {
    testing_support::TextWriter writer;
    EXPECT_TRUE(page_->save(writer));
    std::string out;
    for (size_t i = 0; i + 2 < writer.fields.size(); i += 3)
      out += (out.empty() ? "" : " ") + writer.fields[i] + ":" + writer.fields[i + 2].substr(0, 1);
    return out;
  }

  // Long enough for the scroll and every icon to arrive.
  void settle() { input_->wait(3.0); }

  // Presses on `from`, holds until the icon is picked up, slides to `to`.
  void pick_up_and_slide(Point from, Point to) {
    input_->press(from);
    input_->wait(0.6);
    ASSERT_NE(page_->dragged_icon(), nullptr);
    input_->slide(to, 0.3);
  }

  std::unique_ptr<IconPage> page_;
  std::unique_ptr<InputDriver> input_;
};

// New icons travel to their slots from the corner; a page told to place its
// icons (a rebuilt page after a skin or language switch) shows them at
// their slots in the next frame.
TEST_F(IconPageTest, PlacedIconsAreAtTheirSlotsInTheNextFrameOthersTravel) {
  for (const bool placed : {false, true}) {
    page_ = std::make_unique<IconPage>();
    ASSERT_TRUE(page_->load_from_skin(properties_, u"IconPage"));
    page_->set_grid(3, 2, 6);
    lv::layout_root(*page_, 240, 320);
    input_ = std::make_unique<InputDriver>(*page_);
    fill("ABCDEF");
    if (placed) page_->place_at_slots();
    input_->wait(0.05);  // one frame
    const lv::PageIcon& last = icon_at(0, 5);
    EXPECT_EQ(last.offset_x == 160.0 && last.offset_y == 160.0, placed) << placed;
    settle();
    EXPECT_EQ(icon_at(0, 5).offset_x, 160.0);
    EXPECT_EQ(icon_at(0, 5).offset_y, 160.0);
  }
}

TEST_F(IconPageTest, InsertingIntoAFullPagePushesItsLastSlotToTheFirstPageWithRoom) {
  fill("ABCDEF");
  page_->insert(0, 0, letter('X'));
  EXPECT_EQ(board(), "XAB/CDE | F");
  page_->insert(0, 1, letter('Y'));
  EXPECT_EQ(board(), "XYA/BCD | FE");
  page_->insert(3, 0, letter('Z'));  // pages are added up to the one asked for
  EXPECT_EQ(board(), "XYA/BCD | FE |  | Z");
  EXPECT_EQ(page_->icon_count(1), 2);
  EXPECT_EQ(page_->page_count(), 4);
}

TEST_F(IconPageTest, ASmallerGridShowsAReflowAndTheFirstGridTheArrangementAgain) {
  fill("ABCDEF|G");
  const std::string arranged = board();
  // A page over the grid goes on over pages of its own, in order.
  page_->set_grid(2, 2, 4);
  EXPECT_EQ(board(), "AB/CD | EF | G");
  EXPECT_EQ(saved(), "0:A 0:B 0:C 0:D 0:E 0:F 1:G");  // the arrangement, not what is shown
  page_->set_grid(1, 1, 1);
  EXPECT_EQ(board(), "A | B | C | D | E | F | G");
  page_->set_grid(3, 2, 6);
  EXPECT_EQ(board(), arranged);
  // More pages than the ring holds: the icons fill page after page, and the
  // tenth keeps the rest past its grid.
  fill("||HIJKL");
  page_->set_grid(1, 1, 1);
  EXPECT_EQ(board(), "A | B | C | D | E | F | G | H | I | J/K/L");
  page_->set_grid(3, 2, 6);
  EXPECT_EQ(board(), "ABC/DEF | G | HIJ/KL");
}

TEST_F(IconPageTest, AddingOnASmallerGridJoinsTheArrangementWhereTheIconShows) {
  fill("ABCDE|F");
  page_->set_grid(2, 1, 2);
  EXPECT_EQ(board(), "AB | CD | E | F");
  page_->insert(1, 2, letter('X'));  // after D, on the page it shows on
  EXPECT_EQ(board(), "AB | CD | XE | F");
  page_->set_grid(3, 2, 6);
  EXPECT_EQ(board(), "ABC/DXE | F");
  // On its own grid the arranged page is full: its last icon goes on.
  page_->set_grid(2, 1, 2);
  page_->insert(0, 1, letter('Y'));
  page_->set_grid(3, 2, 6);
  EXPECT_EQ(board(), "AYB/CDX | FE");
}

TEST_F(IconPageTest, OnlyMovesInEditingChangeTheArrangement) {
  fill("ABCDE|F");
  page_->set_grid(3, 1, 3);
  page_->go_to_page(1);
  settle();
  // Editing without a move, and deleting, keep the arrangement's pages.
  input_->long_press({200, 100}, 0.6);  // beside the icons
  settle();
  EXPECT_EQ(board(), "ABC | DE | F | ");
  const lv::Rect badge = icon_at(1, 0).delete_badge().rect();
  input_->tap({badge.x + badge.width / 2, badge.y + badge.height / 2});
  EXPECT_EQ(board(), "ABC | E | F | ");
  page_->stop_drag_mode();
  EXPECT_EQ(board(), "ABC | E | F");
  page_->set_grid(3, 2, 6);
  EXPECT_EQ(board(), "ABC/E | F");
  // A move on the smaller grid: what the user sees there is the arrangement.
  page_->set_grid(3, 1, 3);
  page_->go_to_page(0);
  settle();
  pick_up_and_slide({40, 100}, {200, 100});
  input_->release();
  page_->stop_drag_mode();
  EXPECT_EQ(board(), "BCA | E | F");
  page_->set_grid(3, 2, 6);
  EXPECT_EQ(board(), "BCA | E | F");
}

TEST_F(IconPageTest, ADeletedIconComesBackWhereItWas) {
  fill("ABCDE|G");
  std::vector<std::u16string> told;
  page_->set_removed_listener([&](const lv::PageIcon& icon) { told.push_back(icon.label().text()); });
  const auto delete_at = [&](int slot) {
    const lv::Rect badge = icon_at(0, slot).delete_badge().rect();
    const Point cell{80 * (slot % 3), 160 * (slot / 3)};
    input_->tap({cell.x + badge.x + badge.width / 2, cell.y + badge.y + badge.height / 2});
  };
  input_->long_press(slot_middle(5), 0.6);
  settle();
  delete_at(1);
  EXPECT_EQ(board(), "ACD/E | G | ");
  ASSERT_NE(page_->removed_icon(), nullptr);
  EXPECT_TRUE(page_->undo_remove());  // while editing
  EXPECT_EQ(board(), "ABC/DE | G | ");
  EXPECT_EQ(page_->removed_icon(), nullptr);
  EXPECT_FALSE(page_->undo_remove());
  // After editing ended; a second delete replaces the first.
  delete_at(4);
  delete_at(0);
  page_->stop_drag_mode();
  EXPECT_EQ(board(), "BCD | G");
  EXPECT_EQ(saved(), "0:B 0:C 0:D 1:G");
  EXPECT_TRUE(page_->undo_remove());
  EXPECT_EQ(board(), "ABC/D | G");
  EXPECT_EQ(saved(), "0:A 0:B 0:C 0:D 1:G");
  EXPECT_EQ(told, (std::vector<std::u16string>{u"B", u"E", u"A"}));
  // Forgotten (the bar went): nothing to put back.
  input_->long_press(slot_middle(5), 0.6);
  settle();
  delete_at(0);
  page_->forget_removed();
  EXPECT_FALSE(page_->undo_remove());
  page_->stop_drag_mode();
  EXPECT_EQ(board(), "BCD | G");
}

TEST_F(IconPageTest, NothingGoesBehindTheLastSlotOfTheTenthPage) {
  page_->set_grid(3, 2, 5);
  std::string ten;
  for (int p = 0; p < 10; ++p) ten += std::string(p ? "|" : "") + "ABCDE";
  fill(ten);
  const std::string full = board();
  IconPage::Slot x = letter('X');
  EXPECT_FALSE(page_->insert(9, 5, x));
  ASSERT_NE(x, nullptr);  // refused, and still the caller's
  // With every page full, the icon an insertion would push out has nowhere to go.
  EXPECT_FALSE(page_->insert(3, 0, x));
  EXPECT_NE(x, nullptr);
  EXPECT_EQ(board(), full);
  EXPECT_FALSE(page_->insert(10, 0, x));
  EXPECT_EQ(page_->page_count(), 10);
}

TEST_F(IconPageTest, TheRingWrapsBothWays) {
  fill("A|B|C|DEF");
  page_->go_to_page(3);
  settle();
  // Right on the last page: the first page comes in from the right.
  page_->go_to_page(4);
  EXPECT_EQ(page_->position(), -1.0);
  EXPECT_EQ(page_->current_page(), 3);
  input_->tick(5);
  lv::RenderSurface screen(lv::Size{240, 320});
  lv::draw_element(*page_, screen, {0, 0});
  EXPECT_GT(icon_at(0, 0).screen_origin().x, 0);
  EXPECT_LT(icon_at(0, 0).screen_origin().x, 240);
  // The last page leaves on the left: its third icon is still in view.
  EXPECT_GT(icon_at(3, 2).screen_origin().x, 0);
  EXPECT_LT(icon_at(3, 2).screen_origin().x, icon_at(0, 0).screen_origin().x);
  settle();
  EXPECT_EQ(page_->current_page(), 0);
  // Left on page 0 shows the last page.
  page_->go_to_page(-1);
  settle();
  EXPECT_EQ(page_->current_page(), 3);
}

TEST_F(IconPageTest, AQuarterPageFlickMovesOnePageAndASlowDragSnapsBack) {
  fill("A|B|C");
  page_->go_to_page(1);
  settle();
  input_->drag({200, 100}, {140, 100}, 0.1);
  settle();
  EXPECT_EQ(page_->current_page(), 2);
  page_->go_to_page(1);
  settle();
  input_->press({200, 100});
  input_->slide({140, 100}, 1.0);
  EXPECT_NEAR(page_->position(), 1.25, 0.05);  // the pages follow the finger
  input_->release();
  settle();
  EXPECT_EQ(page_->current_page(), 1);
  EXPECT_TRUE(events_.events.empty());
}

TEST_F(IconPageTest, ALongPressEntersEditingWithBadgesAndAFreshPage) {
  fill("ABC");
  input_->long_press(slot_middle(4), 0.6);  // on an empty slot
  EXPECT_TRUE(page_->drag_mode());
  EXPECT_EQ(page_->dragged_icon(), nullptr);
  EXPECT_EQ(board(), "ABC | ");
  EXPECT_TRUE(icon_at(0, 1).delete_badge().visible());
  page_->stop_drag_mode();
  EXPECT_FALSE(page_->drag_mode());
  EXPECT_FALSE(icon_at(0, 1).delete_badge().visible());
  EXPECT_EQ(board(), "ABC");
}

TEST_F(IconPageTest, ADraggedIconTakesTheSlotUnderTheFingerAndTheOthersMakeRoom) {
  fill("ABCDEF");
  pick_up_and_slide(slot_middle(0), slot_middle(4));
  EXPECT_EQ(board(), "BCD/E.F | ");
  input_->release();
  EXPECT_EQ(board(), "BCD/EAF | ");
  EXPECT_EQ(page_->dragged_icon(), nullptr);
  // Into a full page: its last icon moves to the first page with room.
  pick_up_and_slide(slot_middle(2), slot_middle(0));
  input_->release();
  EXPECT_EQ(board(), "DBC/EAF | ");
}

TEST_F(IconPageTest, TheEdgeFlipsOnePagePerArrival) {
  fill("ABC|DEF|GHI");
  pick_up_and_slide(slot_middle(0), {235, 60});
  EXPECT_EQ(page_->target(), 1.0);
  input_->slide({230, 90}, 0.2);  // staying in the band
  EXPECT_EQ(page_->target(), 1.0);
  input_->slide({120, 90}, 0.2);
  input_->slide({236, 90}, 0.2);
  EXPECT_EQ(page_->target(), 2.0);
  input_->slide({120, 90}, 0.2);
  input_->slide({4, 90}, 0.2);  // and the left edge goes back
  EXPECT_EQ(page_->target(), 1.0);
  input_->release();
  settle();
  EXPECT_EQ(page_->current_page(), 1);
  EXPECT_EQ(board(), "BC | ADE/F | GHI | ");
}

TEST_F(IconPageTest, DeletingWithTheBadgeThenEndingEditingSavesWithoutTheIcon) {
  fill("ABC");
  input_->long_press(slot_middle(4), 0.6);
  settle();
  const lv::Rect badge = icon_at(0, 1).delete_badge().rect();
  input_->tap({80 + badge.x + badge.width / 2, badge.y + badge.height / 2});
  EXPECT_EQ(board(), "AC | ");
  // A tap beside the badge deletes nothing.
  input_->tap(slot_middle(1));
  EXPECT_EQ(board(), "AC | ");
  page_->stop_drag_mode();
  testing_support::TextWriter writer;
  ASSERT_TRUE(page_->save(writer));
  EXPECT_EQ(writer.fields, (std::vector<std::string>{"0", "url", "A|||||", "0", "url", "C|||||"}));
}

TEST_F(IconPageTest, EndingEditingRemovesEmptyPagesAndKeepsThePageInView) {
  page_->insert(0, 0, letter('A'));
  page_->insert(2, 0, letter('B'));
  page_->go_to_page(2);
  settle();
  input_->long_press(slot_middle(4), 0.6);
  EXPECT_EQ(board(), "A |  | B | ");
  page_->stop_drag_mode();
  EXPECT_EQ(board(), "A | B");
  settle();
  EXPECT_EQ(page_->current_page(), 1);
  EXPECT_EQ(page_->position(), 1.0);
}

TEST_F(IconPageTest, AnIconDroppedBehindTheTenthPagesLastSlotGoesBackWhereItCameFrom) {
  page_->set_grid(3, 2, 5);
  std::string ten;
  for (int p = 0; p < 10; ++p) ten += std::string(p ? "|" : "") + std::string(5, static_cast<char>('A' + p));
  ten[8 * 6] = 'x';  // page 8, slot 0
  fill(ten);
  const std::string before = board();
  page_->go_to_page(8);
  settle();
  pick_up_and_slide(slot_middle(0), {230, 250});  // the edge flips to page 9; slot 5 is behind its last
  EXPECT_EQ(page_->target_page(), 9);
  input_->release();
  EXPECT_EQ(board(), before);
  EXPECT_EQ(icon_at(8, 0).label().text(), u"x");
}

TEST_F(IconPageTest, AnIdlePageStaysCleanAndEditingKeepsItDirty) {
  fill("ABC|DEF");  // with icons out of sight too
  settle();
  lv::RenderSurface screen(lv::Size{240, 320});
  lv::draw_element(*page_, screen, {0, 0});
  input_->tick();
  EXPECT_FALSE(page_->dirty());
  input_->long_press(slot_middle(4), 0.6);
  lv::draw_element(*page_, screen, {0, 0});
  input_->tick();
  EXPECT_TRUE(page_->dirty());
}

// Counts the frames that tick it and the document's ticks it hears.
class CountingIcon final : public lv::PageIcon {
 public:
  explicit CountingIcon(lv::Properties& properties) : PageIcon(u"url", u"", true) {
    build(properties, u"UrlIcon");
    set_label(u"#");
  }
  void tick(double seconds) override {
    PageIcon::tick(seconds);
    ++frames;
  }
  void on_icon_event(const lv::DocumentEvent& event) override {
    if (event.has(lv::DocumentEvent::tick)) ++refreshes;
    if (event.has(lv::DocumentEvent::contact_changed)) ++other_events;
  }
  int frames = 0, refreshes = 0, other_events = 0;
};

// Pages out of sight are neither ticked nor drawn, and their icons skip the
// document's ticks; an icon coming into view catches up on its state once,
// before it is first drawn, and is ticked from then on.
TEST_F(IconPageTest, OnlyThePagesInSightAreTickedAndTheOthersCatchUpWhenTheyShow) {
  fill("ABC|DEF|GHI");
  auto owned = std::make_unique<CountingIcon>(properties_);
  CountingIcon& far = *owned;
  IconPage::Slot slot = std::move(owned);
  ASSERT_TRUE(page_->insert(2, 3, slot));
  settle();
  EXPECT_EQ(far.frames, 0);
  EXPECT_FALSE(far.in_view());

  lv::DocumentEvent tick;
  tick.set(lv::DocumentEvent::tick);
  document_.broadcast(tick);
  document_.broadcast(tick);
  EXPECT_EQ(far.refreshes, 0);
  // Other news reaches it all the same.
  lv::DocumentEvent both = tick;
  both.set(lv::DocumentEvent::contact_changed);
  document_.broadcast(both);
  EXPECT_EQ(far.other_events, 1);
  EXPECT_EQ(far.refreshes, 0);

  // Left from page 0 is page 2, through the ring.
  page_->go_to_page(-1);
  input_->tick();
  EXPECT_TRUE(far.in_view());
  EXPECT_EQ(far.refreshes, 1);  // the ticks it missed, once
  EXPECT_EQ(far.frames, 1);
  settle();
  EXPECT_EQ(page_->current_page(), 2);
  const int frames = far.frames;
  EXPECT_GT(frames, 10);
  document_.broadcast(tick);
  EXPECT_EQ(far.refreshes, 2);
  // Page 1 lies out of sight, page 0's icons too once the turn is over.
  EXPECT_FALSE(icon_at(1, 0).in_view());
  EXPECT_FALSE(icon_at(0, 0).in_view());
  EXPECT_TRUE(icon_at(2, 0).in_view());
}

// Editing moves icons between pages: every page is ticked then.
TEST_F(IconPageTest, EditingTicksEveryPage) {
  fill("ABC|DEF|GHI");
  settle();
  EXPECT_FALSE(icon_at(2, 0).in_view());
  input_->long_press(slot_middle(4), 0.6);
  input_->tick();
  ASSERT_TRUE(page_->drag_mode());
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(icon_at(p, 0).in_view()) << p;
}

TEST_F(IconPageTest, PageDotsFollowThePages) {
  fill("A|B|C");
  page_->go_to_page(2);
  settle();
  EXPECT_TRUE(page_->require_child(u"dot2").visible());
  EXPECT_FALSE(page_->require_child(u"dot3").visible());
  auto* current =
      dynamic_cast<lv::MultiNodeElement*>(&page_->require_child(u"dot2").require_child(u"MultiIcon"));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->current_state(), 1u);
}

}  // namespace
