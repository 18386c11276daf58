// The list driven by scripted pointer, key and time sequences: which items
// exist, taps against drags, flings, the springy edges, the gliding keyboard
// cursor and items vanishing from the provider's data.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/keys.h"
#include "tests/testing/input.h"
#include "ui/list_element.h"

namespace {

using namespace lv;

constexpr int kRow = 20;

// Rows of kRow pixels with the three item visuals.
class Row : public ListItem {
 public:
  Row() {
    set_design_size({0, kRow});
    for (const char16_t* id : {u"#vlist_normal", u"#vlist_pressed", u"#vlist_selected"}) {
      auto part = std::make_unique<Element>();
      part->set_id(id);
      add_child(std::move(part));
    }
  }
  bool shows(std::u16string_view id) const { return find_child(id)->visible(); }
};

// Items for the entries of a data set; an entry that has gone away makes the
// provider answer null, once, and drop it, as a shrinking data set does.
class Rows : public ListProvider {
 public:
  Rows() {
    for (int i = 0; i < 1000; ++i) data.push_back(i);
  }
  void item_activated(ListElement&, int index) override { activated.push_back(index); }
  std::unique_ptr<ListItem> create_item(ListElement&, int index) override {
    if (index < 0 || index >= static_cast<int>(data.size())) return nullptr;
    if (gone.count(data[static_cast<size_t>(index)])) {
      data.erase(data.begin() + index);
      return nullptr;
    }
    return std::make_unique<Row>();
  }
  std::vector<int> data;
  std::set<int> gone;
  std::vector<int> activated;
};

// A 100-pixel wide list of 100 rows under a root, without scroll borders.
class ListTest : public ::testing::Test {
 protected:
  void make(int height, int count = 100) {
    auto owned = std::make_unique<ListElement>();
    list_ = static_cast<ListElement*>(root_.add_child(std::move(owned)));
    list_->set_provider(&rows_);
    list_->reset(count);
    layout_root(root_, 100, height);
    list_->tick(0.01);
  }
  std::vector<int> live_indices() const {
    std::vector<int> out;
    for (size_t i = 0; i < list_->live_count(); ++i) out.push_back(list_->live_item(i).index());
    return out;
  }
  // The finger goes down at y0 and moves to each y in turn, one frame
  // apart; the release follows at the last position.
  void drag(int y0, const std::vector<int>& ys) {
    input_.press({50, y0});
    for (int y : ys) input_.slide({50, y}, input_.frame_time());
    input_.release();
  }
  int top_of(int index) const {
    double top = list_->y() + list_->scroll();
    for (size_t i = 0; i < list_->live_count(); ++i) {
      if (list_->live_item(i).index() == index) return static_cast<int>(std::lround(top));
      top += static_cast<int>(list_->live_height(i));
    }
    return -1;
  }

