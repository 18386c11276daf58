/*
 * Lets a helper process mark itself in the shared window state and decide when to end.
 * mark_helper_process sets the helper flag, then registers and republishes the process;
 * program_running and helper_processes read that flag from the live process list. HelperWatch
 * installs a SIGTERM handler that only sets an atomic flag. should_end, called repeatedly, ends
 * the helper on that flag, when the device marker is gone, or once no program has been seen for
 * the grace period.
 */
#include "platform/programs/shell_helpers.h"

#include <signal.h>

#include <atomic>
#include <mutex>

#include "platform/window/window_ipc.h"
#include "platform/window/window_state.h"

namespace platform {
namespace {

// Atomic because the signal handler writes it while the watching code reads it.
std::atomic<bool> stop_asked{false};

void on_stop_signal(int) {
  stop_asked = true;
}

}  // namespace

// The flag is set under the state's lock, and the lock is released before register_process and
// republish are called.
void mark_helper_process() {
  {
    std::lock_guard lock(detail::state().mutex);
    detail::state().helper = true;
  }
  detail::register_process();
  detail::republish();
}

// Counts only live processes that are neither helpers nor this process, so a helper never keeps
// itself alive.
bool program_running() {
  for (const auto& p : detail::live_processes())
    if (!p.helper && p.pid != detail::this_process()) return true;
  return false;
}

std::vector<uint32_t> helper_processes() {
  std::vector<uint32_t> out;
  for (const auto& p : detail::live_processes())
    if (p.helper) out.push_back(p.pid);
  return out;
}

// last_program_ starts at construction, so a helper that never sees a program still waits one full
// grace period before ending.
HelperWatch::HelperWatch(std::filesystem::path device_marker, std::chrono::milliseconds grace)
    : device_marker_(std::move(device_marker)),
      grace_(grace),
      last_program_(std::chrono::steady_clock::now()) {
  // SIGTERM (lumivale-ctl stop) ends the helper in order at its next look.
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, nullptr);
}

// With a grace of 30 s and a program last seen at time t, this turns true at t + 30 s. Each call
// that sees a running program moves t forward.
bool HelperWatch::should_end() {
  if (stop_asked) return true;
  std::error_code ec;
  // Written last when the device was laid out: gone means the device was removed.
  if (!std::filesystem::exists(device_marker_, ec)) return true;
  const auto now = std::chrono::steady_clock::now();
  if (program_running()) last_program_ = now;
  return now - last_program_ >= grace_;
}

}  // namespace platform
