// The desktop inspector's label: what it says fits the screen, however long
// the names and however deep the element.
#include "app/inspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/testing/temp_device.h"

namespace {

using namespace lv;

class InspectorLabel : public testing_support::DeviceTest {};

TEST_F(InspectorLabel, OutlinesTheElementAndFitsItsLabelToTheScreen) {
  ElementInspection found;
  found.name = "PlusIcon";
  found.kind = "node";
  found.rect = {12, 6, 36, 36};
  found.source = "default.xml:4862";
  const platform::InspectorOverlay shallow = inspector_overlay(found, 240);
  EXPECT_EQ(shallow.outline, (platform::Rect{12, 6, 48, 42}));
  ASSERT_EQ(shallow.label.size(), static_cast<size_t>(shallow.label_width) * shallow.label_height);
  EXPECT_LE(shallow.label_width, 240);
  // The text is drawn: not every pixel is the background.
  EXPECT_NE(std::count(shallow.label.begin(), shallow.label.end(), shallow.label.front()),
            static_cast<long>(shallow.label.size()));

  // Long names are cut at the screen's width; a deep element lists its
  // nearest parents, not all of them.
  found.name = std::string(300, 'W');
  for (int i = 0; i < 20; ++i) found.path.push_back("parent" + std::to_string(i) + " node");
  const platform::InspectorOverlay deep = inspector_overlay(found, 240);
  EXPECT_EQ(deep.label_width, 240);
  EXPECT_GT(deep.label_height, shallow.label_height);
  EXPECT_LT(deep.label_height, shallow.label_height * 5);
}

}  // namespace
