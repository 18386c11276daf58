// The device's one start of a host process (the shell's programs, the
// phone's helpers, the monkey's program).
#include "platform/host_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/process.h"
#include "tests/testing/scratch_device.h"

namespace {

class HostProcess : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(dir_); }
  const std::filesystem::path dir_ = testing_support::make_temp_dir("lumivale-host-process-");
};

// A detached process belongs to init at once: the caller has nothing to wait
// for and nothing of it turns into a zombie.
TEST_F(HostProcess, ADetachedProcessRunsWithoutItsStarter) {
  const auto file = dir_ / "detached.pid";
  std::string error;
  platform::HostLaunch launch;
  launch.argv = {"/bin/sh", "-c", "echo $$ > " + file.string() + "; sleep 1"};
  const auto pid = platform::start_host_process(launch, &error);
  ASSERT_TRUE(pid) << error;
  errno = 0;
  EXPECT_EQ(::waitpid(static_cast<pid_t>(*pid), nullptr, WNOHANG), -1);  // not our child
  EXPECT_EQ(errno, ECHILD);
  // The id given is the program's own, and it runs.
  ASSERT_TRUE(testing_support::wait_until([&] {
    std::ifstream in(file);
    uint32_t written = 0;
    return (in >> written) && written == *pid;
  }));
  EXPECT_FALSE(testing_support::process_ended(static_cast<int>(*pid)));
  std::ifstream stat("/proc/" + std::to_string(*pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const int parent = std::stoi(line.substr(line.rfind(')') + 4));
  EXPECT_NE(parent, ::getpid());
  ::kill(static_cast<pid_t>(*pid), SIGKILL);
}

TEST_F(HostProcess, AStartedChildWritesToItsLogAndIsWaitedFor) {
  const auto log = dir_ / "child.log";
  platform::HostLaunch launch;
  launch.argv = {"/bin/sh", "-c", "echo out; echo err >&2; exit 4"};
  launch.log = log.string();
  launch.detached = false;
  std::string error;
  const auto pid = platform::start_host_process(launch, &error);
  ASSERT_TRUE(pid) << error;
  int status = 0;
  ASSERT_EQ(::waitpid(static_cast<pid_t>(*pid), &status, 0), static_cast<pid_t>(*pid));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);
  std::ifstream in(log);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "out\nerr\n");

  // A program that cannot run is reported, detached or not.
  for (const bool detached : {true, false}) {
    launch.argv = {"/nonexistent/program"};
    launch.detached = detached;
    EXPECT_FALSE(platform::start_host_process(launch, &error));
    EXPECT_NE(error.find("cannot run: "), std::string::npos) << error;
  }
}

}  // namespace
