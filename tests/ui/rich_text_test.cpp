// The rich-text kind: words, lines, the four alignments, fitting by halving
// steps, vertical placement and measuring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/render_surface.h"
#include "tests/testing/skin_fixture.h"
#include "ui/rich_text_element.h"

namespace {

using namespace lv;

// Five inline boxes of 20 x 10; the third is 16 high and centred in its line.
std::string boxes_skin(const char* halign, const char* valign) {
  // Collects the five inline child nodes as skin XML; they follow the text flow in the order
  // appended, b0 first.
  std::string boxes;
  for (int i = 0; i < 5; ++i) {
    // Ids b0 to b4 let the tests look each box up with find_child and read its laid-out position.
    boxes += R"(<node><string name="type" value="node"/><string name="id" value="b)" + std::to_string(i) +
             R"("/>)";
    // Only the third box (i == 2) is 16 high and anchored CENTER, so the first line, which holds
    // b0 to b2 at width 72, is 16 high and the second line, b3 and b4, is 10 high.
    boxes += i == 2 ? R"(<string name="anchor_y" value="CENTER"/><point name="design_size" x="20" y="16"/>)"
                    : R"(<point name="design_size" x="20" y="10"/>)";
    boxes += "</node>";
  }
  // Both wrap and grow are on, so the richtext element breaks lines at the given width and
  // measures its own size from its items.
  return std::string(R"(<skin><node name="Boxes"><node>
      <string name="type" value="richtext"/><string name="id" value="rt"/>
      <int name="wrap" value="1"/><int name="grow" value="1"/>
      <string name="halign" value=")") +
         halign + R"("/><string name="valign" value=")" + valign + R"("/>)" + boxes + "</node></node></skin>";
}

class RichTextTest : public testing_support::SkinTest {
 protected:
  // Loads the XML into properties_, builds the skin node under root_ and returns the element with
  // id "rt"; callers building twice must clear root_'s children first.
  RichTextElement& load(const std::string& xml, const char16_t* node) {
    EXPECT_TRUE(load_skin_xml(xml));
    EXPECT_TRUE(root_.load_from_skin(properties_, node));
    auto* rt = root_.find_child_as<RichTextElement>(u"rt");
    EXPECT_NE(rt, nullptr);
    return *rt;
  }
  int x_of(const char16_t* id) { return root_.find_child(id)->x(); }
  int y_of(const char16_t* id) { return root_.find_child(id)->y(); }

  Element root_;
};

