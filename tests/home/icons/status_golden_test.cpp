// The status icons drawn in a known phone state: a page of them, and a strip
// of the forms each state takes (battery, profile, rotation, weather, signal),
// in both bundled skins at 96 and 192 dpi.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "base/registry.h"
#include "device/device_control.h"
#include "gfx/render_surface.h"
#include "home/icons/icon_page.h"
#include "platform/device.h"
#include "platform/phone/phone.h"
#include "platform/programs/companions.h"
#include "platform/programs/weather_service.h"
#include "tests/home/icons/status_fixture.h"
#include "tests/testing/golden.h"

namespace {

using platform::phone::Counter;

std::filesystem::path golden(const std::string& name, const std::string& skin, int shift) {
  return std::filesystem::path(LUMIVALE_SOURCE_DIR) / "tests/home/icons/golden" /
         (name + (skin == "default" ? "" : "-" + skin) + "-" + std::to_string(96 << shift) + ".png");
}

class StatusGolden : public testing_support::StatusIconTest,
                     public ::testing::WithParamInterface<std::tuple<std::string, int>> {
 protected:
  void SetUp() override {
    StatusIconTest::SetUp();
    ASSERT_TRUE(load_bundled_skin(skin(), shift()));
    ASSERT_TRUE(properties_.language().load(lv::expand_path(u"%app_path%/english.lng")));
    testing_support::g_now = testing_support::at(2009, 6, 15, 9, 41);
    // The known phone: messages waiting, a charging battery, a good signal.
    ASSERT_TRUE(platform::phone::set_counter(Counter::sms, 12));
    ASSERT_TRUE(platform::phone::set_counter(Counter::email, 3));
    ASSERT_TRUE(platform::phone::set_counter(Counter::missed_calls, 2));
    ASSERT_TRUE(platform::phone::set_counter(Counter::im, 0));
    ASSERT_TRUE(platform::phone::set_counter(Counter::tasks, 7));
    ASSERT_TRUE(platform::phone::set_battery(60, platform::battery::charging));
    ASSERT_TRUE(platform::phone::set_operator(u"Northwind"));
    ASSERT_TRUE(platform::phone::set_signal(75));
    ASSERT_TRUE(platform::phone::set_memory_load(42));
    ASSERT_TRUE(platform::phone::set_alarm(true));
    ASSERT_TRUE(platform::phone::set_wifi(true));
    ASSERT_TRUE(platform::phone::set_cradled(false));
    ASSERT_TRUE(platform::phone::set_bluetooth_mode(1));
    lv::set_profile(lv::kProfileVibrate);
    // The weather as the daemon will publish it, published already.
    install(u"weather");
    quiet_weather_daemon();
    weather_.place = u"Oslo";
    weather_.temperature = u"21\u00B0";
    weather_.code = 32;
    weather_.show_icon = true;
    ASSERT_TRUE(platform::write_weather(weather_));
    ASSERT_TRUE(platform::publish_weather(weather_));
  }
  // Every new weather icon starts the daemon, which publishes the weather
  // file on its own time and could overwrite a state the test has just
  // published; here the daemon does nothing, so the states drawn are the
  // test's own.
  static void quiet_weather_daemon() {
    const platform::Companion& weather = *platform::find_companion(u"weather");
    const auto daemon =
        platform::Device::current()->host_path(std::u16string(weather.folder) + u"\\weatherdaemon.exe");
    ASSERT_TRUE(daemon);
    std::ofstream(*daemon, std::ios::trunc) << "#!/bin/sh\nexit 0\n";
    std::filesystem::permissions(*daemon, std::filesystem::perms::owner_all);
  }
  const std::string& skin() const { return std::get<0>(GetParam()); }
  int shift() const { return std::get<1>(GetParam()); }
  lv::Size cell() const { return {60 << shift(), 64 << shift()}; }
  void draw(lv::PageIcon& icon, lv::RenderSurface& screen, int column, int row) {
    lv::layout_root(icon, cell().width, cell().height);
    lv::draw_element(icon, screen, {column * cell().width, row * cell().height});
  }
  lv::RenderSurface background(lv::Size size) {
    lv::RenderSurface screen(size);
    if (skin() == "default")
      lv::fill(screen, {0, 0, size.width, size.height}, 30, 50, 80);
    else
      lv::fill(screen, {0, 0, size.width, size.height}, 226, 234, 244);
    return screen;
  }

  platform::Weather weather_;
};

TEST_P(StatusGolden, APageOfStatusIcons) {
  lv::IconPage page;
  ASSERT_TRUE(page.load_from_skin(properties_, u"IconPage"));
  const lv::Size size{240 << shift(), 320 << shift()};
  lv::layout_root(page, size.width, size.height);
  // The light skin keeps a strip below the labels for the page dots: four rows.
  if (skin() == "light") page.set_grid(4, 4, 16);
  const std::u16string_view types[] = {
      u"plus",    u"phone",           u"sms",      u"email",      u"pmsnlauncher",
      u"tasks",   u"battery",         u"memory",   u"clock",      u"operator",
      u"profile", u"bluetoothstatus", u"wifi",     u"activesync", u"sscreenrotation",
      u"weather", u"devicesleep",     u"bluetooth"};
  for (int slot = 0; slot < page.capacity(); ++slot) ASSERT_TRUE(page.insert(0, slot, icon(types[slot])));
  page.tick(10.0);
  lv::RenderSurface screen = background(size);
  lv::draw_element(page, screen, {0, 0});
  testing_support::expect_matches_golden(screen, golden("status-page", skin(), shift()));
}

TEST_P(StatusGolden, TheFormsOfEachState) {
  lv::RenderSurface screen = background({cell().width * 6, cell().height * 3});
  // Row 0: the battery normal, critical and charging; the signal without service; no alarm.
  const std::tuple<int, int> batteries[] = {
      {80, platform::battery::high}, {3, platform::battery::critical}, {45, platform::battery::charging}};
  int column = 0;
  for (const auto& [percent, flag] : batteries) {
    ASSERT_TRUE(platform::phone::set_battery(percent, flag));
    draw(*icon(u"battery"), screen, column++, 0);
  }
  ASSERT_TRUE(platform::phone::set_operator(std::nullopt));
  draw(*icon(u"operator"), screen, column++, 0);
  ASSERT_TRUE(platform::phone::set_alarm(false));
  draw(*icon(u"clock"), screen, column++, 0);
  ASSERT_TRUE(platform::phone::set_bluetooth_mode(0));
  ASSERT_TRUE(platform::phone::set_wifi(false));
  draw(*icon(u"bluetoothstatus"), screen, column++, 0);
  // Row 1: the three profiles and the three turns of the screen.
  column = 0;
  for (int p : {lv::kProfileRing, lv::kProfileVibrate, lv::kProfileSilent}) {
    lv::set_profile(p);
    draw(*icon(u"profile"), screen, column++, 1);
  }
  for (int degrees : {270, 0, 90}) {
    lv::set_display_orientation(degrees);
    draw(*icon(u"sscreenrotation"), screen, column++, 1);
  }
  lv::set_display_orientation(0);
  // Row 2: the weather as pictures, as the temperature, not known; Wi-Fi off.
  column = 0;
  for (const auto& [code, show_icon, temperature] :
       {std::tuple{11, true, u"9\u00B0"}, std::tuple{14, true, u"-3\u00B0"},
        std::tuple{26, false, u"-12\u00B0"}, std::tuple{-1, true, u""}}) {
    weather_.code = code;
    weather_.show_icon = show_icon;
    weather_.temperature = temperature;
    ASSERT_TRUE(platform::write_weather(weather_));
    ASSERT_TRUE(platform::publish_weather(weather_));
    draw(*icon(u"weather"), screen, column++, 2);
  }
  draw(*icon(u"wifi"), screen, column++, 2);
  ASSERT_TRUE(platform::uninstall_companion(*platform::find_companion(u"weather")));
  draw(*icon(u"weather"), screen, column++, 2);
  testing_support::expect_matches_golden(screen, golden("status-forms", skin(), shift()));
}

INSTANTIATE_TEST_SUITE_P(SkinsAndDensities, StatusGolden,
                         ::testing::Combine(::testing::Values("default", "light"), ::testing::Values(0, 1)),
                         [](const auto& p) {
                           return std::get<0>(p.param) + "_" + std::to_string(96 << std::get<1>(p.param));
                         });

}  // namespace
