#include "platform/programs/process.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/window/window_ipc.h"

namespace platform {

ProcessHandle::~ProcessHandle() {
  if (fd_ >= 0) ::close(fd_);
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      pid_(other.pid_),
      access_(other.access_),
      program_(std::move(other.program_)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    pid_ = other.pid_;
    access_ = other.access_;
    program_ = std::move(other.program_);
  }
  return *this;
}

std::optional<std::u16string> ProcessHandle::program_path() const {
  if (fd_ < 0 || !(access_ & process_access::query_information)) return std::nullopt;
  return program_;
}

WaitResult ProcessHandle::wait(uint32_t timeout_ms) const {
  if (fd_ < 0 || !(access_ & process_access::synchronize)) return WaitResult::failed;
  // The descriptor becomes readable when the process ends.
  pollfd p{fd_, POLLIN, 0};
  const int timeout = timeout_ms > 0x7FFFFFFFu ? -1 : static_cast<int>(timeout_ms);
  for (;;) {
    const int n = ::poll(&p, 1, timeout);
    if (n > 0) return WaitResult::ended;
    if (n == 0) return WaitResult::timeout;
    if (errno != EINTR) return WaitResult::failed;
  }
}

std::optional<ProcessHandle> open_process(uint32_t pid, uint32_t access) {
  if (pid == 0 || access == 0) return std::nullopt;
  const auto before = detail::live_process(pid);
  if (!before) return std::nullopt;
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
  if (fd < 0) return std::nullopt;
  ProcessHandle handle;
  handle.fd_ = fd;
  handle.pid_ = pid;
  handle.access_ = access;
  // Still registered after the descriptor was taken: it follows the process
  // that registered, not a newer one that got its id.
  const auto after = detail::live_process(pid);
  if (!after || after->started != before->started) return std::nullopt;
  handle.program_ = before->module.substr(0, kMaxProgramPath);
  return handle;
}

}  // namespace platform