// split_words keeps each space, tab, line feed or zero-width space on the word before it; a
// leading or repeated separator becomes a word of its own, and empty text gives no words.
TEST(RichTextWords, EachSeparatorStaysWithTheWordBeforeIt) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> words;
  };
  const Case cases[] = {
      {u"one two", {u"one ", u"two"}},
      {u" lead", {u" ", u"lead"}},
      {u"a  b", {u"a ", u" ", u"b"}},
      {u"tab\tline\nend\u200Bx", {u"tab\t", u"line\n", u"end\u200B", u"x"}},
      {u"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_words(c.text), c.words);
}

TEST_F(RichTextTest, AlignmentsPlaceEachLineAndJustifyLeavesTheLastLineAlone) {
  struct Case {
    const char* halign;
    std::vector<int> first_line;  // x of b0, b1, b2 in a width of 72 (12 to spare)
    std::vector<int> last_line;   // x of b3, b4 (32 to spare)
  };
  // In width 72 the first line holds three 20-pixel boxes (60, 12 spare) and the last two (40, 32
  // spare): CENTER shifts by 12 / 2 = 6 and 32 / 2 = 16, and JUSTIFY spreads 12 over two gaps, 6
  // each, giving 0, 26, 52.
  const Case cases[] = {
      {"LEFT", {0, 20, 40}, {0, 20}},
      {"CENTER", {6, 26, 46}, {16, 36}},
      {"RIGHT", {12, 32, 52}, {32, 52}},
      {"JUSTIFY", {0, 26, 52}, {0, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.halign);
    // Each case loads a new element into the same root, so the previous case's children are
    // removed first.
    root_.clear_children();
    load(boxes_skin(c.halign, "TOP"), u"Boxes");
    layout_root(root_, 72, 100);
    EXPECT_EQ((std::vector<int>{x_of(u"b0"), x_of(u"b1"), x_of(u"b2")}), c.first_line);
    EXPECT_EQ((std::vector<int>{x_of(u"b3"), x_of(u"b4")}), c.last_line);
  }
}

TEST_F(RichTextTest, JustifiedWordsReachTheRightEdgeExceptOnTheLastLine) {
  RichTextElement& rt = load(R"(<skin><node name="P"><node>
      <string name="type" value="richtext"/><string name="id" value="rt"/>
      <int name="wrap" value="1"/><string name="halign" value="JUSTIFY"/>
      <font name="font" value="10 0 0 0 Tahoma"/>
      <string name="text" value="aa bbbb c dddddd ee f gggg hh iiii j kk"/>
    </node></node></skin>)",
                             u"P");
  layout_root(root_, 90, 200);
  const auto& lines = rt.lines();
  ASSERT_GE(lines.size(), 2u);
  // Every line but the last is checked; a line with a single item has no gap to widen, so only
  // lines of two or more items must end exactly at 90.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    const auto& last = lines[i].items.back();
    if (lines[i].items.size() > 1) {
      EXPECT_EQ(last.box.x + last.box.width, 90) << "line " << i;
    }
  }
  // On the last line the items follow one another from x 0, each starting where the previous one's
  // width ends.
  const auto& final_line = lines.back().items;
  int x = 0;
  for (const auto& item : final_line) {
    EXPECT_EQ(item.box.x, x) << "the last line stays left-aligned";
    x += item.box.width;
  }
}

// A wrapping 10-point paragraph with a chosen horizontal alignment and text, loaded under the node
// name "P".
std::string paragraph_skin(const char* halign, const char* text) {
  return std::string(R"(<skin><node name="P"><node>
      <string name="type" value="richtext"/><string name="id" value="rt"/>
      <int name="wrap" value="1"/><font name="font" value="10 0 0 0 Tahoma"/>
      <string name="halign" value=")") +
         halign + R"("/><string name="text" value=")" + text + R"("/></node></node></skin>)";
}

// Squeezed below its text, a paragraph draws the lines that fit whole and
// none sliced: nothing is drawn below the last whole line.
TEST_F(RichTextTest, ASqueezedParagraphDrawsOnlyTheLinesThatFitWhole) {
  RichTextElement& rt = load(paragraph_skin("LEFT", "aaaa bbbb cccc dddd eeee ffff"), u"P");
  layout_root(root_, 40, 200);
  ASSERT_GE(rt.lines().size(), 3u);
  // The first line's height serves as the line height for all lines; with 40 pixels the six
  // four-letter words give at least three lines.
  const int line = rt.lines()[0].height;
  for (const int shown_lines : {0, 1, 2}) {
    // For a 12-pixel line this gives heights 6, 18 and 30: zero, one and two whole lines plus half
    // of the next.
    const int height = shown_lines * line + line / 2;  // the next line half in
    layout_root(root_, 40, height);
    RenderSurface screen(Size{40, height});
    fill(screen, {0, 0, 40, height}, 0, 0, 255);
    const Pixel background = rgb565(0, 0, 255);
    draw_element(root_, screen, {0, 0});
    bool below = false;
    // Scans only the rows below the whole lines; any pixel there that differs from the blue
    // background would be part of a sliced line.
    for (int y = shown_lines * line; y < height; ++y)
      for (int x = 0; x < 40; ++x) below = below || screen.target()->at(x, y) != background;
    EXPECT_FALSE(below) << "a sliced line below " << shown_lines << " whole ones";
    if (shown_lines > 0) {
      bool drawn = false;
      for (int y = 0; y < line; ++y)
        for (int x = 0; x < 40; ++x) drawn = drawn || screen.target()->at(x, y) != background;
      EXPECT_TRUE(drawn) << "the first line fits and is drawn";
    }
  }
}

