/*
 * Provides a device-wide named mutex between processes, built on flock over two host files in the
 * run folder's "mutex" directory. The ".lock" file is held exclusively by the owning thread. Every
 * open handle holds the ".users" file shared, so an exclusive try on it shows whether other
 * handles exist. Owner and count in State make the lock recursive for one thread. A handle is made
 * by open; wait and release must pair up on the same thread.
 */
#include "platform/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/diag.h"
#include "platform/name_hash.h"
#include "platform/run_folder.h"
#include "platform/unicode.h"

namespace platform {

struct NamedMutex::State {
  int lock_fd = -1;  // held exclusively by the owner
  int user_fd = -1;  // held shared by every open handle: tells whether the mutex exists
  std::thread::id owner;
  // The owning thread's nesting depth. A count of 0 means this handle does not hold the lock file.
  int count = 0;
  ~State() {
    if (lock_fd >= 0) ::close(lock_fd);
    if (user_fd >= 0) ::close(user_fd);
  }
};

namespace {

// Blocks in flock and retries only when a signal interrupted the call.
bool lock_retrying(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace

NamedMutex::NamedMutex(std::unique_ptr<State> state) : state_(std::move(state)) {}

NamedMutex::~NamedMutex() {
  // A handle destroyed while owned drops the host lock, so another process can take it.
  if (state_->count > 0) ::flock(state_->lock_fd, LOCK_UN);
}

std::unique_ptr<NamedMutex> NamedMutex::open(std::u16string_view name, bool* already_existed) {
  const std::string dir = run_folder();
  if (dir.empty()) return nullptr;
  const std::filesystem::path folder = std::filesystem::path(dir) / "mutex";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string stem = (folder / named_object_file(name)).string();
  auto state = std::make_unique<State>();
  state->lock_fd = ::open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  state->user_fd = ::open((stem + ".users").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (state->lock_fd < 0 || state->user_fd < 0) {
    diag("mutex", "cannot open " + stem);
    return nullptr;
  }
  // Nobody else has it open when the users file can be locked exclusively.
  const bool alone = ::flock(state->user_fd, LOCK_EX | LOCK_NB) == 0;
  // The shared lock lasts as long as the handle, and goes when ~State closes user_fd.
  lock_retrying(state->user_fd, LOCK_SH);
  if (already_existed) *already_existed = !alone;
  return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(state)));
}

bool NamedMutex::wait(uint32_t timeout_ms) {
  State& s = *state_;
  // Re-entry by the owning thread only raises the count, and it needs as many release calls.
  if (s.count > 0 && s.owner == std::this_thread::get_id()) {
    ++s.count;
    return true;
  }
  if (timeout_ms == wait_infinite) {
    if (!lock_retrying(s.lock_fd, LOCK_EX)) return false;
  } else {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // A finite timeout polls every 2 ms. A timeout of 0 makes exactly one attempt, because the
    // deadline has already passed.
    while (::flock(s.lock_fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) return false;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  s.owner = std::this_thread::get_id();
  s.count = 1;
  return true;
}

bool NamedMutex::release() {
  State& s = *state_;
  if (s.count == 0 || s.owner != std::this_thread::get_id()) return false;
  // The host lock is dropped only when the outermost wait is matched.
  if (--s.count == 0) {
    s.owner = {};
    ::flock(s.lock_fd, LOCK_UN);
  }
  return true;
}

}  // namespace platform
