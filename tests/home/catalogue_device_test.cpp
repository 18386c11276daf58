// The catalogues over the device's own settings libraries, loaded with the
// host's loader, and the shell's pictures: what a fresh device offers, and a
// library dropped into \Windows joining the settings at the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "home/catalogue_parts.h"
#include "home/document.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/unicode.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace lv;

// Each start builds a fresh document over the device's real settings libraries and the shell's
// icons, then builds the settings catalogue.
class CatalogueDeviceTest : public testing_support::DeviceTest {
 protected:
  CatalogueParts& start() {
    // The previous document is destroyed before the new one is made, so two starts never overlap.
    document_.reset();
    ::setenv("LUMIVALE_CPL_TIMEOUT_MS", "500", 1);
    // The 500 ms per-library limit is set only while the parts and document are constructed and is
    // removed before build_settings, yet the log reports 500 ms, so the value is read during
    // construction.
    auto parts =
        std::make_unique<CatalogueParts>(0, device_applet_asker(), shell_icon_source(), shell_icon_source());
    CatalogueParts& ref = *parts;
    document_ = std::make_unique<Document>(std::move(parts));
    ::unsetenv("LUMIVALE_CPL_TIMEOUT_MS");
    ref.build_settings();
    return ref;
  }
  // Skips the two-byte mark at the start of the log. Each following pair of bytes is one UTF-16
  // unit, low byte first, and a lone last byte is dropped.
  std::u16string device_log() const {
    std::ifstream in(device_.host(u"\\Program Files\\Lumivale\\device.log"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(
          static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return text;
  }
  // The document is destroyed before the saved profile is restored.
  void TearDown() override {
    document_.reset();
    platform::set_current_profile(saved_profile_);
  }
  // Taken when the fixture is built, before a test changes the profile.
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

  // Every Start-menu program is listed with the shell's picture, made when
  // the chooser shows its row.
  parts.build_applications_catalogue();
  const auto& calc = parts.applications().at(u"Appletcalc");
  EXPECT_NE(parts.icon_list()->load_icon_for_key(calc.shortcut), nullptr);
}

TEST_F(CatalogueDeviceTest, OnTheSghI900TheMakersOwnLibraryServesTheBattery) {
  // Under this profile the reported model changes, and the status table then gives the battery to
  // that model's own library.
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
  // The second start still sees no such library, because nothing has been copied yet.
  EXPECT_FALSE(start().settings().contains(u"mysettings.cpl,0"));
  const auto bytes = platform::read_whole_file(u"\\Windows\\backlight.cpl");
  ASSERT_TRUE(bytes);
  // A copy of backlight.cpl goes in under a mixed-case name. Its key uses the lower-case file
  // name, and its applet keeps the name Backlight.
  ASSERT_TRUE(platform::write_whole_file(u"\\Windows\\MySettings.cpl", bytes->data(), bytes->size()));
  CatalogueParts& parts = start();
  ASSERT_TRUE(parts.settings().contains(u"mysettings.cpl,0"));
  EXPECT_EQ(parts.settings().at(u"mysettings.cpl,0").name, u"Backlight");
  EXPECT_NE(parts.icon_list()->icon_for_key(u"mysettings.cpl,0"), nullptr);
}

TEST_F(CatalogueDeviceTest, FaultyLibrariesAreNamedAndLeftOutAndNotAskedAgainUntilTheyChange) {
  const std::filesystem::path windows = device_.host(u"\\Windows");
  // The working test library, six faulty ones and one with an oversized count go into \Windows
  // before the first start.
  std::filesystem::copy_file(LUMIVALE_TEST_APPLET, windows / "testapplet.cpl");
  const char* faulty[] = {"init_crash.cpl",  "ctor_abort.cpl",     "exit_zero.cpl",
                          "count_hangs.cpl", "overlong_write.cpl", "slow_inquiry.cpl"};
  for (const char* file : faulty)
    std::filesystem::copy_file(std::filesystem::path(LUMIVALE_FAULTY_APPLETS_DIR) / file, windows / file);
  std::filesystem::copy_file(std::filesystem::path(LUMIVALE_FAULTY_APPLETS_DIR) / "huge_count.cpl",
                             windows / "huge_count.cpl");
  CatalogueParts& parts = start();
  const Catalogue& settings = parts.settings();
  // The good libraries' applets, and those of the one that only over-counts.
  EXPECT_EQ(settings.at(u"testapplet.cpl,1").name, u"Second Test Applet");
  EXPECT_NE(parts.icon_list()->icon_for_key(u"testapplet.cpl,1"), nullptr);
  EXPECT_TRUE(settings.contains(u"cplmain.cpl,23"));
  // huge_count.cpl reports the largest int as its count and only the first 64 indices are asked.
  // Index 1 is offered and index 2 is not.
  EXPECT_TRUE(settings.contains(u"huge_count.cpl,1"));
  EXPECT_FALSE(settings.contains(u"huge_count.cpl,2"));
  for (const char* file : faulty) {
    const std::u16string name = platform::from_utf8(file);
    for (const auto& [key, item] : settings) EXPECT_FALSE(key.starts_with(name)) << file;
    // Each faulty library offers nothing and is named in the device log with the reason it failed.
    EXPECT_NE(device_log().find(u"Cpl: " + name + u" failed: "), std::u16string::npos) << file;
  }
  EXPECT_NE(device_log().find(u"Cpl: count_hangs.cpl failed: no answer within 500 ms"), std::u16string::npos);
  EXPECT_NE(device_log().find(u"Cpl: huge_count.cpl count: 2147483647 (the first 64 asked)"),
            std::u16string::npos);

  // The next start asks none of them: no time is spent on the hanging ones.
  CatalogueParts& again = start();
  // On the second start the good library is still offered, and each faulty one is logged as having
  // failed earlier instead of being asked again.
  EXPECT_TRUE(again.settings().contains(u"testapplet.cpl,0"));
  for (const char* file : faulty)
    EXPECT_NE(device_log().find(u"Cpl: " + platform::from_utf8(file) + u" failed earlier: "),
              std::u16string::npos)
        << file;
}

}  // namespace
