/*
 * Tests the log on a temporary device. It writes only while the Log value under kFrameKey is
 * nonzero, to a UTF-16 file that starts with an FF FE mark, and each time it is switched on it
 * starts a new file. It hears a switch set by another registry connection at the very next line.
 * Death tests check that a fatal report logs and exits with kFatalExitCode, and that a second
 * Singleton is fatal.
 */
#include "base/log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/fatal.h"
#include "base/registry.h"
#include "base/singleton.h"
#include "platform/device.h"
#include "platform/registry.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace lv;
using testing_support::DeviceTest;
using testing_support::log_text;

class LogTest : public DeviceTest {
 protected:
  std::filesystem::path log_file() const { return device_.host(u"\\Temp\\Lumivale.exe.txt"); }
  // The switch is the Log dword under kFrameKey; both an absent value and 0 leave logging off.
  void switch_log(uint32_t on) { ASSERT_TRUE(reg_write_dword(kFrameKey, u"Log", on)); }
};

TEST_F(LogTest, OffUnlessTheLogValueIsSet) {
  log() << u"nothing\n";
  EXPECT_FALSE(std::filesystem::exists(log_file()));
  switch_log(0);
  log() << u"still nothing\n";
  EXPECT_FALSE(std::filesystem::exists(log_file()));
}

TEST_F(LogTest, WritesUtf16WithMarkAndFormatsEveryKindOfValue) {
  switch_log(1);
  log() << u"Application::ResolutionChanged " << 2 << u"\n";
  log() << "narrow " << -7 << u' ' << 4000000000u << u" " << 1.5 << u" " << true << u"/" << false << u"\n";
  log() << u"\u0416\n";
  const std::string bytes = testing_support::read_bytes(log_file());
  ASSERT_GE(bytes.size(), 4u);
  // The file starts with FF FE and then the letter A as a UTF-16LE unit, the first character of
  // the first line.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE"
                                            "A\0",
                                            4));
  // A double prints with six decimals, a bool prints as true or false, and the non-ASCII character
  // must arrive intact through the UTF-8 conversion.
  EXPECT_EQ(log_text(log_file()),
            "Application::ResolutionChanged 2\n"
            "narrow -7 4000000000 1.500000 true/false\n"
            "\xD0\x96\n");
}

TEST_F(LogTest, SwitchingOffAndOnStartsANewFile) {
  switch_log(1);
  log() << u"first run\n";
  switch_log(0);
  log() << u"dropped\n";
  EXPECT_EQ(log_text(log_file()), "first run\n");
  switch_log(1);
  log() << u"second run\n";
  // Switching on again truncates the file, so the first run's line is gone.
  EXPECT_EQ(log_text(log_file()), "second run\n");
}

// The switch is not asked on every line, but a flip by another process (the
// console) is heard at the very next line.
TEST_F(LogTest, AnotherProcessFlippingTheSwitchIsHeardAtTheNextLine) {
  log() << u"off\n";
  const pid_t child = fork();
  if (child == 0) {
    auto other = platform::Registry::open(device_.root() / "system" / "registry.db");
    // _exit ends the forked child without running the parent's test teardown; its exit code tells
    // whether the set worked.
    _exit(other->set(platform::RegRoot::current_user, u"Software\\NELM", u"Log", platform::RegValue::dword(1))
              ? 0
              : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  log() << u"on\n";
  EXPECT_EQ(log_text(log_file()), "on\n");
}

// Flips within the same instant, each by another connection, are each heard
// at the next line (the store's file times could not tell them apart).
TEST_F(LogTest, EveryFlipOfAnotherConnectionIsHeard) {
  auto console = platform::Registry::open(device_.root() / "system" / "registry.db");
  std::string expected;
  for (int round = 0; round < 4; ++round) {
    const bool on = round % 2 == 0;
    ASSERT_TRUE(console->set(platform::RegRoot::current_user, u"Software\\NELM", u"Log",
                             platform::RegValue::dword(on ? 1 : 0)));
    // Rounds alternate on, off, on, off, and each flip must be reported at once. Round 2 starts a
    // new file and round 3 writes nothing, so the file ends up holding a single on line.
    EXPECT_EQ(logging_on(), on) << round;
    log() << (on ? u"on\n" : u"off\n");
    if (on) expected = "on\n";  // each switching on starts a new file
  }
  EXPECT_EQ(log_text(log_file()), expected);
}

TEST_F(LogTest, ALogFileThatCannotBeCreatedStaysSilent) {
  // Without \Temp the log file cannot be created, and writing and flushing must still go quietly.
  std::filesystem::remove_all(device_.host(u"\\Temp"));
  switch_log(1);
  log() << u"lost\n";
  log().flush();
  EXPECT_FALSE(std::filesystem::exists(log_file()));
}

// The death tests fork without re-running the test, so the child shares this
// device's folder; it opens a connection of its own to the registry store.
void on_fresh_connection(const std::filesystem::path& root) {
  // Static, so the child's device stays open until the process exits; making it current sends the
  // child's registry reads to it.
  static std::unique_ptr<platform::Device> child_device;
  std::string error;
  child_device = platform::Device::open(root, platform::default_device_image(), &error);
  platform::Device::set_current(child_device.get());
}

TEST_F(LogTest, FatalReportLogsAndEndsWithAFailureCode) {
  GTEST_FLAG_SET(death_test_style, "fast");
  switch_log(1);
  // The matcher checks the child's stderr, and the parent then reads the same log file that the
  // child wrote.
  EXPECT_EXIT(
      {
        on_fresh_connection(device_.root());
        fatal_report(u"RenderSurface::recreate", u"Clip is in effect, cannot resize");
      },
      ::testing::ExitedWithCode(kFatalExitCode),
      "Gluck: Clip is in effect, cannot resize @ RenderSurface::recreate");
  EXPECT_EQ(log_text(log_file()), "Gluck: Clip is in effect, cannot resize @ RenderSurface::recreate\n");
}

struct Guarded : Singleton<Guarded> {};

TEST_F(LogTest, ASecondSingletonIsFatal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  Guarded first;
  // A first instance registers itself; a second one, built in the child, must end the process with
  // the fatal code.
  EXPECT_EQ(Guarded::instance(), &first);
  EXPECT_EXIT(
      {
        on_fresh_connection(device_.root());
        Guarded second;
      },
      ::testing::ExitedWithCode(kFatalExitCode),
      "Gluck: Singleton is already instantiated @ Singleton::Singleton\\(\\)");
}

TEST(SingletonGuard, TheInstanceIsClearedOnDestruction) {
  { Guarded one; }
  EXPECT_EQ(Guarded::instance(), nullptr);
  Guarded again;
  EXPECT_EQ(Guarded::instance(), &again);
}

}  // namespace
