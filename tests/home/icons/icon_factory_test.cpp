// The icon factory and the icon base: every type builds from the bundled
// skin at both densities with its children bound, type keys are exact, the
// delete badge follows the kind, records are saved field by field, and taps
// raise their events at the icon's centre.
#include <gtest/gtest.h>

#include "home/icons/icon_names.h"
#include "home/icons/page_icon.h"
#include "home/icons/shortcut_icons.h"
#include "home/icons/system_icon.h"
#include "skin/node_errors.h"
#include "tests/home/icons/icon_fixture.h"
#include "tests/testing/input.h"
#include "ui/text_element.h"

namespace {

using lv::PageIcon;
using testing_support::IconTest;
using testing_support::TextWriter;

class IconFactoryTest : public IconTest {};

// Each shift reloads the default skin before every type is built, so the trace names both the type
// and the density when a node is missing at only one of them.
TEST_F(IconFactoryTest, EveryTypeBuildsFromTheDefaultSkinAtBothDensities) {
  for (int shift : {0, 1}) {
    ASSERT_TRUE(load_bundled_skin("default", shift));
    for (std::u16string_view type : lv::icon_types()) {
      SCOPED_TRACE(std::string(type.begin(), type.end()) + " at shift " + std::to_string(shift));
      std::unique_ptr<PageIcon> made;
      // A skin missing a child node makes the build throw rather than return null, so null here
      // can only mean the factory does not know the type.
      ASSERT_NO_THROW(made = icon(type));
      ASSERT_NE(made, nullptr);
      // type() must give back exactly the key the icon was made from.
      EXPECT_EQ(made->type(), type);
      // The badges and the failed look wait until they are needed.
      EXPECT_FALSE(made->delete_badge().visible());
      // (The weather icon shows at once that the weather program is missing.)
      EXPECT_EQ(made->bad_image().visible(), type == u"weather");
      // The counter badge stays hidden until set_counter gives a non-zero count, while the bottom
      // node shows from the start.
      EXPECT_FALSE(made->indicator().visible());
      EXPECT_TRUE(made->bottom_node().visible());
    }
  }
}

// Only the building of every type is checked against the light skin; the visibility rules are
// checked against the default skin.
TEST_F(IconFactoryTest, TheLightSkinHasEveryNodeToo) {
  ASSERT_TRUE(load_bundled_skin("light"));
  for (std::u16string_view type : lv::icon_types()) EXPECT_NE(icon(type), nullptr);
}

// Keys are compared as they stand: a change of case, a trailing space, an empty key or an applet
// reference other than the known one each give null.
TEST_F(IconFactoryTest, TypeKeysAreExact) {
  ASSERT_TRUE(load_bundled_skin());
  for (std::u16string_view type : {u"Link", u"PLUS", u"link ", u"", u"cplmain.cpl,99", u"Battery"})
    EXPECT_EQ(icon(type), nullptr) << std::string(type.begin(), type.end());
  EXPECT_NE(icon(u"link"), nullptr);
  EXPECT_NE(icon(u"cplmain.cpl,17"), nullptr);  // an older layout's applet used as type
}

// Every type is shown and then hidden. For plus and task the request to show is ignored, but the
// request to hide is still checked for them.
TEST_F(IconFactoryTest, PlusAndTaskNeverShowTheDeleteBadge) {
  ASSERT_TRUE(load_bundled_skin());
  for (std::u16string_view type : lv::icon_types()) {
    auto made = icon(type);
    const bool deletable = type != u"plus" && type != u"task";
    made->show_delete_badge(true);
    EXPECT_EQ(made->delete_badge().visible(), deletable) << std::string(type.begin(), type.end());
    made->show_delete_badge(false);
    EXPECT_FALSE(made->delete_badge().visible());
  }
}

// A save writes three fields in order: the page number passed in, the type key, and the sample
// item's parameter. The parameter is empty for plus and battery, and for url it is the whole
// "title|||||address" text.
TEST_F(IconFactoryTest, SavesPageTypeAndParameterAndStopsAtTheFirstFailedWrite) {
  ASSERT_TRUE(load_bundled_skin());
  struct Case {
    std::u16string_view type;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {u"plus", {"3", "plus", ""}},
      {u"battery", {"3", "battery", ""}},
      {u"contact", {"3", "contact", "7"}},
      {u"url", {"3", "url", "News|||||http://news.example.org/"}},
      {u"setting", {"3", "setting", "cplmain.cpl,5"}},
      {u"camera", {"3", "camera", "\\Windows\\Start Menu\\Programs\\Camera.lnk"}},
  };
  for (const Case& c : cases) {
    TextWriter writer;
    EXPECT_TRUE(icon(c.type)->save(writer, 3));
    EXPECT_EQ(writer.fields, c.fields);
  }
  // TextWriter(2) takes two fields and refuses the third. save returns false, and the writer holds
  // only the page and the type.
  TextWriter failing(2);
  EXPECT_FALSE(icon(u"plus")->save(failing, 0));
  EXPECT_EQ(failing.fields.size(), 2u);
}

TEST_F(IconFactoryTest, ShortcutsTakeTheSkinsPictureForKnownProgramsAndStatusKinds) {
  ASSERT_TRUE(load_bundled_skin());
  auto camera = icon(u"camera");
  // The reference dynamic_cast throws std::bad_cast if the factory made another class, which fails
  // the test. A camera shows the skin's picture and hides its iconnode.
  auto& link = dynamic_cast<lv::LinkIcon&>(*camera);
  EXPECT_FALSE(link.icon_node().visible());
  EXPECT_TRUE(link.image().visible());
  auto bare = icon(u"link");
  // A plain shortcut waits for the shell's icon in "iconnode".
  EXPECT_TRUE(dynamic_cast<lv::LinkIcon&>(*bare).icon_node().visible());
  EXPECT_EQ(bare->label().text(), u"Solitaire");
}

// The url shortcut is split at "|||||": the title becomes the label and the rest the address. With
// no separator, the whole text is the label and the address is empty.
TEST_F(IconFactoryTest, UrlLabelIsTheTitleBeforeTheSeparator) {
  ASSERT_TRUE(load_bundled_skin());
  lv::ItemRecord item;
  item.shortcut = u"News|||||http://news.example.org/";
  auto with = lv::create_icon(u"url", properties_, item);
  EXPECT_EQ(with->label().text(), u"News");
  EXPECT_EQ(dynamic_cast<lv::UrlIcon&>(*with).address(), u"http://news.example.org/");
  item.shortcut = u"just text";
  auto without = lv::create_icon(u"url", properties_, item);
  EXPECT_EQ(without->label().text(), u"just text");
  EXPECT_EQ(dynamic_cast<lv::UrlIcon&>(*without).address(), u"");
}

// A count of 12 shows the badge with "12", and a count of zero hides it again.
TEST_F(IconFactoryTest, CounterBadgeShowsTheCountAndHidesAtZero) {
  ASSERT_TRUE(load_bundled_skin());
  auto sms = icon(u"sms");
  sms->set_counter(12);
  EXPECT_TRUE(sms->indicator().visible());
  EXPECT_EQ(sms->indicator_text().text(), u"12");
  sms->set_counter(0);
  EXPECT_FALSE(sms->indicator().visible());
}

TEST_F(IconFactoryTest, StateShowingKindsListenWhileTheyLive) {
  ASSERT_TRUE(load_bundled_skin());
  // The count is taken after the fixture's event log has joined, so the difference counts only the
  // icons. Battery adds one listener, plus adds none, and both icons leave at the closing brace.
  const size_t before = document_.listener_count();
  {
    auto battery = icon(u"battery");
    auto plus = icon(u"plus");
    EXPECT_TRUE(battery->listens());
    EXPECT_FALSE(plus->listens());
    EXPECT_EQ(document_.listener_count(), before + 1);
  }
  EXPECT_EQ(document_.listener_count(), before);
}

TEST_F(IconFactoryTest, PlusTapRaisesThePlusMenuAtTheIconsCentre) {
  ASSERT_TRUE(load_bundled_skin());
  auto plus = icon(u"plus");
  // The icon is laid out at 60x64 with its screen origin at (120, 64). The event reports the
  // centre, not the tap point: x = 120 + 60 / 2 = 150 and y = 64 + 64 / 2 = 96, although the tap
  // was at local y 30.
  lv::layout_root(*plus, 60, 64);
  plus->set_screen_origin({120, 64});
  testing_support::InputDriver input(*plus);
  input.tap({30, 30});
  ASSERT_EQ(events_.events.size(), 1u);
  const lv::DocumentEvent& event = events_.events[0];
  EXPECT_TRUE(event.has(lv::DocumentEvent::open_plus_menu));
  EXPECT_EQ(event.x, 150);
  EXPECT_EQ(event.y, 96);
}

// This skin's PlusIcon has every child except "delete", so building plus names "delete". Battery,
// whose node this skin lacks entirely, raises the other error type.
TEST_F(IconFactoryTest, AMissingChildIsANodeNotFoundError) {
  ASSERT_TRUE(load_skin_xml(R"(<skin>
    <node name="PlusIcon"><string name="type" value="node"/>
      <node><string name="type" value="button"/><string name="id" value="btnIcon"/>
        <node><string name="type" value="text"/><string name="id" value="text"/></node>
        <node><string name="type" value="node"/><string name="id" value="image"/></node>
        <node><string name="type" value="node"/><string name="id" value="bad_image"/></node>
        <node><string name="type" value="node"/><string name="id" value="indicator"/>
          <node><string name="type" value="text"/><string name="id" value="text"/></node></node>
        <node><string name="type" value="node"/><string name="id" value="bottom_node"/></node>
      </node>
    </node></skin>)"));
  try {
    icon(u"plus");
    // This is reached only if building plus succeeded despite the missing child.
    FAIL() << "built without its delete badge";
  } catch (const quarde::NodeNotFound& e) {
    EXPECT_EQ(e.id(), u"delete");
  }
  EXPECT_THROW(icon(u"battery"), quarde::NodeNotFoundInSkin);
}

}  // namespace
