// Running the project's commands as real processes.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct ProcessResult {
  int exit_code = -1;  // 128 + signal when killed by one
  std::string out;
  std::string err;
};

// The path of a program the build put in its bin folder (LUMIVALE_BIN_DIR
// overrides it).
std::string bin_path(const std::string& name);

// Runs `argv` (argv[0] is the program path) and waits for it.
ProcessResult run_process(const std::vector<std::string>& argv);

// Asks `done` every 20 ms until it holds or `limit` passed; its last answer.
// For what another process does in its own time.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(10));

// A program left running while the test works with it (its output goes to
// /dev/null); SIGTERM when the object goes, SIGKILL when that is not heeded
// within ten seconds.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv);
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
};

// Whether a process is gone, or only waits as a zombie to be collected by
// whoever adopted it.
bool process_ended(int pid);

}  // namespace testing_support