// An inline item of a line that does not fit whole is not drawn either.
TEST_F(RichTextTest, ASqueezedParagraphLeavesOutInlineItemsThatDoNotFit) {
  RichTextElement& rt = load(R"(<skin><node name="P"><node>
      <string name="type" value="richtext"/><string name="id" value="rt"/>
      <int name="wrap" value="1"/><font name="font" value="10 0 0 0 Tahoma"/>
      <string name="valign" value="TOP"/><string name="text" value="aaaa bbbb"/>
      <node><string name="type" value="color"/><color name="color" value="#FF0000"/>
        <point name="design_size" x="30" y="10"/></node>
    </node></node></skin>)",
                             u"P");
  layout_root(root_, 40, 200);
  ASSERT_GE(rt.lines().size(), 2u);
  // The red box is the element's first child; its offset from the element's top tells where its
  // line begins.
  const Element& box = *rt.child(0);
  const int box_top = box.y() - rt.y();
  ASSERT_GT(box_top, 0) << "the box starts a later line";
  for (const bool fits : {false, true}) {
    // With half the box's height the line holding it is cut, so no red may appear; with its full
    // height it must.
    const int height = box_top + (fits ? box.height() : box.height() / 2);
    layout_root(root_, 40, height);
    RenderSurface screen(Size{40, height});
    fill(screen, {0, 0, 40, height}, 0, 0, 255);
    draw_element(root_, screen, {0, 0});
    bool red = false;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 40; ++x) red = red || screen.target()->at(x, y) == rgb565(255, 0, 0);
    EXPECT_EQ(red, fits) << "height " << height;
  }
}

// Where each word of the laid-out paragraph starts, by its text.
std::vector<std::pair<std::u16string, int>> word_places(const RichTextElement& rt) {
  // Element items contribute their text too, so the result lists every laid-out item in line
  // order.
  std::vector<std::pair<std::u16string, int>> places;
  for (const auto& line : rt.lines())
    for (const auto& item : line.items) places.emplace_back(item.text, item.box.x);
  return places;
}

// A line's end is its last visible character: the space a line breaks at,
// or one that ends the text, takes no room on right and justified lines.
TEST_F(RichTextTest, SpacesEndingALineTakeNoRoom) {
  // Two pixels wider than "aa bb", so "aa bb" fits on one line while "aa bb cc" must break after
  // "bb ".
  const int width = measure_text(get_font(parse_font_desc(u"10 0 0 0 Tahoma")).get(), u"aa bb").width + 2;
  // "aa bb" alone, right-aligned, ends at the right edge.
  RichTextElement& one = load(paragraph_skin("RIGHT", "aa bb"), u"P");
  layout_root(root_, width, 100);
  ASSERT_EQ(one.lines().size(), 1u);
  // The x of "bb" when it ends a lone right-aligned line is the reference each case below must
  // reproduce.
  const int bb = one.lines()[0].items.back().box.x;

  struct Case {
    const char* halign;
    const char* text;
  };
  for (const Case& c : {Case{"RIGHT", "aa bb cc"}, Case{"JUSTIFY", "aa bb cc"}, Case{"RIGHT", "aa bb "}}) {
    SCOPED_TRACE(std::string(c.halign) + " '" + c.text + "'");
    root_.clear_children();
    RichTextElement& rt = load(paragraph_skin(c.halign, c.text), u"P");
    layout_root(root_, width, 100);
    ASSERT_GE(rt.lines().size(), 1u);
    const auto& first = rt.lines()[0];
    ASSERT_EQ(first.items.size(), 2u);
    // If the space after "bb" took room, right and justified alignment would put "bb" further left
    // than the reference.
    EXPECT_EQ(first.items[1].box.x, bb);
    EXPECT_LE(first.width, width);
  }
}

