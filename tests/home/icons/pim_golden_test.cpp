// The calendar and contact icons drawn: the calendar's leaf with the
// weekday, the day and the badge of coming appointments; contacts with a
// landscape photo cut to the frame, a small photo centred on the background,
// no photo (the skin's face) and one deleted from the phone (the bad
// picture); in both bundled skins at 96 and 192 dpi.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "gfx/render_surface.h"
#include "tests/home/icons/pim_fixture.h"
#include "tests/testing/golden.h"

namespace {

namespace pim = platform::pim;
using testing_support::at;
using testing_support::g_now;
using testing_support::gradient_png;
using testing_support::kHour;

class PimGolden : public testing_support::PimIconTest,
                  public ::testing::WithParamInterface<std::tuple<std::string, int>> {
 protected:
  std::string skin_name() const override { return std::get<0>(GetParam()); }
  int scale_shift() const override { return std::get<1>(GetParam()); }
};

TEST_P(PimGolden, CalendarAndContacts) {
  const int shift = scale_shift();
  g_now = at(2009, 6, 15, 9, 41);
  const uint64_t now = g_now.units();
  add_appointment(u"stand-up", now + kHour, now + 2 * kHour);
  add_appointment(u"dentist", now + 5 * kHour, now + 6 * kHour);
  const uint32_t wide = add_contact(u"Ann", u"Lee");
  ASSERT_TRUE(store_->write_stream(wide, pim::prop::picture, gradient_png(200, 100)));
  const uint32_t small = add_contact(u"Bo", u"Berg");
  ASSERT_TRUE(store_->write_stream(small, pim::prop::picture, gradient_png(24, 18)));
  const uint32_t plain = add_contact(u"", u"", u"Northwind");
  const uint32_t gone = add_contact(u"Cy", u"Dahl");
  start();
  ASSERT_TRUE(store_->remove(gone));
  notice(pim::notice::deleted_remote, gone, pim::kFolderContacts);

  std::vector<lv::PageIcon*> strip = {&calendar(), &contact(wide), &contact(small), &contact(plain),
                                      &contact(gone)};
  const lv::Size cell{60 << shift, 64 << shift};
  lv::RenderSurface screen(lv::Size{cell.width * static_cast<int>(strip.size()), cell.height});
  if (skin_name() == "default")
    lv::fill(screen, {0, 0, screen.size().width, screen.size().height}, 30, 50, 80);
  else
    lv::fill(screen, {0, 0, screen.size().width, screen.size().height}, 226, 234, 244);
  for (size_t i = 0; i < strip.size(); ++i) {
    lv::layout_root(*strip[i], cell.width, cell.height);
    lv::draw_element(*strip[i], screen, {static_cast<int>(i) * cell.width, 0});
  }
  const std::string name = "pim-icons" + (skin_name() == "default" ? "" : "-" + skin_name());
  testing_support::expect_matches_golden(screen, std::filesystem::path(LUMIVALE_SOURCE_DIR) /
                                                     "tests/home/icons/golden" /
                                                     (name + "-" + std::to_string(96 << shift) + ".png"));
}

INSTANTIATE_TEST_SUITE_P(SkinsAndDensities, PimGolden,
                         ::testing::Combine(::testing::Values("default", "light"), ::testing::Values(0, 1)),
                         [](const auto& p) {
                           return std::get<0>(p.param) + "_" + std::to_string(96 << std::get<1>(p.param));
                         });

}  // namespace
