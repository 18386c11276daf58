// The launcher document's catalogues over a fresh device: the settings
// libraries answered by applets in the test process, the Start menu's real
// shortcut files, the registry's status-kind values and the device report.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "base/folder_walker.h"
#include "base/registry.h"
#include "base/system_info.h"
#include "home/applet_cache.h"
#include "home/catalogue_parts.h"
#include "home/document.h"
#include "home/icons/icon_list_file.h"
#include "home/status_kind_table.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "tests/home/fake_applets.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace lv;
using namespace testing_support;

// status_kind_for maps a model and an applet reference to a status kind, or to empty. A rule that
// names models applies only when the model text matches one of them whole and with its case. Other
// rules apply to any model, the empty one included, and match the whole reference, so
// cplmain.cpl,170 does not match cplmain.cpl,17.
TEST(StatusKindTable, TheModelDecidesOnlyWhereARuleNamesModels) {
  struct Case {
    std::u16string_view model, applet, kind;
  };
  const Case cases[] = {
      {u"SGH-i900", u"seccplmain.cpl,2", u"battery"},
      {u"Generic", u"seccplmain.cpl,2", u""},
      {u"sgh-i900", u"seccplmain.cpl,2", u""},  // whole text, exactly
      {u"Generic", u"powerext.cpl,0", u"battery"},
      {u"SGH-i900", u"powerext.cpl,0", u"battery"},
      {u"HERM100", u"mycpl.cpl,1", u"battery"},
      {u"HERM100", u"mycpl.cpl,7", u""},
      {u"Palm Treo 800w", u"plmocpl.cpl,0", u"operator"},
      {u"Generic", u"plmocpl.cpl,0", u""},
      {u"", u"cplmain.cpl,20", u"operator"},
      {u"Generic", u"cplmain.cpl,23", u"bluetooth"},
      {u"Generic", u"cplmain.cpl,4", u"memory"},
      {u"Generic", u"cplmain.cpl,16", u"clock"},
      {u"Generic", u"cplmain.cpl,17", u"wifi"},
      {u"Generic", u"wifisettings.cpl,0", u"wifi"},
      {u"Generic", u"cplmain.cpl,170", u""},
      {u"Generic", u"AppletProfile", u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(status_kind_for(c.model, c.applet), c.kind)
        << std::string(c.model.begin(), c.model.end()) << " / "
        << std::string(c.applet.begin(), c.applet.end());
}

class CatalogueTest : public DeviceTest {
 protected:
  // Before each test the fake libraries are reset and filled. cplmain.cpl gets 24 applets with
  // icons 100 to 123, and noicon.cpl gets one applet with icon 0 and one with icon 7.
  void SetUp() override {
    clear_fake_libraries();
    saved_profile_ = platform::current_profile();
    auto& libs = fake_libraries();
    for (int i = 0; i < 24; ++i) {
      const std::string n = "Applet " + std::to_string(i);
      libs[u"cplmain.cpl"].applets.push_back(
          {std::u16string(n.begin(), n.end()), static_cast<uint32_t>(100 + i)});
    }
    libs[u"seccplmain.cpl"].applets = {{u"Sec0"}, {u"Sec1"}, {u"SecPower"}};
    libs[u"powerext.cpl"].applets = {{u"Power"}};
    libs[u"noicon.cpl"].applets = {{u"Hidden", 0}, {u"Shown", 7}};
    // Each of these three libraries has one setting cleared, the first being init_ok, and none of
    // them may add an applet.
    libs[u"badinit.cpl"] = FakeLibrary{{{u"Never"}}, false};
    libs[u"noentry.cpl"] = FakeLibrary{{{u"Never"}}, true, false};
    libs[u"unloadable.cpl"] = FakeLibrary{{{u"Never"}}, true, true, false};
    // The device image's own libraries give way to the fakes.
    for (const std::u16string& path : list_files(u"\\Windows", u"*.cpl", u"none", false))
      platform::delete_file(path);
    // The device image's libraries were deleted above, and each fake gets a file of its name in
    // \Windows. The mixed-case CplMain.CPL shows that keys use the lower-case name.
    for (const char16_t* file : {u"CplMain.CPL", u"seccplmain.cpl", u"powerext.cpl", u"noicon.cpl",
                                 u"badinit.cpl", u"noentry.cpl", u"unloadable.cpl"})
      write(u"\\Windows\\" + std::u16string(file), "library");
  }
  void TearDown() override {
    document_.reset();
    platform::set_current_profile(saved_profile_);
    clear_fake_libraries();
  }

  static void write(std::u16string_view path, std::string_view text) {
    ASSERT_TRUE(platform::write_whole_file(path, text.data(), text.size()));
  }
  // Only oem_info changes; the rest of the current profile stays.
  void set_model(std::u16string model) {
    platform::DeviceProfile profile = platform::current_profile();
    profile.oem_info = std::move(model);
    platform::set_current_profile(profile);
  }
  // The first icon source counts its asks per path into file_asks_, which the applications tests
  // read. The fake asker answers from fake_libraries().
  CatalogueParts& make_document() {
    auto parts = std::make_unique<CatalogueParts>(0, std::make_unique<FakeAppletAsker>(),
                                                  std::make_unique<CountingIconSource>(&file_asks_),
                                                  std::make_unique<CountingIconSource>());
    CatalogueParts& ref = *parts;
    document_ = std::make_unique<Document>(std::move(parts));
    return ref;
  }
  // Gives empty when the value is missing, because the read's result is ignored and value starts
  // empty.
  static std::u16string reg(std::u16string_view name) {
    std::u16string value;
    reg_read_string(kProductKey, name, value);
    return value;
  }
  // A log without the FF FE mark yields a marker text that no expectation matches. Otherwise each
  // pair of bytes, low byte first, makes one UTF-16 unit.
  std::u16string device_log() const {
    std::ifstream in(device_.host(u"\\Program Files\\Lumivale\\device.log"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0xFF || static_cast<uint8_t>(bytes[1]) != 0xFE)
      return u"<no byte-order mark>";
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      text.push_back(
          static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
    return text;
  }
  static bool contains(const std::u16string& text, std::u16string_view part) {
    return text.find(part) != std::u16string::npos;
  }

  platform::DeviceProfile saved_profile_;
  std::map<std::u16string, int> file_asks_;
  std::unique_ptr<Document> document_;
};

TEST_F(CatalogueTest, AFirstRunAssignsTheStatusKindsOfTheDeviceModelAndRemembersThem) {
  set_model(u"SGH-i900");
  CatalogueParts& parts = make_document();
  // The start asks no library; the first status icon's tap builds the catalogue.
  EXPECT_EQ(fake_libraries()[u"cplmain.cpl"].loads_seen, 0);
  EXPECT_EQ(reg(u"battery"), u"");
  // cplmain.cpl,3 and powerext.cpl,0 serve the battery too; the last in key order wins.
  EXPECT_EQ(parts.applet_for_kind(u"battery"), u"seccplmain.cpl,2");
  // The choice is written to the registry under kProductKey, one value per kind. The key order is
  // cplmain.cpl,3 < powerext.cpl,0 < seccplmain.cpl,2, since c < p < s.
  EXPECT_EQ(reg(u"battery"), u"seccplmain.cpl,2");
  EXPECT_EQ(reg(u"operator"), u"cplmain.cpl,20");
  EXPECT_EQ(reg(u"bluetooth"), u"cplmain.cpl,23");
  EXPECT_EQ(reg(u"memory"), u"cplmain.cpl,4");
  EXPECT_EQ(reg(u"clock"), u"cplmain.cpl,16");
  EXPECT_EQ(reg(u"wifi"), u"cplmain.cpl,17");
  EXPECT_EQ(parts.settings().at(u"cplmain.cpl,17").kind, u"wifi");
  EXPECT_EQ(parts.settings().at(u"cplmain.cpl,5").kind, u"setting");
  // No library applet serves the profile kind, so it has no applet here.
  EXPECT_EQ(parts.applet_for_kind(u"profile"), u"");
}

TEST_F(CatalogueTest, TheModelsBatteryAppletIsNoBatteryOnAnotherModelButPowerextIsOnAny) {
  set_model(u"Generic Phone");
  CatalogueParts& parts = make_document();
  parts.build_settings();
  // On another model the model-only rule does not apply, so this applet stays a plain setting.
  EXPECT_EQ(parts.settings().at(u"seccplmain.cpl,2").kind, u"setting");
  // cplmain.cpl,3 and powerext.cpl,0 both serve the battery: the last in key order wins.
  EXPECT_EQ(parts.settings().at(u"cplmain.cpl,3").kind, u"battery");
  EXPECT_EQ(parts.settings().at(u"powerext.cpl,0").kind, u"battery");
  // powerext.cpl,0 comes after cplmain.cpl,3 in key order, so it takes the registry value.
  EXPECT_EQ(reg(u"battery"), u"powerext.cpl,0");
  EXPECT_EQ(parts.applet_for_kind(u"battery"), u"powerext.cpl,0");
}

TEST_F(CatalogueTest, WithOnlyWifiInTheRegistryNothingElseIsAssigned) {
  // With a kind already in the registry, the first-run assignment gives none of the other kinds an
  // applet.
  ASSERT_TRUE(reg_write_string(kProductKey, u"wifi", u"noicon.cpl,1"));
  CatalogueParts& parts = make_document();
  parts.build_settings();
  EXPECT_EQ(parts.applet_for_kind(u"wifi"), u"noicon.cpl,1");
  for (std::u16string_view kind : {u"battery", u"operator", u"bluetooth", u"memory", u"clock"}) {
    EXPECT_EQ(parts.applet_for_kind(kind), u"");
    EXPECT_EQ(reg(kind), u"");
  }
  // The registry's choice gives the catalogue entry its kind.
  EXPECT_EQ(parts.settings().at(u"noicon.cpl,1").kind, u"wifi");
  // The table would call cplmain.cpl,17 wifi, but the registry's choice holds that kind.
  EXPECT_EQ(parts.settings().at(u"cplmain.cpl,17").kind, u"setting");
}

TEST_F(CatalogueTest, LibrariesThatCannotServeContributeNothingAndAreNotAskedAgain) {
  CatalogueParts& parts = make_document();
  parts.build_settings();
  const Catalogue& settings = parts.settings();
  for (const auto& [key, item] : settings) {
    EXPECT_FALSE(key.starts_with(u"badinit.cpl")) << std::string(key.begin(), key.end());
    EXPECT_FALSE(key.starts_with(u"noentry.cpl"));
    EXPECT_FALSE(key.starts_with(u"unloadable.cpl"));
  }
  // An applet without an icon is not offered; keys use the lower-case file name.
  EXPECT_FALSE(settings.contains(u"noicon.cpl,0"));
  EXPECT_EQ(settings.at(u"noicon.cpl,1").name, u"Shown");
  EXPECT_EQ(settings.at(u"cplmain.cpl,23").name, u"Applet 23");
  EXPECT_EQ(settings.at(u"cplmain.cpl,23").applet, u"cplmain.cpl,23");
  // 24 + 3 + 1 + 1 applets and the four built-in entries.
  EXPECT_EQ(settings.size(), 24u + 3 + 1 + 1 + 4);
  EXPECT_EQ(settings.at(u"AppletProfile").kind, u"profile");
  EXPECT_EQ(settings.at(u"AppletDeviceSleep").name, u"DeviceSleep");
  // library_count counts all seven files, the failing ones included.
  EXPECT_EQ(parts.library_count(), 7u);
  // Asking again changes nothing: no library is asked or initialised twice.
  document_->parts().prepare_settings(*document_);
  EXPECT_EQ(fake_libraries()[u"badinit.cpl"].inits, 1);
  EXPECT_EQ(fake_libraries()[u"cplmain.cpl"].inits, 1);
  EXPECT_EQ(fake_libraries()[u"unloadable.cpl"].loads_seen, 1);
  EXPECT_EQ(settings.size(), 33u);
  // Each applet's icon is in the icon list under its reference.
  ASSERT_NE(parts.icon_list()->icon_for_key(u"cplmain.cpl,0"), nullptr);
  // noicon.cpl,0 has icon 0 and is not offered, so it has no icon in the list either.
  EXPECT_EQ(parts.icon_list()->icon_for_key(u"noicon.cpl,0"), nullptr);
}

TEST_F(CatalogueTest, TheModelTextIsEmptyWhenItDoesNotFitTheQuerysBuffer) {
  // 1023 characters is the longest model text kept. One more gives an empty model, and the
  // report's first line then shows an empty name.
  set_model(std::u16string(1023, u'm'));
  EXPECT_EQ(device_model_text().size(), 1023u);
  set_model(std::u16string(1024, u'm'));
  EXPECT_EQ(device_model_text(), u"");
  CatalogueParts& parts = make_document();
  EXPECT_EQ(parts.device_model(), u"");
  EXPECT_TRUE(device_log().starts_with(u"Device Name \n"));
}

TEST_F(CatalogueTest, TheDeviceReportHoldsTheModelTheLibrariesAndTheFirstApplicationsBuild) {
  set_model(u"Test Model 1");
  CatalogueParts& parts = make_document();
  parts.build_settings();
  std::u16string log = device_log();
  // The report starts with the model, then one line per library with its path and count and one
  // line per applet with its name, info, index and icon. Icon 103 is 100 + 3 from SetUp.
  EXPECT_TRUE(log.starts_with(u"Device Name Test Model 1\nSettings applets :\n"))
      << std::string(log.begin(), log.begin() + 40);
  EXPECT_TRUE(contains(log, u"library_path: \\Windows\\CplMain.CPL Cpl: cplmain.cpl count: 24\n"));
  EXPECT_TRUE(contains(log, u"Name {Applet 3} Info {About Applet 3}  i=3 Icon=103\n"));
  // Applets with icon 0 are reported even though they are not offered. A library whose
  // initialisation failed has no count line.
  EXPECT_TRUE(contains(log, u"Name {Hidden} Info {About Hidden}  i=0 Icon=0\n"));
  EXPECT_FALSE(contains(log, u"badinit.cpl count"));
  EXPECT_FALSE(contains(log, u"Application applets :"));
  parts.build_applications_catalogue();
  log = device_log();
  EXPECT_TRUE(contains(log, u"Application applets :\nexe \\Windows\\Start Menu\\"));
  // The applications section is written only at the first applications build, so a second build
  // leaves the log the same size.
  const size_t size = log.size();
  parts.build_applications_catalogue();
  EXPECT_EQ(device_log().size(), size);
}

TEST_F(CatalogueTest, TheApplicationsCatalogueListsEachProgramOnceUnderItsAliasOrPath) {
  const std::u16string menu = u"\\Windows\\Start Menu\\";
  // Shortcut files under the Start menu: a plain one, one in a subfolder, one without a readable
  // target and one whose target is quoted.
  write(menu + u"icon.lnk", "17#\\Windows\\pword.exe");
  write(menu + u"Programs\\Games\\Pocket Calc.lnk", "17#\\Windows\\calc.exe");
  write(menu + u"Programs\\Games\\Broken.lnk", "no target here");
  write(menu + u"Dialer.lnk", "20#\"\\Windows\\cprog.exe\"");
  CatalogueParts& parts = make_document();
  parts.build_applications_catalogue();
  const Catalogue& apps = parts.applications();
  for (const auto& [key, item] : apps) {
    // Neither the icon shortcut nor the quoted cprog.exe target appears as a program.
    EXPECT_NE(item.name, u"icon");
    EXPECT_FALSE(item.target.ends_with(u"cprog.exe")) << std::string(key.begin(), key.end());
  }
  // Known programs are keyed Applet plus their alias and carry a kind and a display name.
  EXPECT_EQ(apps.at(u"AppletPhone").kind, u"phone");
  EXPECT_EQ(apps.at(u"AppletPhone").name, u"Phone");
  EXPECT_EQ(apps.at(u"AppletSms").kind, u"sms");
  EXPECT_EQ(apps.at(u"AppletEmail").name, u"Email");
  // Two shortcuts to the calculator: one entry, the later one found.
  EXPECT_EQ(apps.at(u"Appletcalc").kind, u"calc");
  EXPECT_EQ(apps.at(u"Appletcalc").shortcut, menu + u"Programs\\Games\\Pocket Calc.lnk");
  EXPECT_EQ(apps.at(u"Appletcalc").name, u"Pocket Calc");
  // A shortcut that cannot be read: under its own path, with no target.
  const std::u16string broken = menu + u"Programs\\Games\\Broken.lnk";
  ASSERT_TRUE(apps.contains(broken));
  EXPECT_EQ(apps.at(broken).kind, u"link");
  EXPECT_EQ(apps.at(broken).target, u"");
  // Building the catalogue, also again, asks for no picture: the chooser
  // asks for the rows it shows, each picture once.
  parts.build_applications_catalogue();
  // Building, even twice, asks for no icon file. The first load_icon_for_key asks the file once,
  // and the second uses what that ask returned.
  EXPECT_EQ(file_asks_[broken], 0);
  EXPECT_EQ(file_asks_[menu + u"Programs\\Calculator.lnk"], 0);
  EXPECT_EQ(parts.icon_list()->icon_for_key(broken), nullptr);
  for (int shown = 0; shown < 2; ++shown) EXPECT_NE(parts.icon_list()->load_icon_for_key(broken), nullptr);
  EXPECT_EQ(file_asks_[broken], 1);
  EXPECT_EQ(file_asks_[menu + u"icon.lnk"], 0);
  // The home screen asks for entries by key.
  EXPECT_EQ(document_->parts().catalogue_item(*document_, u"link", u"Appletcalc")->target,
            u"\\windows\\calc.exe");
  // An applications key is not found under the setting kind. A setting key is found, and that
  // catalogue is built on demand.
  EXPECT_FALSE(document_->parts().catalogue_item(*document_, u"setting", u"Appletcalc"));
  EXPECT_TRUE(document_->parts().catalogue_item(*document_, u"setting", u"cplmain.cpl,4"));
}

TEST_F(CatalogueTest, TheDefaultPagesGetTheKnownProgramsInKeyOrder) {
  CatalogueParts& parts = make_document();
  // default_program_items returns items for known programs, each with a shortcut.
  const auto items = parts.default_program_items(*document_);
  ASSERT_FALSE(items.empty());
  std::vector<std::u16string> kinds;
  for (const ItemRecord& item : items) {
    EXPECT_FALSE(item.shortcut.empty());
    kinds.push_back(item.kind);
  }
  // Keys "Applet" + alias sort by alias.
  EXPECT_TRUE(std::is_sorted(kinds.begin(), kinds.end()));
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), u"calc"), kinds.end());
  EXPECT_EQ(std::find(kinds.begin(), kinds.end(), u"phone"), kinds.end());
}

TEST_F(CatalogueTest, ShutdownWritesWindowedModeAndTheIconListFileWhichTheNextStartDoesNotTake) {
  {
    CatalogueParts& parts = make_document();
    parts.build_applications_catalogue();
    // The chooser showing every program.
    for (const auto& [key, item] : parts.applications())
      if (!item.shortcut.empty()) parts.icon_list()->load_icon_for_key(item.shortcut);
    // The chooser loading every program's picture and the settings build fill the icon list before
    // shutdown.
    parts.build_settings();
    // Destroying the document is the shutdown: it writes WindowedMode as 0 and writes the icon
    // list file.
    document_.reset();
  }
  uint32_t windowed = 7;
  EXPECT_TRUE(reg_read_dword(kProductKey, u"WindowedMode", windowed));
  EXPECT_EQ(windowed, 0u);
  const auto written = read_icon_list_file(icon_list_file_path());
  EXPECT_FALSE(written.damaged);
  // The file holds more than 30 entries, sorted by key.
  EXPECT_GT(written.entries.size(), 30u);
  EXPECT_TRUE(std::is_sorted(written.entries.begin(), written.entries.end(),
                             [](const auto& a, const auto& b) { return a.key < b.key; }));
  // The next start begins with an empty map: the applets' icons are entered afresh.
  CatalogueParts& again = make_document();
  EXPECT_EQ(again.icon_list()->icon_count(), again.icon_list()->entries().size());
}

TEST_F(CatalogueTest, AnAppletIconAsksOnlyItsOwnLibraryAndTheStartNone) {
  CatalogueParts& parts = make_document();
  // Making the document loads no library.
  for (const auto& [name, library] : fake_libraries()) EXPECT_EQ(library.loads_seen, 0);
  // The built-in entries are there from the start.
  EXPECT_EQ(parts.settings().size(), 4u);
  // Asking for one setting item loads only the library named in its key and enters that applet's
  // icon.
  const auto item = document_->parts().catalogue_item(*document_, u"setting", u"cplmain.cpl,3");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->name, u"Applet 3");
  EXPECT_NE(parts.icon_list()->icon_for_key(u"cplmain.cpl,3"), nullptr);
  // A key whose file part is a pattern finds nothing and loads nothing more.
  EXPECT_FALSE(document_->parts().catalogue_item(*document_, u"setting", u"*.cpl,0"));
  for (const auto& [name, library] : fake_libraries())
    EXPECT_EQ(library.loads_seen, name == u"cplmain.cpl" ? 1 : 0) << std::string(name.begin(), name.end());
  // The whole catalogue asks the others, not cplmain.cpl again.
  EXPECT_EQ(document_->parts().catalogue(u"setting")->size(), 33u);
  EXPECT_EQ(fake_libraries()[u"cplmain.cpl"].loads_seen, 1);
  EXPECT_EQ(fake_libraries()[u"badinit.cpl"].loads_seen, 1);
}

