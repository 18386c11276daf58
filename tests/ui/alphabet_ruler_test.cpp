/*
 * Tests an AlphabetRuler bound to a skin container that holds a vtable "ruler_table" and a button
 * "ruler_button", with cells built from the "Cell" node. Laying the root out sets how many whole
 * cells fit in the table, and the ruler rebuilds its cells so they show letters spread over the
 * alphabet it was given. Pointer input on the button becomes a letter index over the whole
 * alphabet and goes to the owner's on_letter. The fixture binds before it sets the letters.
 */
#include "ui/alphabet_ruler.h"

#include <gtest/gtest.h>

#include <set>

#include "skin/node_errors.h"
#include "skin/properties.h"
#include "tests/testing/input.h"
#include "tests/testing/skin_fixture.h"
#include "ui/text_element.h"

namespace {

using namespace lv;

constexpr const char* kSkin = R"(<skin>
  <node name="Cell">
    <string name="type" value="text"/>
    <font name="font" value="10 0 0 0 Tahoma"/>
    <point name="design_size" x="0" y="12"/>
  </node>
  <node name="Ruler">
    <node>
      <string name="type" value="vtable"/>
      <string name="id" value="ruler_table"/>
    </node>
    <node>
      <string name="type" value="button"/>
      <string name="id" value="ruler_button"/>
    </node>
  </node>
  <node name="NoTable">
    <node>
      <string name="type" value="button"/>
      <string name="id" value="ruler_button"/>
    </node>
  </node>
</skin>)";

// Owner that keeps every letter report in order, so the tests read the latest one with back().
struct Reports : RulerOwner {
  void on_letter(AlphabetRuler&, const LetterReport& r) override { got.push_back(r); }
  std::vector<LetterReport> got;
};

std::vector<std::u16string> alphabet() {
  std::vector<std::u16string> out;
  for (char16_t c = u'A'; c <= u'Z'; ++c) out.push_back(std::u16string(1, c));
  return out;
}

class RulerTest : public testing_support::SkinTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_skin_xml(kSkin));
    ASSERT_TRUE(root_.load_from_skin(properties_, u"Ruler"));
    ruler_.bind(properties_, root_);
    ASSERT_GT(ruler_.cell_height(), 0);
    ruler_.set_letters(alphabet());
  }
  // Joins the text of the shown cells; the cast holds because the "Cell" node is of type text.
  std::u16string shown() const {
    std::u16string out;
    for (Element* cell : ruler_.cells()) out += static_cast<TextElement*>(cell)->text();
    return out;
  }
  Element root_;
  Reports reports_;
  // Declared after reports_, so the owner it is given already exists when the ruler is built.
  AlphabetRuler ruler_{reports_, u"Cell"};
};

TEST_F(RulerTest, TheCellsThatFitShowLettersSpreadOverTheAlphabet) {
  struct Case {
    int cells_room;  // table height in cells
    std::u16string shown;
  };
  const Case cases[] = {
      {26, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {13, u"ACEGIKMOQSUWY"},
      {5, u"AFKPU"},
      {40, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {0, u""},
      {13, u"ACEGIKMOQSUWY"},  // and back: shrinking rebuilds too
  };
  for (const Case& c : cases) {
    // The extra half cell checks that only whole cells count: 13 cells plus half a cell still
    // shows 13. The cases match letter i*26/n, rounded down, for cell i of n; for example n=5
    // gives 0, 5, 10, 15, 20, which is AFKPU.
    layout_root(root_, 20, c.cells_room * ruler_.cell_height() + ruler_.cell_height() / 2);
    EXPECT_EQ(shown(), c.shown) << c.cells_room;
  }
}

TEST_F(RulerTest, SlidingReachesEveryLetterAndClampsAtTheEnds) {
  const int height = 13 * ruler_.cell_height();
  layout_root(root_, 20, height);
  std::set<int> reached;
  // Sweeping past both ends must still reach all 26 letters, though only 13 cells are shown.
  for (int y = -30; y < height + 30; ++y)
    if (const auto i = ruler_.letter_index_at(y)) reached.insert(*i);
  EXPECT_EQ(reached.size(), 26u);

  testing_support::InputDriver input(root_);
  input.press({10, 2});
  ASSERT_FALSE(reports_.got.empty());
  EXPECT_EQ(reports_.got.back().letter, u"A");
  EXPECT_TRUE(reports_.got.back().pressed);
  input.move({10, -40});  // above the top: the first letter
  EXPECT_EQ(reports_.got.back().index, 0);
  input.move({10, height + 40});  // below the bottom: the last
  EXPECT_EQ(reports_.got.back().letter, u"Z");
  // Half the height maps to index 13 of 26, which is the letter N.
  input.move({10, height / 2});
  EXPECT_EQ(reports_.got.back().letter, u"N");
  input.release();
  EXPECT_FALSE(reports_.got.back().pressed);
  EXPECT_FALSE(reports_.got.back().cancelled);

  // A table without height reports nothing.
  layout_root(root_, 20, 0);
  const size_t before = reports_.got.size();
  EXPECT_EQ(ruler_.letter_index_at(0), std::nullopt);
  // With a zero-height table the drag is ignored rather than reporting some letter.
  ruler_.on_drag(*root_.find_child_as<ButtonElement>(u"ruler_button"), {0, 0}, {0, 0});
  EXPECT_EQ(reports_.got.size(), before);
}

TEST_F(RulerTest, AContainerWithoutTheTableIsRefused) {
  Element other;
  ASSERT_TRUE(other.load_from_skin(properties_, u"NoTable"));
  Reports reports;
  AlphabetRuler ruler(reports, u"Cell");
  EXPECT_THROW(ruler.bind(properties_, other), quarde::NodeNotFound);
}

}  // namespace
