// The status and action icons over the simulated phone: each shows the
// phone's state when built and follows it on a tick, and each tap starts the
// program it names (read back from the device's start record) or changes
// the phone.
#include "home/icons/status_icons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "base/loop_block.h"
#include "base/paths.h"
#include "base/registry.h"
#include "device/device_control.h"
#include "device/system_state.h"
#include "home/icons/icon_clock.h"
#include "home/icons/icon_factory.h"
#include "home/icons/icon_samples.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/phone/phone.h"
#include "platform/profile.h"
#include "platform/programs/companions.h"
#include "platform/programs/weather_service.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "skin/language.h"
#include "tests/base/test_log_reader.h"
#include "tests/home/icons/status_fixture.h"
#include "ui/kinds.h"
#include "ui/multinode_element.h"
#include "ui/text_element.h"

namespace {

using lv::PageIcon;
using platform::phone::Counter;

using testing_support::at;
using testing_support::g_now;
using testing_support::StatusIconTest;

TEST_F(StatusIconTest, CountersShowWhenBuiltAndFollowEachTick) {
  struct Case {
    std::u16string_view type;
    Counter counter;
  };
  // Each counter icon type is paired with the phone counter it shows.
  for (const Case& c :
       {Case{u"sms", Counter::sms}, Case{u"email", Counter::email}, Case{u"phone", Counter::missed_calls},
        Case{u"pmsnlauncher", Counter::im}, Case{u"tasks", Counter::tasks}}) {
    SCOPED_TRACE(std::string(c.type.begin(), c.type.end()));
    // Set before the icon is built, because the icon reads the counter at construction.
    ASSERT_TRUE(platform::phone::set_counter(c.counter, 12));
    auto made = icon(c.type);
    EXPECT_TRUE(made->indicator().visible());
    EXPECT_EQ(made->indicator_text().text(), u"12");
    ASSERT_TRUE(platform::phone::set_counter(c.counter, 0));
    EXPECT_TRUE(made->indicator().visible());  // nothing polls between ticks
    tick();
    // A count of zero hides the indicator rather than showing "0".
    EXPECT_FALSE(made->indicator().visible());
    ASSERT_TRUE(platform::phone::set_counter(c.counter, 3));
    tick();
    EXPECT_TRUE(made->indicator().visible());
    EXPECT_EQ(made->indicator_text().text(), u"3");
  }
}

TEST_F(StatusIconTest, OnlyTheTickFlagRefreshes) {
  ASSERT_TRUE(platform::phone::set_counter(Counter::sms, 0));
  auto sms = icon(u"sms");
  ASSERT_TRUE(platform::phone::set_counter(Counter::sms, 5));
  lv::DocumentEvent others;
  // Every flag except tick and open_plus_menu is set. The sms icon was built at 0 and must stay
  // hidden, because none of these flags re-reads the counter.
  for (int flag = 0; flag < lv::DocumentEvent::kFlagCount; ++flag)
    if (flag != lv::DocumentEvent::tick && flag != lv::DocumentEvent::open_plus_menu)
      others.set(static_cast<lv::DocumentEvent::Flag>(flag));
  document_.broadcast(others);
  EXPECT_FALSE(sms->indicator().visible());
}

TEST_F(StatusIconTest, BatteryFlagsChooseTheBarsWholeByte) {
  struct Case {
    int flag;
    bool bar, critical, charging;
  };
  auto battery = icon(u"battery");
  // The looks follow the whole flag value, not single bits. 8 alone means charging and 4 alone
  // means critical, while 9 (8 plus 1), 1 and 255 all fall back to the plain bar.
  for (const Case& c : {Case{8, false, false, true}, Case{4, false, true, false}, Case{9, true, false, false},
                        Case{1, true, false, false}, Case{255, true, false, false}}) {
    SCOPED_TRACE(c.flag);
    ASSERT_TRUE(platform::phone::set_battery(35, c.flag));
    tick();
    EXPECT_EQ(shown(*battery, u"power_progress"), c.bar);
    EXPECT_EQ(shown(*battery, u"critical"), c.critical);
    EXPECT_EQ(shown(*battery, u"power_progress_critical"), c.critical);
    EXPECT_EQ(shown(*battery, u"charging"), c.charging);
    // Both bars always carry the 35 percent as 0.35, whichever one is shown.
    EXPECT_NEAR(child<lv::ProgressElement>(*battery, u"power_progress").fraction(), 0.35, 1e-9);
    EXPECT_NEAR(child<lv::ProgressElement>(*battery, u"power_progress_critical").fraction(), 0.35, 1e-9);
  }
}

TEST_F(StatusIconTest, NoServiceGivesAnEmptySignalBar) {
  // The raw strength is written straight to the registry. A raw value of 75 gives a bar fraction
  // of 0.75.
  ASSERT_TRUE(lv::reg_write_dword(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Signal Strength Raw", 75));
  ASSERT_TRUE(platform::phone::set_operator(u"Northwind"));
  auto op = icon(u"operator");
  EXPECT_FALSE(op->image().visible());
  EXPECT_EQ(child<lv::TextElement>(*op, u"name").text(), u"Northwind");
  EXPECT_NEAR(child<lv::ProgressElement>(*op, u"strength_progress").fraction(), 0.75, 1e-9);
  // No operator at all, and an operator that calls itself by the same text.
  for (const std::optional<std::u16string>& name :
       {std::optional<std::u16string>(), std::optional<std::u16string>(u"No service")}) {
    ASSERT_TRUE(platform::phone::set_operator(name));
    tick();
    EXPECT_EQ(child<lv::TextElement>(*op, u"name").text(), u"No service");
    // An absent operator and one named "No service" both empty the bar exactly.
    EXPECT_EQ(child<lv::ProgressElement>(*op, u"strength_progress").fraction(), 0.0);
  }
}

TEST_F(StatusIconTest, ThreeRotationTapsFromPortraitTurnTo270Then0Then90) {
  auto screen = icon(u"sscreenrotation");
  auto& s = dynamic_cast<lv::ScreenIcon&>(*screen);
  // A newly built icon in portrait is in state 1.
  EXPECT_EQ(s.state(), 1);
  EXPECT_EQ(state(*screen, u"indicator_screen"), 1u);
  const int expected[] = {3, 0, 1};  // quarter turns: 270, 0 and 90 degrees
  const size_t states[] = {2, 0, 1};
  // Each tap advances the display one turn. The indicator state is checked after every tap.
  for (int i = 0; i < 3; ++i) {
    tap(*screen);
    EXPECT_EQ(lv::display_orientation(), expected[i]) << "tap " << i;
    EXPECT_EQ(state(*screen, u"indicator_screen"), states[i]);
  }
}

TEST_F(StatusIconTest, RotationStateFollowsTheDisplayOnTick) {
  auto screen = icon(u"sscreenrotation");
  // Pairs of display degrees and the indicator state expected after a tick.
  for (auto [degrees, want] : {std::pair{270, 0u}, std::pair{90, 2u}, std::pair{0, 1u}}) {
    lv::set_display_orientation(degrees);
    tick();
    EXPECT_EQ(state(*screen, u"indicator_screen"), want) << degrees;
  }
}

TEST_F(StatusIconTest, ProfileBluetoothWifiAndCradleStates) {
  auto profile = icon(u"profile");
  auto bt = icon(u"bluetoothstatus");
  auto wifi = icon(u"wifi");
  auto sync = icon(u"activesync");
  for (int p : {lv::kProfileVibrate, lv::kProfileSilent, lv::kProfileRing}) {
    lv::set_profile(p);
    tick();
    // The profile constant equals the indicator's state index.
    EXPECT_EQ(state(*profile, u"indicator_profile"), static_cast<size_t>(p));
  }
  ASSERT_TRUE(platform::phone::set_wifi(true));
  ASSERT_TRUE(platform::phone::set_cradled(true));
  ASSERT_TRUE(platform::phone::set_bluetooth_mode(1));
  tick();
  EXPECT_EQ(state(*wifi, u"indicator_wifi"), 1u);
  EXPECT_EQ(state(*sync, u"indicator_action"), 1u);
  EXPECT_EQ(state(*bt, u"indicator_bluetooth"), 1u);
  ASSERT_TRUE(platform::phone::set_wifi(false));
  ASSERT_TRUE(platform::phone::set_cradled(false));
  tick();
  EXPECT_EQ(state(*wifi, u"indicator_wifi"), 0u);
  EXPECT_EQ(state(*sync, u"indicator_action"), 0u);
  // A tap switches the radio and shows it at once.
  tap(*bt);
  // Bluetooth mode 1 was set above, so the first tap turns the radio off.
  EXPECT_FALSE(lv::bluetooth_on());
  EXPECT_EQ(state(*bt, u"indicator_bluetooth"), 0u);
  tap(*bt);
  EXPECT_TRUE(lv::bluetooth_on());
  EXPECT_EQ(state(*bt, u"indicator_bluetooth"), 1u);
}

// The Wi-Fi icon saves its applet reference, so that after a restart it is
// named again from the settings catalogue; a layout of an older version saved
// none, and the applet the document keeps for Wi-Fi names it then.
TEST_F(StatusIconTest, TheWifiIconIsNamedFromItsAppletAfterARestart) {
  // The catalogue can name both references, while the document keeps cplmain.cpl,17 for the Wi-Fi
  // kind.
  setting_names_[u"wifisettings.cpl,0"] = u"Wireless LAN";
  setting_names_[u"cplmain.cpl,17"] = u"Wi-Fi";
  applets_[u"wifi"] = u"cplmain.cpl,17";
  lv::ItemRecord added = lv::item_of_kind(u"wifi");  // as the settings chooser hands it over
  added.applet = u"wifisettings.cpl,0";
  added.name = u"Wireless LAN";
  auto made = lv::create_icon(u"wifi", properties_, added);
  testing_support::TextWriter saved;
  ASSERT_TRUE(made->save(saved, 0));
  // The icon saves the reference it was added with, not the one the document keeps.
  EXPECT_EQ(saved.fields, (std::vector<std::string>{"0", "wifi", "wifisettings.cpl,0"}));

  struct Case {
    std::u16string_view applet, label;
  };
  // A saved reference is named from the catalogue. An empty one, as older layouts saved, falls
  // back to the document's applet for Wi-Fi and gets "Wi-Fi".
  for (const Case& c : {Case{u"wifisettings.cpl,0", u"Wireless LAN"}, Case{u"", u"Wi-Fi"}}) {
    lv::ItemRecord loaded = lv::item_of_kind(u"wifi");
    loaded.applet = c.applet;
    EXPECT_EQ(lv::create_icon(u"wifi", properties_, loaded)->label().text(), c.label);
  }
}

TEST_F(StatusIconTest, MemoryClockAndAlarm) {
  ASSERT_TRUE(platform::phone::set_memory_load(29));
  ASSERT_TRUE(platform::phone::set_alarm(false));
  auto memory = icon(u"memory");
  auto clock = icon(u"clock");
  // A memory load of 29 is shown as "29%".
  EXPECT_EQ(child<lv::TextElement>(*memory, u"phys").text(), u"29%");
  EXPECT_EQ(child<lv::TextElement>(*clock, u"time").text(), at(2009, 6, 15, 10, 0).time_text(false));
  EXPECT_FALSE(clock->indicator().visible());
  ASSERT_TRUE(platform::phone::set_alarm(true));
  g_now = at(2009, 6, 15, 23, 59);
  tick();
  EXPECT_EQ(child<lv::TextElement>(*clock, u"time").text(), g_now.time_text(false));
  // The alarm indicator appears only after a tick re-reads the alarm, and it takes the language's
  // alarm text.
  EXPECT_TRUE(clock->indicator().visible());
  EXPECT_EQ(clock->indicator_text().text(), u"Alarm");
}

// A language that names its time format ("H:mm") has the clock show the time
// as the lock screen does, not in the device's regional format.
TEST_F(StatusIconTest, TheClockTakesTheLanguagesTimeFormat) {
  // A language file as read from disk, with CRLF line ends, naming the time format directly.
  const std::string file =
      "\xEF\xBB\xBF"
      "Clock=Clock\r\nTIME_FORMAT=H:mm\r\n";
  properties_.language() =
      lv::LanguageTable::parse(std::span(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  ASSERT_TRUE(properties_.language().has(u"TIME_FORMAT"));
  g_now = at(2009, 6, 15, 20, 5);
  auto clock = icon(u"clock");
  // "H" gives hours with no leading zero in 24-hour form, hence 20:05 and later 7:30.
  EXPECT_EQ(child<lv::TextElement>(*clock, u"time").text(), u"20:05");
  g_now = at(2009, 6, 15, 7, 30);
  tick();
  EXPECT_EQ(child<lv::TextElement>(*clock, u"time").text(), u"7:30");
}

TEST_F(StatusIconTest, PhoneTapShowsMissedCallsInTheCompanionWhenThereIsOne) {
  auto phone = icon(u"phone");
  struct Case {
    int missed;
    bool installed;
    std::u16string_view file, args;
  };
  // Cases run in order, and the install from the second case persists. Only a missed-call count
  // above zero with the companion installed opens the companion with "recents"; otherwise the
  // phone program starts with no arguments.
  for (const Case& c :
       {Case{2, false, u"\\Windows\\cprog.exe", u""}, Case{0, true, u"\\Windows\\cprog.exe", u""},
        Case{2, true, u"\\Program Files\\Friendface\\Friendface.exe", u"recents"}}) {
    if (c.installed) install(u"friendface");
    ASSERT_TRUE(platform::phone::set_counter(Counter::missed_calls, c.missed));
    tap(*phone);
    const auto s = last_start();
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(platform::iequals(s->file, c.file)) << std::string(s->file.begin(), s->file.end());
    EXPECT_EQ(s->parameters, c.args);
  }
}

TEST_F(StatusIconTest, SmsTapOpensTheChatProgramOrTheSmsInbox) {
  auto sms = icon(u"sms");
  tap(*sms);
  auto s = last_start();
  ASSERT_TRUE(s.has_value());
  // With no chat program installed, the inbox opens on the SMS service.
  EXPECT_TRUE(platform::iequals(s->file, u"\\Windows\\tmail.exe"));
  EXPECT_EQ(s->parameters, u"-service \"SMS\"");
  install(u"chatterly");
  tap(*sms);
  s = last_start();
  EXPECT_TRUE(platform::iequals(s->file, u"\\Program Files\\Chatterly\\Chatterly.exe"));
  EXPECT_EQ(s->parameters, u"");
}

TEST_F(StatusIconTest, ShortcutTapsPassTheirArgumentsOrShowTheFailedLook) {
  // Shortcuts that are nowhere on the device: each start fails.
  for (std::u16string_view type : {u"tasks", u"contacts", u"pmsnlauncher", u"activesync"}) {
    SCOPED_TRACE(std::string(type.begin(), type.end()));
    lv::ItemRecord item = lv::sample_item(type);
    item.shortcut = u"\\Windows\\Start Menu\\Programs\\Gone.lnk";
    auto made = lv::create_icon(type, properties_, item);
    tap(*made);
    EXPECT_TRUE(made->bad_image().visible());
    // The sync icon's failed look is checked through its action indicator instead of its image.
    if (type == u"activesync") {
      EXPECT_FALSE(shown(*made, u"indicator_action"));
    } else {
      EXPECT_FALSE(made->image().visible());
    }
  }
  EXPECT_TRUE(starts().empty());
  // The device's own shortcuts: the starts carry the fixed programs' paths in lower case.
  struct Case {
    std::u16string_view type, shortcut, args;
  };
  // The start's file is the shortcut path itself. Its parameters carry the shortcut's target, in
  // lower case.
  for (const Case& c :
       {Case{u"tasks", u"\\Windows\\Start Menu\\Programs\\Tasks.lnk", u"\\windows\\poutlook.exe"},
        Case{u"activesync", u"\\Windows\\Start Menu\\Programs\\ActiveSync.lnk", u"\\windows\\repllog.exe"}}) {
    lv::ItemRecord item = lv::sample_item(c.type);
    item.shortcut = std::u16string(c.shortcut);
    auto made = lv::create_icon(c.type, properties_, item);
    tap(*made);
    const auto s = last_start();
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->file, c.shortcut);
    EXPECT_EQ(s->parameters, c.args);
    EXPECT_FALSE(made->bad_image().visible());
  }
}

TEST_F(StatusIconTest, AppletTapsOpenTheKindsAppletOnlyWhenTheDocumentHasOne) {
  // With applets_ empty, applet_for_kind returns nothing, so none of these taps starts anything.
  for (std::u16string_view type : {u"battery", u"memory", u"clock", u"operator", u"bluetooth", u"wifi"}) {
    auto made = icon(type);
    tap(*made);
  }
  EXPECT_TRUE(starts().empty());
  applets_[u"battery"] = u"cplmain.cpl,3";
  applets_[u"wifi"] = u"wifisettings.cpl,0";
  for (std::u16string_view type : {u"battery", u"wifi"}) {
    auto made = icon(type);
    tap(*made);
    const auto s = last_start();
    ASSERT_TRUE(s.has_value());
    EXPECT_TRUE(platform::iequals(s->file, u"\\Windows\\ctlpnl.exe"));
    // The control panel is given the document's applet reference as its parameters.
    EXPECT_EQ(s->parameters, applets_[std::u16string(type)]);
  }
}

TEST_F(StatusIconTest, ActionTaps) {
  auto plus = icon(u"plus");
  auto sleep = icon(u"devicesleep");
  auto email = icon(u"email");
  auto help = icon(u"peghelp");
  EXPECT_FALSE(platform::phone::asleep());
  // The sleep tap changes the phone, not the start record. wake restores the phone for the rest of
  // the test.
  tap(*sleep);
  EXPECT_TRUE(platform::phone::asleep());
  platform::phone::wake();
  tap(*email);
  tap(*help);
  const auto s = starts();
  // Only email and help start something. The plus and sleep taps record no start.
  ASSERT_EQ(s.size(), 2u);
  EXPECT_TRUE(platform::iequals(s[0].file, u"\\Windows\\tmail.exe"));
  EXPECT_EQ(s[0].parameters, u"");
  // The help file is accepted either as the fully expanded path or as any path ending in the file
  // name.
  EXPECT_TRUE(platform::iequals(s[1].file, lv::expand_path(u"%app_path%/help/english.htm")) ||
              s[1].file.ends_with(u"english.htm"));
}

TEST_F(StatusIconTest, EveryFixedLabelHasATextInBothLanguages) {
  for (const char16_t* language : {u"%app_path%/english.lng", u"%app_path%/russian.lng"}) {
    ASSERT_TRUE(properties_.language().load(lv::expand_path(language)));
    for (std::u16string_view key : {u"Menu",
                                    u"Running",
                                    u"DeviceSleep",
                                    u"Phone",
                                    u"Email",
                                    u"Sms",
                                    u"MSN",
                                    u"Battery",
                                    u"Memory",
                                    u"Clock",
                                    u"SPhone",
                                    u"Profile",
                                    u"BluetoothStatus",
                                    u"Bluetooth",
                                    u"ActiveSync",
                                    u"ScreenRotation",
                                    u"Weather",
                                    u"NoService",
                                    u"ALARM_CLOCKS_ON",
                                    u"Contacts",
                                    u"Help"})
      EXPECT_TRUE(properties_.language().has(key)) << std::string(key.begin(), key.end());
    // The weekday keys DAY_OF_WEEK_0 to DAY_OF_WEEK_6 are built by adding the day number to '0'.
    for (int day = 0; day < 7; ++day)
      EXPECT_TRUE(properties_.language().has(u"DAY_OF_WEEK_" + std::u16string(1, u'0' + day)));
  }
}

// ---- the weekday numbering ----------------------------------------------------

TEST(WeekdayIndex, CountsFromTheFirstOf2006InBothDirections) {
  struct Case {
    int year, month, day, index;
  };
  // The expected indices are Monday-based, as in the next test. The cases cover a leap day,
  // century years and dates on both sides of the reference.
  for (const Case& c :
       {Case{2006, 1, 1, 6}, Case{2009, 6, 15, 0}, Case{2005, 12, 31, 5}, Case{2000, 2, 29, 1},
        Case{1900, 3, 1, 3}, Case{1601, 1, 1, 0}, Case{2100, 3, 1, 0}, Case{2024, 12, 31, 1}})
    EXPECT_EQ(lv::weekday_index(c.year, c.month, c.day), c.index) << c.year << "-" << c.month << "-" << c.day;
}

TEST(WeekdayIndex, AgreesWithTheDeviceCalendarOverFourCenturies) {
  // One day in file-time ticks of 100 ns: 86,400 seconds times 10,000,000 ticks gives
  // 864,000,000,000.
  constexpr uint64_t kDay = 86'400ull * 10'000'000ull;
  platform::FileTime ft = 0;
  ASSERT_TRUE(platform::system_time_to_file_time({1700, 1, 0, 1}, ft));
  // 146,097 days make 400 Gregorian years, one full calendar cycle. A step of 13, which shares no
  // factor with 7, lands on every weekday.
  for (int i = 0; i < 146'097; i += 13) {
    platform::SystemTime st;
    ASSERT_TRUE(platform::file_time_to_system_time(ft + i * kDay, st));
    // The device calendar counts Sunday as 0. Adding 6 modulo 7 makes Monday 0 and Sunday 6, which
    // is what weekday_index returns.
    ASSERT_EQ(lv::weekday_index(st.year, st.month, st.day), (st.day_of_week + 6) % 7)
        << st.year << "-" << st.month << "-" << st.day;
  }
}

// ---- the weather ---------------------------------------------------------------

class WeatherIconTest : public StatusIconTest {
 protected:
  static constexpr std::u16string_view kWeather = u"HKEY_CURRENT_USER\\Software\\NELM\\Weather";
  // Writes the four values the weather icon reads on a tick: the place, the temperature, the
  // picture flag and the weather code.
  void publish(std::u16string_view top, std::u16string_view temp, uint32_t icon_flag, uint32_t code) {
    ASSERT_TRUE(lv::reg_write_string(kWeather, u"Top", top));
    ASSERT_TRUE(lv::reg_write_string(kWeather, u"TopTemp", temp));
    ASSERT_TRUE(lv::reg_write_dword(kWeather, u"Icon", icon_flag));
    ASSERT_TRUE(lv::reg_write_dword(kWeather, u"TopCode", code));
  }
  // The daemon started when the icon was built has written its weather (it
  // would otherwise overwrite what the test publishes).
  void wait_for_daemon() {
    uint32_t code = 0;
    // Polls up to 500 times at 20 ms each, about 10 seconds, stopping as soon as TopCode can be
    // read.
    for (int i = 0; i < 500 && !lv::reg_read_dword(kWeather, u"TopCode", code); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(lv::reg_read_dword(kWeather, u"TopCode", code));  // the daemon writes it last
  }
  size_t daemon_starts() {
    // Counts only starts of the daemon, so other programs the tests start do not affect the count.
    size_t n = 0;
    for (const auto& s : starts())
      if (s.file.ends_with(u"weatherdaemon.exe")) ++n;
    return n;
  }
};

TEST_F(WeatherIconTest, WithoutTheCompanionTheIconShowsItCannotWork) {
  // Without the companion installed, the icon shows the failed look, and a tap starts nothing.
  auto weather = icon(u"weather");
  EXPECT_TRUE(weather->bad_image().visible());
  EXPECT_FALSE(weather->image().visible());
  EXPECT_FALSE(shown(*weather, u"state"));
  EXPECT_FALSE(shown(*weather, u"m_degree"));
  tap(*weather);
  EXPECT_TRUE(starts().empty());
}

TEST_F(WeatherIconTest, TheDaemonStartsWhenBuiltAndAgainOnlyAfterThirtyWholeMinutes) {
  install(u"weather");
  auto weather = icon(u"weather");
  // Building the icon starts the daemon once, with the argument "top".
  ASSERT_EQ(daemon_starts(), 1u);
  EXPECT_EQ(last_start()->parameters, u"top");
  EXPECT_FALSE(lv::main_loop_blocked());  // a background program: the home screen keeps drawing
  // Measured from the 10:00 start: 10:30 and 10:30:59.9 are still thirty whole minutes, so no
  // restart happens. 10:31 triggers the second start, and the tick right after does not, because
  // the wait now counts from 10:31.
  g_now = at(2009, 6, 15, 10, 30);
  tick();
  g_now = *lv::DateTime::from_parts({2009, 6, 15, 10, 30, 59.9});
  tick();
  EXPECT_EQ(daemon_starts(), 1u);
  g_now = at(2009, 6, 15, 10, 31);
  tick();
  EXPECT_EQ(daemon_starts(), 2u);
  tick();
  EXPECT_EQ(daemon_starts(), 2u);
  // A clock set back does not hold the daemon off until it catches up.
  g_now = at(2009, 6, 14, 10, 0);
  // A time earlier than the last start counts as due at once.
  tick();
  EXPECT_EQ(daemon_starts(), 3u);
}

TEST_F(WeatherIconTest, PublishedWeatherChoosesPictureOrTemperature) {
  install(u"weather");
  auto weather = icon(u"weather");
  wait_for_daemon();
  struct Case {
    std::u16string_view top, temp;
    uint32_t icon_flag, code;
    bool pictured;
    size_t state;
  };
  // Picture flag 1 with code 14 shows picture state 14, and flag 0 with a temperature shows the
  // text. An empty temperature forces a picture even with flag 0, and that case, the codes
  // 0xFFFFFFFF and 200, and an empty place all give state 48.
  for (const Case& c :
       {Case{u"Oslo", u"-3\u00B0", 1, 14, true, 14}, Case{u"Oslo", u"-3\u00B0", 0, 14, false, 0},
        Case{u"Oslo", u"", 0, 14, true, 48}, Case{u"Oslo", u"7\u00B0", 1, 0xFFFFFFFF, true, 48},
        Case{u"Oslo", u"7\u00B0", 1, 200, true, 48}, Case{u"", u"7\u00B0", 1, 3, true, 48}}) {
    SCOPED_TRACE(c.code);
    // Resets the picture state before each case, so a state left from the previous case cannot
    // satisfy the check.
    child<lv::MultiNodeElement>(*weather, u"state").set_state(0, false);
    publish(c.top, c.temp, c.icon_flag, c.code);
    tick();
    EXPECT_FALSE(weather->bad_image().visible());
    EXPECT_EQ(shown(*weather, u"state"), c.pictured);
    EXPECT_EQ(shown(*weather, u"m_degree"), !c.pictured);
    if (c.pictured)
      EXPECT_EQ(state(*weather, u"state"), c.state);
    else
      EXPECT_EQ(child<lv::TextElement>(*weather, u"m_degree").text(), c.temp);
  }
}

TEST_F(WeatherIconTest, TheDaemonPublishesTheServicesWeatherForTheNextTick) {
  platform::Weather rain;
  rain.place = u"Bergen";
  rain.temperature = u"9\u00B0";
  rain.code = 11;
  // Written before the install, so the daemon started by the icon has this weather to publish.
  ASSERT_TRUE(platform::write_weather(rain));
  install(u"weather");
  auto weather = icon(u"weather");  // starts the daemon, a process of its own
  wait_for_daemon();
  tick();
  EXPECT_TRUE(shown(*weather, u"state"));
  EXPECT_EQ(state(*weather, u"state"), 11u);
}

TEST_F(WeatherIconTest, TicksLeaveTheWeatherAndTheTimeInTheLog) {
  install(u"weather");
  auto weather = icon(u"weather");
  auto clock = icon(u"clock");
  wait_for_daemon();
  publish(u"Oslo", u"-3\u00B0", 1, 14);
  // Setting Log to 1 under the frame key makes the next tick write the weather and the time to the
  // log file.
  ASSERT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1));
  g_now = *lv::DateTime::from_parts({2009, 6, 15, 9, 41, 7});
  tick();
  const std::string log = testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt"));
  // The logged temperature is written as UTF-8, so the degree sign appears as its two UTF-8 bytes.
  EXPECT_NE(log.find("WeatherIcon::on_document_refresh top=Oslo show_ico=1 code=14 temp=-3\xC2\xB0\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(platform::to_utf8(g_now.time_text(true)) + " time\n"), std::string::npos) << log;
}

TEST_F(WeatherIconTest, ATapOpensTheWeatherProgramAndRefreshes) {
  auto weather = icon(u"weather");  // built before the install: shows it cannot work
  EXPECT_TRUE(weather->bad_image().visible());
  install(u"weather");
  publish(u"Oslo", u"5\u00B0", 0, 30);
  tap(*weather);
  auto s = starts();
  ASSERT_FALSE(s.empty());
  // The weather program is the first start the tap records.
  EXPECT_TRUE(platform::iequals(s.front().file, u"\\Program Files\\Weather\\weather.exe"));
  EXPECT_FALSE(weather->bad_image().visible());
  // Picture flag 0 was published, so the refreshed icon shows the temperature as text.
  EXPECT_EQ(child<lv::TextElement>(*weather, u"m_degree").text(), u"5\u00B0");
}

}  // namespace