// A word wider than the element is cut where it overflows, as the text
// layer wraps, not clipped; line feeds still end lines, an empty one too.
TEST_F(RichTextTest, AWordWiderThanTheElementIsCutIntoLines) {
  const FontRef font = get_font(parse_font_desc(u"10 0 0 0 Tahoma"));
  // Exactly ten letters wide, so the 26-letter word cannot fit on one line and must be cut at
  // least twice.
  const int width = measure_text(font.get(), u"abcdefghij").width;
  RichTextElement& rt = load(paragraph_skin("LEFT", "abcdefghijklmnopqrstuvwxyz"), u"P");
  layout_root(root_, width, 200);
  ASSERT_GE(rt.lines().size(), 2u);
  std::u16string shown;
  for (const auto& line : rt.lines()) {
    EXPECT_LE(line.width, width);
    for (const auto& item : line.items) shown += item.text;
  }
  // Joining the texts of all items across all lines must give back the whole word, so no letter is
  // dropped or doubled at a cut.
  EXPECT_EQ(shown, u"abcdefghijklmnopqrstuvwxyz") << "nothing is lost at the cuts";

  // Line feeds end lines; an empty line between two keeps the font's height.
  root_.clear_children();
  // The &#10; references put two line feeds between "a" and "b", giving three lines whose middle
  // one holds no text item.
  RichTextElement& mixed = load(paragraph_skin("LEFT", "a&#10;&#10;b"), u"P");
  layout_root(root_, width, 200);
  ASSERT_EQ(mixed.lines().size(), 3u);
  EXPECT_EQ(word_places(mixed), (std::vector<std::pair<std::u16string, int>>{{u"a", 0}, {u"b", 0}}));
  EXPECT_EQ(mixed.lines()[1].height, font->height()) << "the empty line keeps its height";
}

TEST_F(RichTextTest, LinesStackFromTheVerticalAlignmentAndItemsFollowTheirAnchor) {
  struct Case {
    const char* valign;
    int top;  // lines of 16 and 10 in a height of 50
  };
  // The two lines take 16 + 10 = 26 of 50 pixels, leaving 24: VCENTER starts at 24 / 2 = 12 and
  // BOTTOM at 24.
  for (const Case c : {Case{"TOP", 0}, Case{"VCENTER", 12}, Case{"BOTTOM", 24}}) {
    SCOPED_TRACE(c.valign);
    root_.clear_children();
    RichTextElement& rt = load(boxes_skin("LEFT", c.valign), u"Boxes");
    layout_root(root_, 72, 50);
    ASSERT_EQ(rt.lines().size(), 2u);
    EXPECT_EQ(y_of(u"b2"), c.top) << "the centred box fills its line";
    EXPECT_EQ(y_of(u"b0"), c.top) << "BOTH_SIDE starts at the line's top";
    EXPECT_EQ(root_.find_child(u"b0")->height(), 16) << "BOTH_SIDE takes the line's height";
    // The second line starts right below the first line's 16 pixels.
    EXPECT_EQ(y_of(u"b3"), c.top + 16);
  }
}

TEST_F(RichTextTest, GrowMeasuresItemsSideBySideAndLinesStacked) {
  RichTextElement& rt = load(boxes_skin("LEFT", "TOP"), u"Boxes");
  layout_root(root_, 72, 100);
  // The preferred width puts all five 20-pixel boxes side by side, 5 × 20 = 100, ignoring the
  // 72-pixel layout width.
  EXPECT_EQ(rt.width_measure().preferred, 100);
  // The preferred height stacks the two lines laid out in width 72: 16 + 10 = 26.
  EXPECT_EQ(rt.height_measure().preferred, 26);
}

