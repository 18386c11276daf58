// Running the project's commands as real processes.
#pragma once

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

}  // namespace testing_support
