// Lists built from skins: the default skin's list with its rows, highlight
// and borders as a picture, and a list that grows with its content.
#include <gtest/gtest.h>

#include "base/keys.h"
#include "tests/testing/golden.h"
#include "tests/testing/input.h"
#include "tests/testing/skin_fixture.h"
#include "ui/list_element.h"
#include "ui/skin_rows.h"

namespace {

using namespace lv;

std::optional<std::u16string> row_text(int index) {
  const std::string digits = std::to_string(index + 1);
  return u"Row " + std::u16string(digits.begin(), digits.end());
}

class ListSkinTest : public testing_support::SkinTest {};

TEST_F(ListSkinTest, TheDefaultSkinsListShowsRowsTheSelectedRowAndTheHighlight) {
  ASSERT_TRUE(load_bundled_skin());
  Element root;
  ASSERT_TRUE(root.load_from_skin(properties_, u"List"));
  auto* list = root.find_child_as<ListElement>(u"vlist");
  ASSERT_NE(list, nullptr);
  SkinRowProvider rows(properties_, u"ListRow", row_text);
  list->set_provider(&rows);
  list->reset(100);
  layout_root(root, 240, 160);
  list->tick(0.01);
  ASSERT_GT(list->live_count(), 0u);
  const int row = list->live_item(0).height();
  EXPECT_EQ(row, 30);
  EXPECT_EQ(list->scroll(), 4);  // the border above the first row
  // The sixth row (154-184) still has two pixels above the bottom border
  // (156): Up starts there and glides to the fifth.
  list->set_selected(1);
  testing_support::InputDriver input(root, 0.01);
  input.key(key_up);
  EXPECT_EQ(list->cursor(), 5);
  for (int i = 0; i < 100 && list->cursor_speed() != 0; ++i) input.tick();
  EXPECT_EQ(list->cursor(), 4);

  RenderSurface screen(Size{240, 160});
  fill(screen, {0, 0, 240, 160}, 30, 60, 90);
  draw_element(root, screen, {0, 0});
  testing_support::expect_matches_golden(
      screen, std::filesystem::path(LUMIVALE_SOURCE_DIR) / "tests/ui/golden/List-96.png");
}

constexpr const char* kGrowSkin = R"(<skin>
  <node name="Growing">
    <node>
      <string name="type" value="vlist"/>
      <string name="id" value="vlist"/>
      <int name="grow" value="1"/>
      <string name="anchor_y" value="MIN_SIDE"/>
      <point name="scroll_border_min" x="0" y="5"/>
      <point name="scroll_border_max" x="0" y="7"/>
    </node>
  </node>
  <node name="Row">
    <point name="design_size" x="0" y="20"/>
  </node>
</skin>)";

TEST_F(ListSkinTest, AGrowingListMeasuresItsContentUpToTheScreen) {
  ASSERT_TRUE(load_skin_xml(kGrowSkin));
  struct Case {
    int count;
    int height;  // of the list, on a 100-pixel screen
  };
  // Content and borders; a long list fills the screen and the screen cuts it.
  for (const Case& c : {Case{0, 12}, Case{3, 72}, Case{4, 92}, Case{100, 100}}) {
    Element root;
    ASSERT_TRUE(root.load_from_skin(properties_, u"Growing"));
    auto* list = root.find_child_as<ListElement>(u"vlist");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->grows());
    SkinRowProvider rows(properties_, u"Row", row_text);
    list->set_provider(&rows);
    list->reset(c.count);
    layout_root(root, 100, 100);
    list->tick(0.01);
    layout_root(root, 100, 100);
    EXPECT_EQ(list->height(), c.height) << c.count;
  }
}

}  // namespace