TEST_F(RichTextTest, FittingHalvesItsStepsFromTheFontSizeDownToFitHeight) {
  const std::string xml = R"(<skin><node name="T"><node>
      <string name="type" value="richtext"/><string name="id" value="rt"/>
      <font name="font" value="12 0 0 0 Tahoma"/><int name="fit_height" value="8"/>
      <string name="text" value="A title that is too wide"/>
    </node></node></skin>)";
  RichTextElement& rt = load(xml, u"T");
  // As wide as the text at 10 points: 12 and 11 overflow, 10 fits.
  FontDesc ten = parse_font_desc(u"10 0 0 0 Tahoma");
  // The layout width is the text's width at 10 points, so 10 points is expected to fit on one
  // line.
  const int width = measure_text(get_font(ten).get(), u"A title that is too wide").width;
  layout_root(root_, width, 100);
  const std::vector<int32_t>& sizes = rt.fit_sizes();
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_EQ(sizes[0], 12);
  // After 12 overflows the second try is 8, the fit_height value; 8 fits, so the step halves
  // upwards to 10.
  EXPECT_EQ(sizes[1], 8);
  EXPECT_EQ(sizes[2], 10);
  // From 10 the last step of one goes to 11 if 10 fitted or to 9 if it did not; measurement
  // decides which.
  EXPECT_TRUE(sizes[3] == 9 || sizes[3] == 11) << sizes[3];
  FontDesc eleven = parse_font_desc(u"11 0 0 0 Tahoma");
  const bool eleven_overflows =
      measure_text(get_font(eleven).get(), u"A title that is too wide").width > width;
  // size_delta counts points below the font's 12: ending on 10 gives 2, ending on 11 gives 1.
  EXPECT_EQ(rt.size_delta(), eleven_overflows ? 2 : 1) << "it ends on the largest size that fitted";
  ASSERT_EQ(rt.lines().size(), 1u);
  EXPECT_LE(rt.lines()[0].width, width);

  // Room for everything: the first try fits and nothing shrinks.
  layout_root(root_, width * 2, 100);
  // At twice the width the 12-point text fits on the first try, so only one size is recorded.
  EXPECT_EQ(rt.fit_sizes(), std::vector<int32_t>{12});
  EXPECT_EQ(rt.size_delta(), 0);
}

TEST_F(RichTextTest, SetTextReplacesTheRunsAndKeepsTheInlineItemsInOrder) {
  RichTextElement& rt = load(R"(<skin><node name="P"><node>
      <string name="type" value="richtext"/><string name="id" value="rt"/>
      <string name="halign" value="LEFT"/><font name="font" value="10 0 0 0 Tahoma"/>
      <string name="text" value="before"/>
      <node><string name="type" value="node"/><string name="id" value="pic"/><point name="design_size" x="20" y="10"/></node>
    </node></node></skin>)",
                             u"P");
  layout_root(root_, 400, 100);
  ASSERT_EQ(rt.lines().size(), 1u);
  ASSERT_EQ(rt.lines()[0].items.size(), 2u);
  EXPECT_EQ(rt.lines()[0].items[0].text, u"before");
  EXPECT_EQ(rt.lines()[0].items[1].element, root_.find_child(u"pic"));

  // Setting the text through the root replaces the element's text runs while the inline child
  // "pic" keeps its place after them.
  root_.set_text(u"rt", u"after");
  // The appended run comes after the inline item, so the line reads "after", pic, " more".
  rt.add_text(u" more", nullptr, nullptr, Color{255, 0, 0, 255});
  layout_root(root_, 400, 100);
  ASSERT_EQ(rt.lines()[0].items.size(), 3u);
  EXPECT_EQ(rt.lines()[0].items[0].text, u"after");
  EXPECT_EQ(rt.lines()[0].items[1].element, root_.find_child(u"pic"));
  EXPECT_EQ(rt.lines()[0].items[2].text, u" more");

  // A removed inline item leaves the flow.
  Element* pic = root_.find_child(u"pic");
  // remove_child hands the removed element back; after the next layout only the two text runs
  // remain on the line.
  ElementPtr removed = rt.remove_child(pic, 0);
  ASSERT_NE(removed, nullptr);
  layout_root(root_, 400, 100);
  EXPECT_EQ(rt.lines()[0].items.size(), 2u);
}

}  // namespace