  Element root_;
  ListElement* list_ = nullptr;
  Rows rows_;
  testing_support::InputDriver input_{root_, 0.02};
};

TEST_F(ListTest, ExactlyTheItemsThatIntersectTheListExist) {
  make(100);
  struct Case {
    double scroll;  // from the top
    std::vector<int> live;
  };
  const Case cases[] = {
      {0, {0, 1, 2, 3, 4}},          {-20, {1, 2, 3, 4, 5}},
      {-10, {0, 1, 2, 3, 4, 5}},     {-1010, {50, 51, 52, 53, 54, 55}},
      {-1905, {95, 96, 97, 98, 99}},  // pulled 5 pixels beyond the end
  };
  for (const Case& c : cases) {
    list_->reset(100);
    list_->set_scroll(c.scroll);
    list_->tick(0.0);
    EXPECT_EQ(live_indices(), c.live) << "scroll " << c.scroll;
    EXPECT_EQ(list_->before(), c.live.front() - 1);
    EXPECT_EQ(list_->next(), c.live.back() + 1);
  }
}

TEST_F(ListTest, ATapActivatesTheItemADragDoesNot) {
  make(100);
  struct Case {
    const char* what;
    std::vector<int> moves;  // finger positions after the press at y 30
    std::vector<int> activated;
    int moved;  // the content
  };
  const Case cases[] = {
      {"tap", {}, {1}, 0},
      {"tap with a tremble", {33, 26, 35}, {1}, 0},  // inside the 10-pixel square
      {"drag of 30 pixels", {10, 0}, {}, -30},
  };
  input_.set_frame_time(0.05);
  for (const Case& c : cases) {
    rows_.activated.clear();
    list_->reset(100);
    list_->tick(0.01);
    drag(30, c.moves);
    EXPECT_EQ(rows_.activated, c.activated) << c.what;
    EXPECT_EQ(top_of(3), 60 + c.moved) << c.what;
    EXPECT_EQ(list_->pressed_item(), nullptr) << c.what;
  }
}

TEST_F(ListTest, PressedVisualShowsUntilTheDragStarts) {
  make(100);
  input_.press({50, 30});
  input_.slide({50, 35}, 0.02);
  auto& item = static_cast<Row&>(*list_->item_at_index(1));
  EXPECT_TRUE(item.shows(u"#vlist_pressed"));
  EXPECT_FALSE(item.shows(u"#vlist_normal"));
  input_.slide({50, 5}, 0.02);
  EXPECT_FALSE(item.shows(u"#vlist_pressed"));
  EXPECT_TRUE(item.shows(u"#vlist_normal"));
  input_.release();
  EXPECT_TRUE(rows_.activated.empty());
  // The selected index has its own visual.
  list_->set_selected(2);
  EXPECT_TRUE(static_cast<Row&>(*list_->item_at_index(2)).shows(u"#vlist_selected"));
}

TEST_F(ListTest, AFlingStartsAtTheFingersSpeedClampedTo2000) {
  struct Case {
    int step;  // pixels per 20 ms frame, negative upwards
    double velocity;
  };
  const Case cases[] = {
      {-100, -2000},  // 5000 pixels per second up
      {-10, -500},
      {100, 2000},
      {10, 500},
  };
  for (const Case& c : cases) {
    root_.clear_children();
    make(300);
    list_->set_scroll(-800);
    input_.drag({50, 150}, {50, 150 + 4 * c.step}, 0.08);  // four frames
    EXPECT_DOUBLE_EQ(list_->velocity(), c.velocity) << c.step;
    // The content follows the finger, then friction slows it.
    const int watched = list_->live_item(list_->live_count() / 2).index();
    const int top = top_of(watched);
    const double speed = std::abs(list_->velocity());
    list_->tick(0.02);
    EXPECT_LT(std::abs(list_->velocity()), speed);
    EXPECT_EQ(top_of(watched) > top, c.velocity > 0);
  }
}

TEST_F(ListTest, AFlingIntoAnEdgeOvershootsThenComesToRestOnIt) {
  make(320);  // a phone's screen: the overshoot stays in view
  struct Case {
    double scroll;  // 100 pixels before the edge
    double velocity;
    int index;  // the item that ends at the edge
    int top;
  };
  for (const Case& c : {Case{-1580, -2000, 99, 300}, Case{-100, 2000, 0, 0}}) {
    list_->reset(100);
    list_->set_scroll(c.scroll);
    list_->tick(0.0);
    list_->set_velocity(c.velocity);
    int furthest = 0;
    for (int i = 0; i < 300; ++i) {
      list_->tick(0.016);
      if (!list_->item_at_index(c.index)) continue;
      furthest = std::max(furthest, c.velocity < 0 ? c.top - top_of(c.index) : top_of(c.index) - c.top);
    }
    EXPECT_GT(furthest, 20) << "the spring lets it overshoot";
    EXPECT_LT(furthest, 300) << "but not out of sight";
    EXPECT_EQ(list_->velocity(), 0.0);
    EXPECT_EQ(top_of(c.index), c.top);
  }
}

TEST_F(ListTest, ContentFlungOutOfAShortListComesBack) {
  // 2000 pixels per second carry the content beyond a 100-pixel list's
  // edge entirely; the window fills again from that edge.
  make(100);
  for (double velocity : {-2000.0, 2000.0}) {
    list_->reset(100);
    list_->set_scroll(velocity < 0 ? -1880 : -20);
    list_->tick(0.0);
    list_->set_velocity(velocity);
    bool emptied = false;
    for (int i = 0; i < 300; ++i) {
      list_->tick(0.016);
      emptied = emptied || list_->live_count() < 2;
    }
    EXPECT_TRUE(emptied) << velocity;
    EXPECT_EQ(list_->live_count(), 5u) << velocity;
    EXPECT_EQ(top_of(velocity < 0 ? 99 : 0), velocity < 0 ? 80 : 0) << velocity;
  }
}

TEST_F(ListTest, APressOnAMovingListStopsItWithoutPickingAnItem) {
  make(100);
  list_->set_scroll(-500);
  list_->set_velocity(-1000);
  input_.press({50, 50});
  EXPECT_EQ(list_->pressed_item(), nullptr);
  input_.tick(30);
  EXPECT_EQ(list_->velocity(), 0.0);
  input_.release();
  EXPECT_TRUE(rows_.activated.empty());
}

TEST_F(ListTest, PullingBeyondAnEdgeIsDampedAndSpringsBack) {
  make(100);
  struct Case {
    const char* what;
    bool at_top;       // which edge
    double overshoot;  // how far the content is beyond it
    int step;          // the finger's movement
    int moved;         // the content's movement
  };
  const Case cases[] = {
      {"at the top, pulled down", true, 0, 20, 20},      {"a quarter beyond the top", true, 25, 20, 10},
      {"half beyond the top", true, 50, 20, 0},          {"beyond the top, pushed back", true, 25, -20, -20},
      {"a quarter beyond the end", false, 25, -20, -10}, {"at the end, pulled up", false, 0, -20, -20},
  };
  for (const Case& c : cases) {
    const int reference = c.at_top ? 0 : 99;  // the item whose place is watched
    list_->reset(100);
    list_->set_scroll(c.at_top ? c.overshoot : -1900 - c.overshoot);
    list_->tick(0.0);
    const int start = top_of(reference);
    input_.press({50, 50});
    input_.slide({50, 50 + c.step}, 0.02);
    EXPECT_EQ(top_of(reference) - start, c.moved) << c.what;
    input_.release();
    EXPECT_EQ(list_->velocity(), 0.0) << c.what << ": the spring takes over";
    for (int i = 0; i < 50; ++i) list_->tick(0.02);
    EXPECT_EQ(top_of(reference), c.at_top ? 0 : 100 - kRow) << c.what;
  }
  // Let go a quarter beyond the top, the content comes back at 400 pixels
  // per second.
  list_->reset(100);
  list_->set_scroll(25);
  list_->tick(0.05);
  EXPECT_DOUBLE_EQ(list_->scroll(), 5);
}

TEST_F(ListTest, TheFirstCursorKeyPutsTheHighlightOnAVisibleItemAndGlidesToTheNextStop) {
  make(100);
  struct Case {
    int code;
    int start;
    int rest;
  };
  for (const Case& c : {Case{key_down, 0, 1}, Case{key_up, 4, 3}}) {
    list_->reset(100);
    list_->tick(0.01);
    EXPECT_TRUE(input_.key_down(c.code));
    EXPECT_EQ(list_->cursor(), c.start);
    EXPECT_TRUE(input_.key_up(c.code));
    double last = c.start;
    for (int i = 0; i < 40; ++i) {
      list_->tick(0.01);
      // Never beyond the stop, never backwards.
      EXPECT_TRUE(c.code == key_down ? list_->cursor() >= last && list_->cursor() <= c.rest
                                     : list_->cursor() <= last && list_->cursor() >= c.rest);
      last = list_->cursor();
    }
    EXPECT_EQ(list_->cursor(), c.rest);
    EXPECT_EQ(list_->cursor_speed(), 0.0);
  }
}

TEST_F(ListTest, TwoQuickDownPressesGlideAt400ThenTheReleaseBrakesOntoTheNextStop) {
  make(100);
  input_.key_down(key_down);
  input_.key_down(key_down);
  EXPECT_EQ(list_->cursor_speed(), 400);
  list_->tick(0.025);  // 10 pixels: half a row, no braking
  EXPECT_DOUBLE_EQ(list_->cursor(), 0.5);
  EXPECT_EQ(list_->cursor_speed(), 400);
  input_.key_up(key_down);
  EXPECT_EQ(list_->cursor_speed(), 200);
  double speed = 200;
  for (int i = 0; i < 30 && list_->cursor_speed() != 0; ++i) {
    list_->tick(0.01);
    if (list_->cursor_speed() != 0) {
      EXPECT_GE(list_->cursor_speed(), 50);
    }
    EXPECT_LE(list_->cursor_speed(), speed);
    speed = list_->cursor_speed();
    EXPECT_LE(list_->cursor(), 1.0);
  }
  EXPECT_EQ(list_->cursor(), 1.0);
  EXPECT_EQ(list_->cursor_speed(), 0.0);
  // Enter activates the item under the cursor.
  EXPECT_TRUE(input_.key(key_enter));
  EXPECT_EQ(rows_.activated, std::vector<int>{1});
}

// Held down keys push the cursor past the middle of the last row before it
// brakes back; Enter there means the last row, not one beyond the list.
TEST_F(ListTest, EnterWhileTheCursorOvershootsTheLastRowActivatesIt) {
  make(200, 5);
  for (int i = 0; i < 8; ++i) input_.key_down(key_down);
  for (int i = 0; i < 400 && list_->cursor() <= 4.5; ++i) {
    list_->tick(0.005);
    if (i % 3 == 0) input_.key_down(key_down);
  }
  ASSERT_GT(list_->cursor(), 4.5);
  EXPECT_TRUE(input_.key(key_enter));
  EXPECT_EQ(rows_.activated, std::vector<int>{4});
}

TEST_F(ListTest, TheContentScrollsAlongWithTheCursor) {
  make(100);
  input_.key_down(key_down);
  for (int i = 0; i < 6; ++i) input_.key_down(key_down);  // 1400 pixels per second
  for (int i = 0; i < 20; ++i) list_->tick(0.01);         // 280 pixels: row 14
  double top = 0, height = 0;
  ASSERT_TRUE(list_->highlight_rect(list_->cursor(), top, height));
  EXPECT_NEAR(top + height / 2, 50, 1.0) << "the highlight stays in the middle";
  EXPECT_NEAR(list_->cursor(), 14, 0.01);
  EXPECT_EQ(top_of(14), 40);
}

TEST_F(ListTest, AVanishingItemShrinksAwayAndTheOthersCloseUp) {
  make(100);
  list_->remove_index(2);
  EXPECT_EQ(list_->count(), 99);
  EXPECT_EQ(live_indices(), (std::vector<int>{0, 1, -1, 2, 3}));
  list_->tick(0.05);  // 10 of its 20 pixels gone
  EXPECT_EQ(top_of(2), 60 - 10);
  list_->tick(0.06);
  EXPECT_EQ(live_indices(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(top_of(2), 40);
  EXPECT_EQ(list_->content_height(), 100);

  // Above the selected item the list moves so that the selected one stays.
  list_->set_scroll(-400);
  list_->set_selected(23);
  const int selected_top = top_of(23);
  list_->remove_index(21);
  EXPECT_EQ(list_->selected(), 22);
  for (int i = 0; i < 12; ++i) list_->tick(0.01);
  EXPECT_EQ(top_of(22), selected_top);

  // At the start of the list the first rows are not pulled down past the
  // top: a list scrolled by 5 pixels gives back only those 5.
  list_->reset(100);
  list_->tick(0.01);
  list_->set_scroll(-5);
  list_->set_selected(3);
  list_->remove_index(0);
  for (int i = 0; i < 12; ++i) list_->tick(0.01);
  EXPECT_EQ(list_->scroll(), 0.0);
  EXPECT_EQ(top_of(0), 0);
}

TEST_F(ListTest, AProviderWithoutTheItemShortensTheListWhenItWouldBeShown) {
  make(100);
  rows_.gone = {5, 6};
  EXPECT_EQ(list_->count(), 100);
  list_->set_scroll(-10);
  EXPECT_EQ(list_->count(), 98);
  EXPECT_EQ(live_indices(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(list_->next(), 6);
}

TEST_F(ListTest, ResizingKeepsTheEndAtTheBottom) {
  make(100);
  list_->set_scroll(-1900);
  list_->tick(0.0);
  ASSERT_EQ(top_of(99), 80);
  struct Case {
    int height;
    size_t live;
  };
  // Shorter (an input panel opens), taller again, taller than ever.
  for (const Case& c : {Case{60, 3}, Case{100, 5}, Case{140, 7}}) {
    layout_root(root_, 100, c.height);
    list_->tick(0.0);
    EXPECT_EQ(top_of(99), c.height - kRow) << c.height;
    EXPECT_EQ(list_->live_count(), c.live) << c.height;
  }
}

TEST_F(ListTest, ResetScrollToAndAListWithoutHeight) {
  make(100);
  list_->scroll_to(50);
  list_->tick(0.01);
  EXPECT_EQ(live_indices(), (std::vector<int>{50, 51, 52, 53, 54}));
  list_->scroll_to(1000);  // clamped: the end, then the items above come in
  list_->tick(0.01);
  EXPECT_EQ(list_->next(), 100);
  for (int i = 0; i < 100; ++i) list_->tick(0.02);
  EXPECT_EQ(live_indices().back(), 99);
  EXPECT_EQ(list_->live_count(), 5u);

  root_.clear_children();
  make(0);
  EXPECT_EQ(list_->live_count(), 0u);
  EXPECT_FALSE(list_->pointer_event({.x = 50, .y = 0, .time = 1000, .down = true}));
}

}  // namespace
