// A helper asked a short question: its output comes back, its end is
// waited for with a bound, and one that overstays is killed together with
// what it started, so nothing of it is left holding the pipe.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/programs/program_start.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using platform::ChildProcess;
using namespace std::chrono_literals;

class ChildProcessTest : public testing_support::DeviceTest {};

TEST_F(ChildProcessTest, ItsOutputAndItsEndComeBack) {
  auto child = ChildProcess::start({"/bin/sh", "-c", "echo answer; exit 3"});
  ASSERT_TRUE(child);
  std::string out;
  const auto deadline = ChildProcess::Clock::now() + 5s;
  // Reads until the output ends or the deadline passes. The same 5-second deadline then bounds the
  // wait below.
  while (child->read_output(out, deadline) == ChildProcess::Read::data) {
  }
  EXPECT_EQ(out, "answer\n");
  // An engaged status means the shell ended before the deadline. Its exit code 3 must come through
  // unchanged.
  const auto status = child->wait(deadline);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 3);
}

TEST_F(ChildProcessTest, OneThatOverstaysIsKilledWithWhatItStarted) {
  // The shell prints the pid of its background sleep ($!) and then sleeps itself, so a grandchild
  // also holds the output pipe.
  auto child = ChildProcess::start({"/bin/sh", "-c", "sleep 30 & echo $!; sleep 30"});
  ASSERT_TRUE(child);
  std::string out;
  const auto started = ChildProcess::Clock::now();
  // Stops after the first full line, because end of output never comes while both sleeps keep the
  // pipe open.
  while (out.find('\n') == std::string::npos &&
         child->read_output(out, started + 5s) == ChildProcess::Read::data) {
  }
  const int grandchild = std::stoi(out);
  // A timeout rather than an end of output shows the pipe is still held.
  EXPECT_EQ(child->read_output(out, ChildProcess::Clock::now() + 200ms), ChildProcess::Read::timeout);
  EXPECT_FALSE(child->wait(ChildProcess::Clock::now() + 100ms));
  // kill answers the raw wait status of the child, which must report death by SIGKILL.
  const int status = child->kill();
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // The grandchild must end too, which shows the kill reaches what the child started.
  EXPECT_TRUE(testing_support::wait_until([&] { return testing_support::process_ended(grandchild); }, 5s));
  // The whole test must finish well under the 30-second sleeps, so nothing waited them out.
  EXPECT_LT(ChildProcess::Clock::now() - started, 5s);
}

TEST_F(ChildProcessTest, AProgramThatCannotRunIsNoChild) {
  std::string error;
  EXPECT_FALSE(ChildProcess::start({"/nonexistent/helper"}, &error));
  // The message names the program, then "cannot run: ", then a reason.
  EXPECT_NE(error.find("/nonexistent/helper cannot run: "), std::string::npos) << error;
}

}  // namespace
