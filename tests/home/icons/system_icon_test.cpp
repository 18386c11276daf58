// The holder of a program's system icon: its size from the system, and the
// paint that keeps every pixel the icon changed away from the key colour.
#include "home/icons/system_icon.h"

#include <gtest/gtest.h>

#include "gfx/pixel.h"
#include "tests/testing/temp_device.h"

namespace {

using lv::Pixel;
using lv::ShellIcon;
using lv::SystemIconElement;

TEST(SystemIconSize, AZeroMetricGives32By32) {
  EXPECT_EQ(lv::system_icon_size(0, 32), (lv::Size{32, 32}));
  EXPECT_EQ(lv::system_icon_size(32, 0), (lv::Size{32, 32}));
  EXPECT_EQ(lv::system_icon_size(64, 64), (lv::Size{64, 64}));
}

class SystemIconTest : public testing_support::DeviceTest {
 protected:
  // A 4x4 icon: the left half covered with `colour`, the right half untouched.
  static ShellIcon half_icon(Pixel colour) {
    std::vector<Pixel> pixels(16, colour);
    std::vector<uint8_t> mask(16, 0);
    for (int y = 0; y < 4; ++y) mask[y * 4] = mask[y * 4 + 1] = 1;
    return ShellIcon({4, 4}, pixels, mask);
  }
  void place(SystemIconElement& element) { lv::layout_root(element, 4, 4); }
};

TEST_F(SystemIconTest, AnIconOfTheKeyColourStillShows) {
  const ShellIcon icon = half_icon(lv::kKeyColor);
  SystemIconElement element;
  element.set_hicon(&icon, false);
  place(element);
  lv::RenderSurface surface(lv::Size{8, 8});
  lv::fill(surface, {0, 0, 8, 8}, 0, 0, 255);
  const Pixel background = surface.target()->at(0, 0);
  lv::draw_element(element, surface, {2, 2});
  for (int y = 2; y < 6; ++y) {
    EXPECT_EQ(surface.target()->at(2, y), static_cast<Pixel>(lv::kKeyColor | lv::kOpaqueBit));
    EXPECT_NE(surface.target()->at(3, y), lv::kKeyColor);
    // Where the icon drew nothing the background stays exactly as it was.
    EXPECT_EQ(surface.target()->at(4, y), background);
  }
  EXPECT_EQ(surface.target()->at(0, 0), background);
}

TEST_F(SystemIconTest, ThePaintKeepsToTheClip) {
  const ShellIcon icon = half_icon(0x1234);
  SystemIconElement element;
  element.set_hicon(&icon, false);
  place(element);
  lv::RenderSurface surface(lv::Size{8, 8});
  lv::fill(surface, {0, 0, 8, 8}, 0, 0, 0);
  {
    const lv::ClipScope clip(surface, {0, 0}, {3, 8});
    lv::draw_element(element, surface, {2, 2});
  }
  EXPECT_EQ(surface.target()->at(2, 2), static_cast<Pixel>(0x1234 | lv::kOpaqueBit));
  EXPECT_EQ(surface.target()->at(3, 2), 0);  // outside the clip
  // Partly off the target: nothing is read or written outside it.
  lv::draw_element(element, surface, {6, -2});
  EXPECT_EQ(surface.target()->at(6, 0), static_cast<Pixel>(0x1234 | lv::kOpaqueBit));
}

TEST_F(SystemIconTest, SetHiconResizesOnlyForANewIcon) {
  const ShellIcon a = half_icon(1), b = half_icon(2);
  SystemIconElement element;
  const lv::Size system = element.icon_size();
  EXPECT_EQ(system, (lv::Size{32, 32}));  // the default profile's 96 dpi
  element.set_hicon(&a, false);
  element.clear_dirty();
  element.set_hicon(&a, true);  // the same icon: nothing happens
  EXPECT_FALSE(element.dirty());
  element.set_hicon(&b, true);
  EXPECT_TRUE(element.dirty());
  EXPECT_EQ(element.hicon(), &b);
}

}  // namespace
