// The element under a point, as lumivale-ctl inspect and the desktop
// inspector find it: the deepest shown element, the last drawn first, with
// its path, properties, place in the skin's source and a tap that reaches it.
#include "ui/element_report.h"

#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "tests/testing/skin_fixture.h"
#include "ui/element_form_stack.h"
#include "ui/form.h"

namespace {

using namespace lv;

// Two boxes overlapping in their middle band, the second drawn over the
// first; "inner" sits in the first box's top-left corner, "ghost" (hidden)
// lies over everything, as does an element the form's code adds. Each node on a line of its own for the map.
const char* kSkin =
    "<skin>\n"                                                                          // 1
    "<node name=\"Main\">\n"                                                            // 2
    "  <node>\n"                                                                        // 3
    "    <string name=\"type\" value=\"color\"/><string name=\"id\" value=\"box\"/>\n"  // 4
    "    <string name=\"anchor_x\" value=\"MIN_SIDE_NO_SIZE\"/>\n"
    "    <string name=\"anchor_y\" value=\"MIN_SIDE_NO_SIZE\"/>\n"
    "    <point name=\"design_size\" x=\"60\" y=\"60\"/>\n"
    "    <node>\n"  // 8
    "      <string name=\"type\" value=\"color\"/><string name=\"id\" value=\"inner\"/>\n"
    "      <string name=\"anchor_x\" value=\"MIN_SIDE_NO_SIZE\"/>\n"
    "      <string name=\"anchor_y\" value=\"MIN_SIDE_NO_SIZE\"/>\n"
    "      <point name=\"design_size\" x=\"20\" y=\"20\"/>\n"
    "    </node>\n"
    "  </node>\n"
    "  <node>\n"  // 15
    "    <string name=\"type\" value=\"color\"/><string name=\"id\" value=\"box\"/>\n"
    "    <string name=\"anchor_x\" value=\"MIN_SIDE_NO_SIZE\"/>\n"
    "    <string name=\"anchor_y\" value=\"MIN_SIDE_NO_SIZE\"/>\n"
    "    <point name=\"border_min\" x=\"20\" y=\"0\"/>\n"
    "    <point name=\"design_size\" x=\"60\" y=\"60\"/>\n"
    "    <color name=\"color\" value=\"#102030\"/>\n"
    "  </node>\n"
    "  <node>\n"  // 23
    "    <string name=\"type\" value=\"color\"/><string name=\"id\" value=\"ghost\"/>\n"
    "  </node>\n"
    "</node>\n"
    "</skin>\n";

class ElementReportTest : public testing_support::SkinTest {
 protected:
  void SetUp() override {
    const testing_support::SkinSourceDir src;
    src.compile("inspected", kSkin, device_.host(u"\\Temp"), skinc::CompileOptions{.source_map = true});
    ASSERT_TRUE(properties_.load_skin(u"\\Temp\\inspected.skin", 0));
    ASSERT_TRUE(root_.load_from_skin(properties_, u"Main"));
    root_.find_child(u"ghost")->set_visible(false);
    // Made by code, over the whole form, drawing nothing: taps pass it by.
    root_.add_child(std::make_unique<Element>());
    stack_.set_screen_size({120, 100});
    stack_.show_form(root_, false, false);
    layout_root(root_, 120, 100);
  }
  Rect rect_of(const Element* e) const { return e->rect(); }
  std::string id_at(Point p, Point origin = {}) const {
    const auto hit = element_at(stack_, p, origin);
    return hit ? platform::to_utf8(hit->element->id()) : "(none)";
  }

  ScreenRoot root_;
  ElementFormStack stack_;
};

TEST_F(ElementReportTest, TheDeepestShownElementTheLastDrawnFirst) {
  const Element* first = root_.child(0);
  const Element* second = root_.child(1);
  const Element* inner = first->child(0);
  ASSERT_EQ(rect_of(first), (Rect{0, 0, 60, 60}));
  ASSERT_EQ(rect_of(second), (Rect{20, 0, 60, 60}));
  ASSERT_EQ(rect_of(inner), (Rect{0, 0, 20, 20}));
  struct Case {
    Point at;
    const char* id;
  };
  const Case cases[] = {
      {{5, 5}, "inner"},      // a child over its parent
      {{10, 30}, "box"},      // the first box
      {{50, 30}, "box"},      // where both boxes are: the second
      {{110, 90}, ""},        // only the form's root; the hidden ghost is passed over
      {{130, 10}, "(none)"},  // off the form
  };
  for (const Case& c : cases) EXPECT_EQ(id_at(c.at), c.id) << c.at.x << "," << c.at.y;
  EXPECT_EQ(element_at(stack_, {50, 30})->element, second);
  const auto hit = element_at(stack_, {5, 5});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->path, (std::vector<const Element*>{&root_, first, inner}));
  // Positions are the screen's: a window's forms start lower down.
  EXPECT_EQ(id_at({5, 30}, {0, 26}), "inner");
  EXPECT_EQ(element_at(stack_, {5, 30}, {0, 26})->rect, (Rect{0, 26, 20, 20}));
}

TEST_F(ElementReportTest, InspectionNamesSourceLinesPropertiesAndATapThatReachesIt) {
  const auto second = inspect_element(stack_, {70, 50});
  ASSERT_TRUE(second);
  EXPECT_EQ(second->name, "box");
  EXPECT_EQ(second->kind, "color");
  EXPECT_EQ(second->source, "inspected.xml:15");
  EXPECT_EQ(second->path, (std::vector<std::string>{"Main - @ inspected.xml:2"}));
  EXPECT_NE(std::find(second->properties.begin(), second->properties.end(), "color \"color\" = #102030"),
            second->properties.end());
  EXPECT_NE(std::find(second->properties.begin(), second->properties.end(), "point \"border_min\" = 20 0"),
            second->properties.end());
  // Two shown boxes: the second by its number; its centre is its own.
  EXPECT_EQ(second->tap, "lumivale-ctl tap --id box#2");

  const auto inner = inspect_element(stack_, {5, 5});
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->source, "inspected.xml:8");
  EXPECT_EQ(inner->path.back(), "box color @ inspected.xml:3");
  EXPECT_EQ(inner->tap, "lumivale-ctl tap --id inner");

  // The first box's centre lies under the second box: its id does not reach
  // it, the point does.
  const auto first = inspect_element(stack_, {10, 50});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->source, "inspected.xml:3");
  EXPECT_EQ(first->tap, "lumivale-ctl tap 10 50");

  const std::string text = inspection_text(*second);
  EXPECT_NE(text.find("box color 20,0 60x60\nsource: inspected.xml:15\n"), std::string::npos) << text;
  EXPECT_NE(inspection_json(*second).find("\"source\":\"inspected.xml:15\""), std::string::npos);
  EXPECT_NE(describe_forms_text(stack_, {}, true).find("inner color 0,0 20x20 shown @ inspected.xml:8"),
            std::string::npos)
      << describe_forms_text(stack_, {}, true);
  EXPECT_EQ(describe_forms_text(stack_).find(" @ "), std::string::npos);
}

TEST_F(ElementReportTest, AfterTheSkinIsReplacedOldElementsNameNoSource) {
  const testing_support::SkinSourceDir src;
  src.compile("other", "<skin><node name=\"Main\"/></skin>", device_.host(u"\\Temp"));
  ASSERT_TRUE(properties_.load_skin(u"\\Temp\\other.skin", 0));
  const auto inner = inspect_element(stack_, {5, 5});
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->source, "");
  EXPECT_TRUE(inner->properties.empty());
}

}  // namespace
