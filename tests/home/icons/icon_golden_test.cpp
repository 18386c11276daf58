// The default skin's icons and a page of them, drawn at 96 and 192 dpi.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "home/icons/icon_clock.h"
#include "home/icons/icon_page.h"
#include "tests/home/icons/icon_fixture.h"
#include "tests/testing/golden.h"

namespace {

// The dpi is 96 << shift, so shift 0 reads "icons-96.png" and shift 1 reads "icons-192.png", both
// under the source tree's golden directory.
std::filesystem::path golden(const std::string& name, int shift) {
  return std::filesystem::path(LUMIVALE_SOURCE_DIR) / "tests/home/icons/golden" /
         (name + "-" + std::to_string(96 << shift) + ".png");
}

// from_parts returns an optional, which is dereferenced without a check for these fixed parts.
lv::DateTime golden_time() {
  return *lv::DateTime::from_parts({2009, 6, 15, 9, 41, 0});
}

// The clock icon shows a known time.
class IconGolden : public testing_support::IconTest, public ::testing::WithParamInterface<int> {
 protected:
  // The clock icon reads this fixed time for the fixture's lifetime. The destructor clears it
  // again.
  IconGolden() { lv::set_icon_clock(golden_time); }
  ~IconGolden() override { lv::set_icon_clock(nullptr); }
};

TEST_P(IconGolden, IconsOfSeveralKinds) {
  const int shift = GetParam();
  ASSERT_TRUE(load_bundled_skin("default", shift));
  // Each cell is 60x64 scaled by the shift. The screen is four cells wide, one for each type in
  // the loop, and is drawn left to right.
  const lv::Size cell{60 << shift, 64 << shift};
  lv::RenderSurface screen(lv::Size{cell.width * 4, cell.height});
  lv::fill(screen, {0, 0, screen.size().width, screen.size().height}, 30, 50, 80);
  int x = 0;
  for (std::u16string_view type : {u"plus", u"sms", u"camera", u"battery"}) {
    auto made = icon(type);
    ASSERT_NE(made, nullptr);
    // The sms counter and the camera badge are set so that those states appear in the picture.
    if (type == u"sms") made->set_counter(3);
    if (type == u"camera") made->show_delete_badge(true);
    lv::layout_root(*made, cell.width, cell.height);
    lv::draw_element(*made, screen, {x, 0});
    x += cell.width;
  }
  testing_support::expect_matches_golden(screen, golden("icons", shift));
}

TEST_P(IconGolden, AFullPage) {
  const int shift = GetParam();
  ASSERT_TRUE(load_bundled_skin("default", shift));
  // The calendar icon writes the weekday from the language.
  ASSERT_TRUE(properties_.language().load(lv::expand_path(u"%app_path%/english.lng")));
  lv::IconPage page;
  ASSERT_TRUE(page.load_from_skin(properties_, u"IconPage"));
  const lv::Size size{240 << shift, 320 << shift};
  lv::layout_root(page, size.width, size.height);
  int slot = 0;
  for (std::u16string_view type : lv::sample_types()) {
    // Slots fill from 0 on the first page until the page's capacity, even if there are more sample
    // types.
    if (slot == page.capacity()) break;
    ASSERT_TRUE(page.insert(0, slot++, icon(type)));
  }
  // A single ten-second tick lets new icons finish travelling to their slots before the drawing.
  page.tick(10.0);
  lv::RenderSurface screen(size);
  lv::fill(screen, {0, 0, size.width, size.height}, 30, 50, 80);
  lv::draw_element(page, screen, {0, 0});
  testing_support::expect_matches_golden(screen, golden("page", shift));
}

// Shifts 0 and 1 give the 96 and 192 dpi runs.
INSTANTIATE_TEST_SUITE_P(Densities, IconGolden, ::testing::Values(0, 1));

}  // namespace