TEST_F(CatalogueTest, WhatWasLearnedIsKeptUntilTheLibraryChanges) {
  make_document().build_settings();
  document_.reset();
  // A second document, built after the first one shut down, answers from what the first learned.
  CatalogueParts& again = make_document();
  again.build_settings();
  // Nothing was asked again: the answers, failures included, came from the cache.
  for (const auto& [name, library] : fake_libraries())
    EXPECT_EQ(library.loads_seen, 1) << std::string(name.begin(), name.end());
  EXPECT_EQ(fake_libraries()[u"badinit.cpl"].inits, 1);
  EXPECT_EQ(again.settings().size(), 33u);
  EXPECT_EQ(again.settings().at(u"cplmain.cpl,23").name, u"Applet 23");
  EXPECT_NE(again.icon_list()->icon_for_key(u"cplmain.cpl,23"), nullptr);
  EXPECT_TRUE(contains(device_log(), u"badinit.cpl failed earlier: initialisation failed"));
  EXPECT_TRUE(contains(device_log(), u"Cpl: cplmain.cpl count: 24\n"));

  // A library whose file changed is asked again; the others are not.
  document_.reset();
  // The 7-byte placeholder becomes 13 bytes and the fake now initialises, so only badinit.cpl is
  // loaded again and its applet appears.
  write(u"\\Windows\\badinit.cpl", "a new library");
  fake_libraries()[u"badinit.cpl"].init_ok = true;
  CatalogueParts& changed = make_document();
  changed.build_settings();
  EXPECT_EQ(fake_libraries()[u"badinit.cpl"].loads_seen, 2);
  EXPECT_EQ(fake_libraries()[u"cplmain.cpl"].loads_seen, 1);
  EXPECT_EQ(changed.settings().at(u"badinit.cpl,0").name, u"Never");
}

