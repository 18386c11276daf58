/*
 * Starts the project's programs as child processes for tests. run_process forks, execs and
 * collects both output streams and the exit status. BackgroundProcess keeps a child running for
 * the object's lifetime and stops it on destruction. wait_until and process_ended let a test poll
 * for effects that another process produces in its own time, the latter by reading /proc.
 */
#include "tests/testing/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_support {

std::string bin_path(const std::string& name) {
  // The build's own bin folder, unless the environment points elsewhere.
  const char* dir = std::getenv("LUMIVALE_BIN_DIR");
  // An empty variable counts as unset, so the compiled-in LUMIVALE_BIN_DIR is used.
  return std::string(dir && *dir ? dir : LUMIVALE_BIN_DIR) + "/" + name;
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // One last check after the deadline, so a condition met during the final sleep still counts.
  return done();
}

ProcessResult run_process(const std::vector<std::string>& argv) {
  int out_pipe[2], err_pipe[2];
  // O_CLOEXEC keeps these pipes out of any program the process runs; dup2 below clears the flag on
  // the copies at 1 and 2, so the child's program still inherits those.
  if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    const int null_fd = ::open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // Reached only when execv fails, so 127 becomes the exit code.
    _exit(127);
  }
  // The parent drops its write ends so that each read returns 0 once the child has closed its own.
  close(out_pipe[1]);
  close(err_pipe[1]);
  ProcessResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  // Both pipes are drained together, so a child that fills one while the other is unread cannot
  // block forever.
  while (open_fds > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (auto& f : fds) {
      if (f.fd < 0 || !(f.revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(f.fd, buf, sizeof buf);
      if (n <= 0) {
        close(f.fd);
        f.fd = -1;
        --open_fds;
      } else {
        (f.fd == out_pipe[0] ? result.out : result.err).append(buf, static_cast<size_t>(n));
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal maps to 128 plus its number, e.g. SIGKILL (9) gives 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  pid_ = fork();
  if (pid_ == 0) {
    const int fd = ::open("/dev/null", O_WRONLY);
    dup2(fd, 1);
    dup2(fd, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
}

BackgroundProcess::~BackgroundProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Up to 1000 checks 10 ms apart, ten seconds in all, before SIGKILL.
  for (int i = 0; i < 1000; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool process_ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  // No stat file means no such process.
  if (!std::getline(stat, line)) return true;
  // The command name in parentheses may itself contain ')', so the last one is taken; the state
  // letter sits two characters after it, as in "12 (sh) Z 1".
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace testing_support
