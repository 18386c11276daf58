// The catalogues over the device's own settings libraries, loaded with the
// host's loader, and the shell's pictures: what a fresh device offers, and a
// library dropped into \Windows joining the settings at the next start.
#include <gtest/gtest.h>

#include "home/catalogue_parts.h"
#include "home/document.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace lv;

class CatalogueDeviceTest : public testing_support::DeviceTest {
 protected:
  CatalogueParts& start() {
    document_.reset();
    auto parts =
        std::make_unique<CatalogueParts>(0, device_applet_loader(), shell_icon_source(), shell_icon_source());
    CatalogueParts& ref = *parts;
    document_ = std::make_unique<Document>(std::move(parts));
    return ref;
  }
  void TearDown() override {
    document_.reset();
    platform::set_current_profile(saved_profile_);
  }
  platform::DeviceProfile saved_profile_ = platform::current_profile();
  std::unique_ptr<Document> document_;
};

TEST_F(CatalogueDeviceTest, AFreshDeviceOffersTheAppletsOfItsLibrariesWithTheirPictures) {
  CatalogueParts& parts = start();
  const Catalogue& settings = parts.settings();
  ASSERT_TRUE(settings.contains(u"cplmain.cpl,23"));
  EXPECT_EQ(settings.at(u"cplmain.cpl,16").name, u"Clock & Alarms");
  EXPECT_EQ(settings.at(u"backlight.cpl,0").name, u"Backlight");
  EXPECT_TRUE(settings.contains(u"wifisettings.cpl,0"));
  EXPECT_TRUE(settings.contains(u"devinfo.cpl,0"));
  // No icon, a failing initialisation, no entry point: not offered.
  EXPECT_FALSE(settings.contains(u"devinfo.cpl,1"));
  EXPECT_FALSE(settings.contains(u"radioinit.cpl,0"));
  for (const auto& [key, item] : settings) EXPECT_FALSE(key.starts_with(u"cplres.cpl"));
  // Every offered applet has its library's picture.
  for (const auto& [key, item] : settings)
    if (!key.starts_with(u"Applet")) {
      EXPECT_NE(parts.icon_list()->icon_for_key(key), nullptr);
    }
  // The status kinds found their applets on the first start.
  EXPECT_EQ(parts.applet_for_kind(u"clock"), u"cplmain.cpl,16");
  EXPECT_EQ(parts.applet_for_kind(u"bluetooth"), u"cplmain.cpl,23");
  EXPECT_FALSE(parts.applet_for_kind(u"battery").empty());

  // Every Start-menu program is listed with the shell's picture.
  parts.build_applications_catalogue();
  const auto& calc = parts.applications().at(u"Appletcalc");
  EXPECT_NE(parts.icon_list()->icon_for_key(calc.shortcut), nullptr);
}

TEST_F(CatalogueDeviceTest, OnTheSghI900TheMakersOwnLibraryServesTheBattery) {
  const platform::DeviceProfile* model = platform::find_device_profile("sgh-i900");
  ASSERT_NE(model, nullptr);
  platform::set_current_profile(*model);
  CatalogueParts& parts = start();
  EXPECT_EQ(parts.device_model(), u"SGH-i900");
  EXPECT_EQ(parts.applet_for_kind(u"battery"), u"seccplmain.cpl,2");
  EXPECT_EQ(parts.settings().at(u"seccplmain.cpl,2").kind, u"battery");
}

TEST_F(CatalogueDeviceTest, ALibraryDroppedIntoWindowsShowsUpAtTheNextStart) {
  start();
  EXPECT_FALSE(start().settings().contains(u"mysettings.cpl,0"));
  const auto bytes = platform::read_whole_file(u"\\Windows\\backlight.cpl");
  ASSERT_TRUE(bytes);
  ASSERT_TRUE(platform::write_whole_file(u"\\Windows\\MySettings.cpl", bytes->data(), bytes->size()));
  CatalogueParts& parts = start();
  ASSERT_TRUE(parts.settings().contains(u"mysettings.cpl,0"));
  EXPECT_EQ(parts.settings().at(u"mysettings.cpl,0").name, u"Backlight");
  EXPECT_NE(parts.icon_list()->icon_for_key(u"mysettings.cpl,0"), nullptr);
}

}  // namespace