TEST_F(CatalogueTest, ACatalogueOutOfTimeAsksNoMoreAndRemembersNothingOfTheRest) {
  ::setenv("LUMIVALE_CPL_TOTAL_MS", "50", 1);
  // The catalogue's total time is 50 ms, read while the document is built, and cplmain.cpl takes
  // 100 ms to answer.
  fake_libraries()[u"cplmain.cpl"].delay_ms = 100;
  CatalogueParts& parts = make_document();
  ::unsetenv("LUMIVALE_CPL_TOTAL_MS");
  parts.build_settings();
  // In name order: badinit.cpl, then cplmain.cpl, which used up the time.
  for (const auto& [name, library] : fake_libraries())
    EXPECT_EQ(library.loads_seen, name == u"badinit.cpl" || name == u"cplmain.cpl" ? 1 : 0)
        << std::string(name.begin(), name.end());
  // Libraries left when the time runs out are logged as not asked.
  EXPECT_TRUE(contains(device_log(), u"Cpl: noentry.cpl not asked: the catalogue's time ran out\n"));
  // Only the four built-in entries and cplmain.cpl's 24 applets came in.
  EXPECT_EQ(parts.settings().size(), 4u + 24u);
  // The next start asks the rest only.
  document_.reset();
  // Without the limit, the next start asks only the five libraries not yet learned, so cplmain.cpl
  // keeps its single load.
  make_document().build_settings();
  EXPECT_EQ(document_->parts().catalogue(u"setting")->size(), 33u);
  EXPECT_EQ(fake_libraries()[u"cplmain.cpl"].loads_seen, 1);
  EXPECT_EQ(fake_libraries()[u"powerext.cpl"].loads_seen, 1);
}

