/*
 * Gives access to registered processes through Linux process descriptors (pidfds). open_process
 * looks up the registration before and after taking the descriptor, so a handle follows one run of
 * that id. wait and exit_code poll the descriptor, which turns readable when the process ends;
 * exit_code then reads the record that the ended process left through record_exit_code, matched by
 * its start time. Each operation also needs the access bits given at open.
 */
#include "platform/programs/process.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "platform/state_file.h"
#include "platform/window/window_ipc.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Exit records live this long; nobody asks about a process gone for longer.
constexpr auto kExitRecordAge = std::chrono::hours(1);

// ROOT/system/run/exits/PID holds "STARTED CODE": the process of that id
// that registered at STARTED ended with CODE.
fs::path exit_record(uint32_t pid) {
  // With no run folder the path is empty, and no record is written or read.
  const std::string run = detail::run_dir();
  return run.empty() ? fs::path() : fs::path(run) / "exits" / std::to_string(pid);
}

bool send_signal(int fd, int signal) {
  // A signal sent through the descriptor reaches the process it was opened on, even if its id has
  // since been reused.
  return ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
}

}  // namespace

ProcessHandle::~ProcessHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so only one handle closes the descriptor.
ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      pid_(other.pid_),
      access_(other.access_),
      started_(other.started_),
      program_(std::move(other.program_)) {}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    pid_ = other.pid_;
    access_ = other.access_;
    started_ = other.started_;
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
  // Timeouts above the int range wait without limit; an interrupted poll starts over with the full
  // timeout.
  const int timeout = timeout_ms > 0x7FFFFFFFu ? -1 : static_cast<int>(timeout_ms);
  for (;;) {
    const int n = ::poll(&p, 1, timeout);
    if (n > 0) return WaitResult::ended;
    if (n == 0) return WaitResult::timeout;
    if (errno != EINTR) return WaitResult::failed;
  }
}

std::optional<int> ProcessHandle::exit_code() const {
  if (fd_ < 0 || !(access_ & process_access::query_information)) return std::nullopt;
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return std::nullopt;  // still running
  const fs::path file = exit_record(pid_);
  std::ifstream in(file);
  long long started = 0;
  int code = 0;
  // A process that ended without recording, or whose record belongs to another run of the same id,
  // gives nullopt.
  if (file.empty() || !(in >> started >> code) || started != started_) return std::nullopt;
  return code;
}

bool ProcessHandle::terminate() const {
  return fd_ >= 0 && (access_ & process_access::terminate) && send_signal(fd_, SIGKILL);
}

bool ProcessHandle::ask_to_stop() const {
  return fd_ >= 0 && (access_ & process_access::terminate) && send_signal(fd_, SIGTERM);
}

void record_exit_code(int code) {
  const auto self = detail::live_process(detail::this_process());
  const fs::path file = exit_record(detail::this_process());
  if (!self || file.empty()) return;
  std::error_code ec;
  fs::create_directory(file.parent_path(), ec);
  // Records of processes long gone are dropped on the way.
  const auto old = fs::file_time_type::clock::now() - kExitRecordAge;
  // A file whose age cannot be read is skipped rather than ending the sweep, and a failing
  // directory read ends the sweep without stopping the write.
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code age_error;
    if (it->last_write_time(age_error) < old && !age_error) fs::remove(it->path(), age_error);
  }
  write_state_file(file, std::to_string(self->started) + " " + std::to_string(code) + "\n");
}

std::optional<ProcessHandle> open_process(uint32_t pid, uint32_t access) {
  // A zero id or no access bits at all are refused before any lookup.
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
  // A different start time means the id was reused between the two lookups; the descriptor is
  // closed when the handle goes out of scope.
  if (!after || after->started != before->started) return std::nullopt;
  handle.program_ = before->module.substr(0, kMaxProgramPath);
  handle.started_ = before->started;
  return handle;
}

}  // namespace platform
