/*
 * Tests TextElement by loading layouts from the inline skin below, laying them out at chosen sizes
 * and drawing them into a surface. They check wrapping with an ellipsis, the vertical centring of
 * a single line in a box too low for it, line feeds, what set_text does to the width measure, and
 * set_text by id. The fixture loads the skin once per test in SetUp, so every test reads Box, Line
 * and Plain from the same properties_.
 */
#include "ui/text_element.h"

#include <gtest/gtest.h>

#include "tests/testing/golden.h"
#include "tests/testing/skin_fixture.h"

namespace {

using namespace lv;

// In Box the text value LONG is a key that the first test resolves through the language table. Box
// also turns on wrap and ellipsis. Line sets anchors on both axes, and Plain sets only a font and
// a MIN_SIDE x anchor.
constexpr const char* kSkin = R"(<skin>
  <node name="Box">
    <node>
      <string name="type" value="text"/>
      <string name="id" value="t"/>
      <string name="text" value="LONG"/>
      <font name="font" value="10 0 0 0 Tahoma"/>
      <color name="color" value="#FFFFFF"/>
      <string name="halign" value="LEFT"/>
      <string name="valign" value="TOP"/>
      <int name="wrap" value="1"/>
      <int name="ellipsis" value="1"/>
    </node>
  </node>
  <node name="Line">
    <node>
      <string name="type" value="text"/>
      <string name="id" value="t"/>
      <font name="font" value="10 0 0 0 Tahoma"/>
      <color name="color" value="#FFFFFF"/>
      <string name="halign" value="LEFT"/>
      <string name="anchor_x" value="BOTH_SIDE"/>
      <string name="anchor_y" value="BOTH_SIDE"/>
    </node>
  </node>
  <node name="Plain">
    <node>
      <string name="type" value="text"/>
      <string name="id" value="t"/>
      <font name="font" value="10 0 0 0 Tahoma"/>
      <string name="anchor_x" value="MIN_SIDE"/>
    </node>
  </node>
</skin>)";

class TextElementTest : public testing_support::SkinTest {
 protected:
  // An assertion here stops the test before any layout is looked up in a skin that failed to load.
  void SetUp() override { ASSERT_TRUE(load_skin_xml(kSkin)); }
};

TEST_F(TextElementTest, WrapWithEllipsisDrawsTheLinesThatFitThenTheEllipsisAtTheBottom) {
  // These bytes are the entry LONG=one two three four, which is what text() is expected to return
  // after loading Box.
  properties_.language() =
      LanguageTable::parse(std::vector<uint8_t>{'L', 'O', 'N', 'G', '=', 'o', 'n', 'e', ' ', 't', 'w', 'o',
                                                ' ', 't', 'h', 'r', 'e', 'e', ' ', 'f', 'o', 'u', 'r'});
  Element root;
  ASSERT_TRUE(root.load_from_skin(properties_, u"Box"));
  auto* text = root.find_child_as<TextElement>(u"t");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), u"one two three four");
  // A first layout at 100 pixels high gives the height of one line from the extent and shows that
  // a width of 40 breaks the text into three or more lines.
  layout_root(root, 40, 100);
  const int line = text->extent().height;
  ASSERT_GT(line, 0);
  ASSERT_GE(text->lines().size(), 3u);
  // Room for two lines and a half.
  layout_root(root, 40, line * 2 + line / 2);
  ASSERT_GE(text->lines().size(), 3u);
  // With a line of 12 pixels the surface is 30 high, so two whole lines fit and the third row has
  // only half a line.
  RenderSurface screen(Size{40, line * 2 + line / 2});
  fill(screen, {0, 0, 40, screen.size().height}, 0, 0, 0);
  draw_element(root, screen, {0, 0});
  // True when any pixel in the half-open rectangle differs from the black fill.
  auto ink = [&](int x0, int x1, int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (screen.target()->at(x, y) != 0) return true;
    return false;
  };
  EXPECT_TRUE(ink(0, 40, 0, line));         // first line
  EXPECT_TRUE(ink(0, 40, line, 2 * line));  // second line
  // Below the second line only the narrow ellipsis, at the left edge.
  EXPECT_TRUE(ink(0, 12, 2 * line, screen.size().height));
  // From x 16 rightwards the third row must stay empty, so the third word is replaced by the
  // ellipsis rather than cut off.
  EXPECT_FALSE(ink(16, 40, 2 * line, screen.size().height));
  testing_support::expect_matches_golden(
      screen, std::filesystem::path(LUMIVALE_SOURCE_DIR) / "tests/ui/golden/text-wrap-ellipsis.png");
}

// A single line in a box lower than the line is centred: the box cuts the
// leading above and below alike, not the descenders at the bottom.
TEST_F(TextElementTest, OneLineTallerThanItsBoxIsCentred) {
  // Each call builds a fresh root, so the three sizes share no layout state. Jgy gives a line with
  // both a capital and descenders.
  auto draw = [&](int height) {
    Element root;
    EXPECT_TRUE(root.load_from_skin(properties_, u"Line"));
    auto* text = root.find_child_as<TextElement>(u"t");
    text->set_text(u"Jgy");
    layout_root(root, 60, height);
    RenderSurface screen(Size{60, height});
    fill(screen, {0, 0, 60, height}, 0, 0, 0);
    draw_element(root, screen, {0, 0});
    return std::make_pair(std::move(screen), text->extent().height);
  };
  // At 100 pixels high the line is not cut, so the extent height is the natural line height.
  const int line = draw(100).second;
  ASSERT_GT(line, 4);
  const auto whole = draw(line);
  // A box 4 rows lower than the line: if the line is centred, 2 rows go at the top and 2 at the
  // bottom. With a 14-pixel line, the 10 cut rows equal rows 2 to 11 of the whole one.
  const auto cut = draw(line - 4);
  // The cut box shows the whole line's rows 2 .. line-2.
  for (int y = 0; y < line - 4; ++y)
    for (int x = 0; x < 60; ++x)
      ASSERT_EQ(cut.first.target()->at(x, y), whole.first.target()->at(x, y + 2)) << x << "," << y;
}

TEST_F(TextElementTest, LineFeedsStartLinesAndUngrownTextKeepsItsMeasure) {
  Element root;
  ASSERT_TRUE(root.load_from_skin(properties_, u"Box"));
  auto* text = root.find_child_as<TextElement>(u"t");
  layout_root(root, 200, 100);
  // The text is set after layout, and the line feed alone is expected to split a to b over two
  // lines at a width of 200.
  text->set_text(u"a\nb");
  EXPECT_EQ(text->lines().size(), 2u);

  Element plain;
  ASSERT_TRUE(plain.load_from_skin(properties_, u"Plain"));
  auto* p = plain.find_child_as<TextElement>(u"t");
  layout_root(plain, 200, 100);
  const Measure before = p->width_measure();
  p->set_text(u"a much longer text than before");
  // The test expects set_text to leave the preferred width as it was measured, while dirty()
  // reports that the element needs work.
  EXPECT_EQ(p->width_measure().preferred, before.preferred);
  EXPECT_TRUE(p->dirty());
  // set_text by id reaches the element through its parents.
  plain.set_text(u"t", u"by id");
  EXPECT_EQ(p->text(), u"by id");
}

}  // namespace