TEST(AppletCache, ADamagedLibraryEntryIsDroppedAndTheOthersKept) {
  // Three learned libraries: a.cpl with one applet, b.cpl that timed out along with its reason,
  // and c.cpl with no applets.
  LearnedLibraries learned;
  learned[u"a.cpl"].size = 10;
  learned[u"a.cpl"].answer.count = 1;
  learned[u"a.cpl"].answer.applets.push_back({0, u"A", u"About A", 5, std::nullopt});
  learned[u"b.cpl"].modified = 99;
  learned[u"b.cpl"].answer.status = platform::LibraryStatus::timed_out;
  learned[u"b.cpl"].answer.reason = "no answer within 2000 ms";
  learned[u"c.cpl"].answer.count = 0;
  const std::string text = encode_applet_cache(learned);
  const auto back = decode_applet_cache(text, 64);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back.at(u"a.cpl").size, 10u);
  EXPECT_EQ(back.at(u"a.cpl").answer.applets.at(0).name, u"A");
  EXPECT_EQ(back.at(u"b.cpl").modified, 99u);
  EXPECT_EQ(back.at(u"b.cpl").answer.status, platform::LibraryStatus::timed_out);

  // a.cpl's applet line is cut: a.cpl goes, b.cpl and c.cpl stay.
  std::string damaged = text;
  const size_t applet = damaged.find("applet\t0");
  // Erasing from the start of the applet line to two characters before its end leaves a cut line
  // inside a.cpl's entry.
  damaged.erase(applet, damaged.find('\n', applet) - applet - 2);
  const auto kept = decode_applet_cache(damaged, 64);
  EXPECT_FALSE(kept.contains(u"a.cpl"));
  EXPECT_TRUE(kept.contains(u"b.cpl"));
  EXPECT_TRUE(kept.contains(u"c.cpl"));
  // Not the cache at all, or cut anywhere: never more than was written.
  EXPECT_TRUE(decode_applet_cache("library\ta.cpl\t1\t1\ncount\t0\nend\n", 64).empty());
  // Prefixes cut every 7 characters never yield more libraries than the three that were written.
  for (size_t cut = 0; cut < text.size(); cut += 7)
    EXPECT_LE(decode_applet_cache(text.substr(0, cut), 64).size(), 3u);
}

}  // namespace
