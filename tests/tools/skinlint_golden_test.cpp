// The screens the lint checks and the gallery shows, drawn from both bundled
// skins on a small and a VGA screen with the sample data and the sample
// clock, pixel for pixel. A change to a skin or to drawing that moves a
// pixel shows here: LUMIVALE_UPDATE_GOLDEN=1 rewrites the pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "base/display_config.h"
#include "base/paths.h"
#include "home/icons/home_kinds.h"
#include "home/icons/icon_clock.h"
#include "platform/profile.h"
#include "skin/properties.h"
#include "tests/testing/golden.h"
#include "tests/testing/skin_fixture.h"
#include "tools/skinlint_scenes.h"

namespace {

class ScreenGolden : public testing_support::DeviceTest,
                     public ::testing::WithParamInterface<std::tuple<std::string, std::string>> {
 protected:
  ScreenGolden() {
    lv::register_home_kinds();
    skinlint::use_sample_clock();
  }
  ~ScreenGolden() override {
    lv::set_icon_clock(nullptr);
    lv::unregister_home_kinds();
  }
  testing_support::ToolkitKinds kinds_;
};

TEST_P(ScreenGolden, ChosenScreens) {
  const auto& [skin, profile_name] = GetParam();
  const platform::DeviceProfile* profile = platform::find_device_profile(profile_name);
  ASSERT_NE(profile, nullptr);
  lv::Properties properties;
  ASSERT_TRUE(testing_support::load_bundled_skin(properties, skin, lv::scale_shift_for_dpi(profile->dpi)));
  ASSERT_TRUE(properties.language().load(lv::expand_path(u"%app_path%/english.lng")));
  for (const char* name :
       {"home", "lock", "plusmenu", "contacts", "card", "calendar", "tasks", "finder", "guide"}) {
    SCOPED_TRACE(name);
    const skinlint::SceneSpec* spec = skinlint::find_scene(name);
    ASSERT_NE(spec, nullptr);
    const auto scene =
        skinlint::build_scene(properties, *spec, profile->screen_width, profile->screen_height, 0);
    ASSERT_NE(scene, nullptr);
    lv::RenderSurface screen(lv::Size{profile->screen_width, profile->screen_height});
    scene->draw(screen);
    testing_support::expect_matches_golden(screen, std::filesystem::path(LUMIVALE_SOURCE_DIR) /
                                                       "tests/tools/golden" /
                                                       (skin + "-" + profile_name + "-" + name + ".png"));
  }
}

INSTANTIATE_TEST_SUITE_P(Skins, ScreenGolden,
                         ::testing::Combine(::testing::Values("default", "light"),
                                            ::testing::Values("pocketpc", "vga")),
                         [](const auto& param_info) {
                           return std::get<0>(param_info.param) + "_" + std::get<1>(param_info.param);
                         });

}  // namespace
