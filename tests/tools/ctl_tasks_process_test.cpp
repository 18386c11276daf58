// lumivale-ctl stop and wait against the program: wait returns once it
// answers (with --home once its home screen settled) and otherwise says why
// it gave up; stop ends it in order and the phone's helpers with it, and
// kills one that does not end within its bound.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/phone/phone.h"
#include "platform/programs/desktop.h"
#include "platform/programs/process.h"
#include "platform/programs/shell_helpers.h"
#include "platform/window/window.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BackgroundProcess;
using testing_support::bin_path;

class CtlLife : public testing_support::DeviceTest {
 protected:
  // Command line that runs the program headless on this test's device, for a BackgroundProcess to
  // start.
  std::vector<std::string> lumivale() const {
    return {bin_path("lumivale"), "--device", device_.root().string(), "--headless", "run"};
  }
  // Opens the process with synchronize and query-information access, so the test can still wait on
  // it and read its exit code after stop has ended it. The result is empty when the open fails,
  // which the tests check with ASSERT_TRUE.
  static std::optional<platform::ProcessHandle> opened(int pid) {
    return platform::open_process(
        static_cast<uint32_t>(pid),
        platform::process_access::synchronize | platform::process_access::query_information);
  }
};

TEST_F(CtlLife, WaitAndStopCheckTheirWordsAndWaitSaysWhyItGaveUp) {
  // Each misuse exits with 2: a --timeout with no value, a negative timeout, an unknown option,
  // --home given to stop (it belongs to wait), and an extra word after stop.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"wait", "--timeout"},
                                              {"wait", "--timeout", "-1"},
                                              {"wait", "--now"},
                                              {"stop", "--home"},
                                              {"stop", "10"}})
    EXPECT_EQ(ctl(bad).exit_code, 2) << ::testing::PrintToString(bad);
  // With nothing running, wait spends the full 300 ms, exits with 1 and names the reason. Stop
  // instead succeeds and reports on standard output.
  const auto none = ctl({"wait", "--home", "--timeout", "300"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(none.err, "lumivale-ctl wait: gave up after 300 ms: Lumivale is not running\n");
  const auto nothing = ctl({"stop"});
  EXPECT_EQ(nothing.exit_code, 0) << nothing.err;
  EXPECT_EQ(nothing.out, "Lumivale is not running\n");
}

TEST_F(CtlLife, StopEndsTheProgramInOrderAndThePhonesHelpersWithIt) {
  BackgroundProcess program(lumivale());
  const auto waited = ctl({"wait", "--home", "--timeout", "60000"});
  ASSERT_EQ(waited.exit_code, 0) << waited.err;
  EXPECT_EQ(waited.out, "home screen shown\n");
  EXPECT_NE(ctl({"tree"}).out.find("page"), std::string::npos);
  const auto process = opened(program.pid());
  ASSERT_TRUE(process);
  // Waits for the two helpers (shell.exe and BtTray.exe, as named by stop below) to be listed, so
  // stop has them to end.
  ASSERT_TRUE(testing_support::wait_until([] { return platform::helper_processes().size() == 2; }));

  const auto stopped = ctl({"stop"});
  EXPECT_EQ(stopped.exit_code, 0) << stopped.err;
  EXPECT_NE(stopped.out.find("Lumivale (" + std::to_string(program.pid()) + ") ended\n"), std::string::npos)
      << stopped.out;
  EXPECT_NE(stopped.out.find("\\Windows\\shell.exe ("), std::string::npos) << stopped.out;
  EXPECT_NE(stopped.out.find("\\Windows\\BtTray.exe ("), std::string::npos) << stopped.out;
  // In order: the program left its exit code; nothing of the device runs.
  EXPECT_EQ(process->wait(0), platform::WaitResult::ended);
  EXPECT_EQ(process->exit_code(), 0);
  EXPECT_TRUE(platform::helper_processes().empty());
  // After stop, no window of the program's class is left.
  EXPECT_FALSE(platform::find_window(u"SkinnerClass_Lumivale"));
}

TEST_F(CtlLife, StopKillsAProgramThatDoesNotEndWithinItsBound) {
  BackgroundProcess program(lumivale());
  ASSERT_EQ(ctl({"wait", "--timeout", "60000"}).out, "Lumivale answers\n");
  const auto process = opened(program.pid());
  ASSERT_TRUE(process);
  // SIGSTOP freezes the program, so it stays alive but cannot answer or end. That makes wait fail
  // with "does not answer" and forces stop to use its kill path.
  ASSERT_EQ(::kill(program.pid(), SIGSTOP), 0);
  const auto waited = ctl({"wait", "--timeout", "500"});
  EXPECT_EQ(waited.exit_code, 1);
  EXPECT_EQ(waited.err, "lumivale-ctl wait: gave up after 500 ms: Lumivale does not answer\n");

  const auto started = std::chrono::steady_clock::now();
  const auto stopped = ctl({"stop", "--timeout", "500"});
  // The 20 s bound only guards against stop hanging; the stop's own 500 ms timeout decides when it
  // kills.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 20s);
  EXPECT_EQ(stopped.exit_code, 1);
  EXPECT_NE(
      stopped.err.find("Lumivale (" + std::to_string(program.pid()) + ") did not end within 500 ms: killed"),
      std::string::npos)
      << stopped.err;
  EXPECT_EQ(process->wait(0), platform::WaitResult::ended);
  // A killed process has no exit code, so exit_code() returns an empty value here, unlike the 0
  // left by an orderly stop.
  EXPECT_FALSE(process->exit_code()) << "killed: no exit code";
}

}  // namespace
