/*
 * Runs another program with its standard output on a pipe, hands that output back line by line
 * within time limits, and kills and reaps the program if the test has not already done so. line
 * keeps unread bytes in buffer_ between calls, and wait_for builds on it by discarding lines until
 * one matches.
 */
#include "tests/platform/window/child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int pipe_fds[2];
  // O_CLOEXEC keeps the read end from leaking into the program; dup2 below clears the flag on the
  // copy at fd 1.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    dup2(pipe_fds[1], 1);
    for (const auto& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // execv does no PATH search, so argv[0] must be a full path; a failed exec exits with 127.
    _exit(127);
  }
  close(pipe_fds[1]);
  out_ = pipe_fds[0];
}

Child::~Child() {
  // An unreaped program is killed with SIGKILL and waited for, so no zombie outlives the test.
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (out_ >= 0) close(out_);
}

std::optional<std::string> Child::line(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // A complete line left over from an earlier read is returned before anything new is read.
    if (const size_t nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string l = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return l;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd pfd{out_, POLLIN, 0};
    // A timeout or poll error loops back to the deadline check rather than reading.
    if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(out_, chunk, sizeof chunk);
    // Zero means the program closed its output; a read error ends the stream in the same way.
    if (n <= 0) return std::nullopt;
    buffer_.append(chunk, static_cast<size_t>(n));
  }
}

std::optional<std::string> Child::wait_for(const std::string& prefix, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto l = line(static_cast<int>(left.count()));
    if (!l) return std::nullopt;
    // Lines that do not start with the prefix are consumed and lost.
    if (l->rfind(prefix, 0) == 0) return l;
  }
}

void Child::kill(int signal) {
  ::kill(pid_, signal);
}

int Child::wait() {
  int status = 0;
  waitpid(pid_, &status, 0);
  reaped_ = true;
  // A signal death maps to 128 plus the signal, so SIGKILL gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testing_support
