/*
 * Checks the skin's element tree. One group covers lookup by id, which throws NodeNotFound when
 * nothing matches, and the kind registry, which throws on repeated or unknown kind names. Another
 * covers how the visible and enabled flags of an ancestor reach its descendants. The rest cover
 * the log dump and layout: placement by anchors, measures that skip "_NO_SIZE" children, relayout
 * only after invalidate_layout, and tables that share their axis among cells.
 */
#include "skin/element.h"

#include <gtest/gtest.h>

#include "base/registry.h"
#include "skin/node_errors.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/skin_fixture.h"
#include "ui/kinds.h"

namespace {

using namespace lv;
using testing_support::DeviceTest;

// Builds a bare element with the given horizontal anchor and design size. Its vertical anchor is
// always BOTH_SIDE, so it fills its parent's height.
ElementPtr node(std::u16string id, AnchorMode ax = AnchorMode::BOTH_SIDE, Point design = {}) {
  auto e = std::make_unique<Element>();
  e->set_id(std::move(id));
  e->set_anchor(ax, AnchorMode::BOTH_SIDE);
  e->set_design_size(design);
  return e;
}

// The direct "target" is found even though the deep one was added first. Each element searches
// from its own children, so root never matches its own id "x".
TEST(ElementTree, FindChildPrefersDirectChildrenAndNeverItself) {
  Element root;
  root.set_id(u"x");
  Element* a = root.add_child(node(u"a"));
  Element* deep = a->add_child(node(u"target"));
  Element* direct = root.add_child(node(u"target"));
  EXPECT_EQ(root.find_child(u"target"), direct);
  EXPECT_EQ(a->find_child(u"target"), deep);
  EXPECT_EQ(root.find_child(u"x"), nullptr);
  // require_child throws NodeNotFound, which carries both the searched parent's id and the missing
  // id.
  try {
    root.require_child(u"missing");
    FAIL();
  } catch (const quarde::NodeNotFound& e) {
    EXPECT_EQ(e.parent_id(), u"x");
    EXPECT_EQ(e.id(), u"missing");
  }
}

TEST(ElementTree, RegistryReportsUnknownAndRepeatedKinds) {
  {
    // Inside this block the toolkit kinds are registered, so registering them again throws. Lookup
    // needs the exact name: an empty name, a different case or another spelling each throw
    // NodeNotRegistered carrying that name.
    testing_support::ToolkitKinds kinds;
    EXPECT_THROW(register_toolkit_kinds(), quarde::NodeAlreadyRegistered);
    EXPECT_TRUE(ElementRegistry::create_kind(u"color"));
    for (const char16_t* bad : {u"", u"Color", u"colour"}) {
      try {
        ElementRegistry::create_kind(bad);
        FAIL();
      } catch (const quarde::NodeNotRegistered& e) {
        EXPECT_EQ(e.type_name(), bad);
      }
    }
  }
  // Outside the block "node" is no longer registered, so ToolkitKinds' registrations last only for
  // its scope.
  EXPECT_FALSE(ElementRegistry::is_registered(u"node"));
}

TEST(ElementTree, HidingAParentHidesTheSubtreeButKeepsOwnFlags) {
  Element root;
  Element* parent = root.add_child(node(u"p"));
  Element* leaf = parent->add_child(node(u"c"))->add_child(node(u"leaf"));
  // shown() follows the ancestors and visible() is the element's own flag. The hidden parent makes
  // the leaf not shown and not taking input, while its own flag stays true.
  parent->set_visible(false);
  EXPECT_FALSE(leaf->shown());
  EXPECT_TRUE(leaf->visible());
  EXPECT_FALSE(leaf->takes_input());
  parent->set_visible(true);
  EXPECT_TRUE(leaf->shown());
  // A subtree inserted under a hidden parent learns it too.
  parent->set_visible(false);
  auto late = node(u"late");
  Element* late_leaf = late->add_child(node(u"late-leaf"));
  // The subtree is built while detached and then attached under the hidden parent; its leaf must
  // come out not shown.
  parent->add_child(std::move(late));
  EXPECT_FALSE(late_leaf->shown());
  // Disabling the parent makes the leaf inactive, as hiding it did.
  parent->set_enabled(false);
  EXPECT_FALSE(leaf->active());
}

TEST_F(DeviceTest, DumpWritesALineAnElementIndentedByDepth) {
  // Writing Log = 1 under kFrameKey turns on the log whose file is read below.
  ASSERT_TRUE(reg_write_dword(kFrameKey, u"Log", 1));
  Element root;
  root.set_id(u"root");
  root.add_child(node(u"kid", AnchorMode::MIN_SIDE, {5, 6}));
  // In a 20 x 30 root, kid (MIN_SIDE, design 5 x 6) gets x 0 and width 5. Vertically it is
  // BOTH_SIDE, so it takes the full height of 30.
  layout_root(root, 20, 30);
  root.dump(0);
  EXPECT_EQ(testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")),
            "{root} position=0 0 size=20 30 design_size=0 0 rs.size=0 0\n"
            "\t{kid} position=0 0 size=5 30 design_size=5 6 rs.size=0 0\n");
}

TEST(Layout, ChildrenFollowTheirAnchors) {
  Element root;
  Element* parent = root.add_child(node(u"p", AnchorMode::MIN_SIDE_NO_SIZE, {100, 10}));
  parent->set_borders({10, 0}, {0, 0});
  auto child = node(u"c", AnchorMode::MAX_SIDE, {30, 10});
  child->set_borders({0, 0}, {4, 0});
  Element* c = parent->add_child(std::move(child));
  // Parent: a left border of 10 puts it at x 10, with its design width of 100. Child: MAX_SIDE
  // with a right border of 4 and a width of 30 gives 100 - 4 - 30 = 66 inside the parent, so x()
  // reports 10 + 66 = 76.
  layout_root(root, 200, 50);
  EXPECT_EQ(parent->x(), 10);
  EXPECT_EQ(parent->width(), 100);
  EXPECT_EQ(c->x(), 76);
  EXPECT_EQ(c->width(), 30);
  // A "_NO_SIZE" child larger than its parent does not enlarge its measure.
  Element holder;
  holder.add_child(node(u"big", AnchorMode::CENTER_NO_SIZE, {500, 5}));
  // The CENTER_NO_SIZE child's 500 adds nothing to the holder's preferred width. The sized CENTER
  // child then makes it 40.
  EXPECT_EQ(holder.width_measure().preferred, 0);
  holder.add_child(node(u"sized", AnchorMode::CENTER, {40, 5}));
  EXPECT_EQ(holder.width_measure().preferred, 40);
}

TEST(Layout, RelayoutOnlyWhereSomethingChanged) {
  Element root;
  Element* a = root.add_child(node(u"a", AnchorMode::MIN_SIDE, {10, 10}));
  layout_root(root, 100, 100);
  EXPECT_EQ(a->width(), 10);
  // Changing the design size alone keeps the old width of 10. Only after invalidate_layout does
  // layout_root measure again, giving 20, and the pending flag is then cleared.
  a->set_design_size({20, 10});
  layout_root(root, 100, 100);
  EXPECT_EQ(a->width(), 10);  // nothing said the measure went stale
  a->invalidate_layout();
  layout_root(root, 100, 100);
  EXPECT_EQ(a->width(), 20);
  EXPECT_FALSE(a->layout_pending());
}

TEST(Layout, TablesShareTheirAxisAndGiveAHiddenCellsSpaceAway) {
  Element root;
  // A TableElement built with true lays its cells out along x.
  auto* table = static_cast<TableElement*>(root.add_child(std::make_unique<TableElement>(true)));
  Element* first = table->add_child(node(u"1", AnchorMode::BOTH_SIDE, {30, 5}));
  Element* second = table->add_child(node(u"2", AnchorMode::BOTH_SIDE, {30, 5}));
  table->set_ratio(0, 1);
  // Each cell prefers 30, which leaves 40 spare in 100. Cell 0 has ratio 1 and takes the spare:
  // 70, and the second cell starts at 70 with its 30.
  layout_root(root, 100, 20);
  EXPECT_EQ(first->width(), 70);
  EXPECT_EQ(second->x(), 70);
  EXPECT_EQ(second->width(), 30);
  // Once the second cell is hidden, its space goes to the first, which then fills all 100.
  second->set_visible(false);
  layout_root(root, 100, 20);
  EXPECT_EQ(first->width(), 100);
}

}  // namespace
