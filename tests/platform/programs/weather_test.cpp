// The weather program's service and its daemon: the state file read back
// whatever it holds, and, from second processes, lumivale-ctl setting the
// weather and the daemon publishing it where the home screen reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/programs/running_programs.h"
#include "platform/programs/weather_service.h"
#include "platform/registry.h"
#include "platform/unicode.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using platform::Weather;
using namespace std::chrono_literals;

// Each case is checked twice: parsing its text must give the expected weather, and formatting that
// weather and parsing it again must give it back unchanged.
TEST(WeatherState, ReadsWhatItCanAndKeepsTheDefaultsForTheRest) {
  struct Case {
    const char* text;
    Weather want;
  };
  Weather oslo;
  oslo.place = u"Oslo";
  oslo.temperature = u"-3\u00B0";
  oslo.code = 14;
  oslo.show_icon = false;
  // An empty place and code -1 are both valid values, which the last two cases prove can be read
  // and written back.
  Weather nowhere;
  nowhere.place.clear();
  nowhere.code = -1;
  // Lines may end in LF or CRLF, and the last line needs no line end. A bare place line clears the
  // place. Empty text gives the defaults.
  for (const Case& c : {
           Case{"place Oslo\ntemperature -3\xC2\xB0\ncode 14\nicon 0\n", oslo},
           Case{"place Oslo\r\ntemperature -3\xC2\xB0\r\ncode 14\r\nicon 0", oslo},
           // Out of range, unknown, malformed and too long lines change nothing.
           Case{"code 49\ncode -2\ncode 1x\nicon 2\nwind 9\nplace a\x01"
                "b\ntemperature 0123456789012345678901234567890123456789012345678901234567890123456789\n",
                Weather{}},
           Case{"place\ncode -1\n", nowhere},
           Case{"", Weather{}},
       }) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(platform::parse_weather(c.text), c.want);
    EXPECT_EQ(platform::parse_weather(platform::format_weather(c.want)), c.want);
  }
}

TEST(WeatherState, AFailedWriteKeepsTheOldFile) {
  testing_support::TempDevice device;
  Weather w;
  w.place = u"Bergen";
  ASSERT_TRUE(platform::write_weather(w));
  EXPECT_EQ(platform::read_weather(), w);
  // The folder refuses new files: the write fails and the old weather stays.
  const auto dir = device.root() / "system";
  // Owner write is added back at the next step, before any expectation, so the temporary device
  // can still be removed if a check fails.
  std::filesystem::permissions(dir, std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  Weather other;
  other.place = u"Tromso";
  const bool written = platform::write_weather(other);
  std::filesystem::permissions(dir, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  // Root ignores folder permissions, so the write may succeed there; failure is expected only for
  // other users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(written);
  }
  // When the write did fail, the file must still read as Bergen.
  if (!written) {
    EXPECT_EQ(platform::read_weather(), w);
  }
  // After a reset, reading gives the default weather.
  ASSERT_TRUE(platform::reset_weather());
  EXPECT_EQ(platform::read_weather(), Weather{});
}

class WeatherProcesses : public testing_support::DeviceTest {
 protected:
  // Returns (none) when the value cannot be read, so a missing value is told apart from an empty
  // string. DWORDs are shown as signed decimal, so -1 reads as -1 and not as 4294967295.
  std::u16string published(const char16_t* name) {
    platform::RegValue v;
    if (device_.device().registry().query(platform::RegRoot::current_user, u"Software\\NELM\\Weather", name,
                                          v) != platform::RegStatus::ok)
      return u"(none)";
    if (auto d = v.as_dword()) return platform::from_utf8(std::to_string(static_cast<int32_t>(*d)));
    return v.as_string();
  }
  // The daemon runs in another process, so this polls every 20 ms for up to 10 s until the value
  // appears.
  bool wait_for(const char16_t* name, std::u16string_view value) {
    for (auto end = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < end;) {
      if (published(name) == value) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
};

TEST_F(WeatherProcesses, TheConsoleSetsTheWeatherAndTheDaemonPublishesIt) {
  ASSERT_EQ(ctl({"install", "weather"}).exit_code, 0);
  auto r = ctl({"weather", "set", "Oslo", "-3\xC2\xB0", "14", "--text"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The text report shows icon=0 though the command did not give an icon.
  EXPECT_EQ(r.out, "service place=Oslo temperature=-3\xC2\xB0 code=14 icon=0\n");
  EXPECT_EQ(published(u"Top"), u"(none)");  // nothing published before the daemon runs
  // The daemon is started with the argument top, and its values appear under names that begin with
  // Top.
  r = ctl({"start", "\\Program Files\\Weather\\weatherdaemon.exe", "top"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Waits on TopCode and reads the other values only after it has appeared.
  ASSERT_TRUE(wait_for(u"TopCode", u"14"));
  EXPECT_EQ(published(u"Top"), u"Oslo");
  EXPECT_EQ(published(u"TopTemp"), u"-3\u00B0");
  EXPECT_EQ(published(u"Icon"), u"0");
  // The daemon has no window: it wrote and ended.
  for (const auto& p : platform::running_programs())
    EXPECT_EQ(p.program.find(u"weatherdaemon"), std::u16string::npos);

  // --publish does the daemon's work at once; nowhere publishes an empty place.
  r = ctl({"weather", "nowhere", "--publish"});
  // --publish writes at once, so the values are read without waiting.
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(published(u"Top"), u"");
  EXPECT_EQ(published(u"TopCode"), u"48");
  r = ctl({"weather"});
  // Without arguments, weather reports what has been published.
  EXPECT_NE(r.out.find("published place= temperature= code=48 icon=0"), std::string::npos) << r.out;

  // Each is refused with exit code 2: code 49 out of range, an empty place, a missing code, an
  // unknown subcommand, and --publish with nothing to publish.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"weather", "set", "Oslo", "5", "49"},
                                              {"weather", "set", "", "5", "1"},
                                              {"weather", "set", "Oslo", "5"},
                                              {"weather", "rain"},
                                              {"weather", "--publish"}})
    EXPECT_EQ(ctl(bad).exit_code, 2) << bad[1];
}

}  // namespace
