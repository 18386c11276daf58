/*
 * An atomic flag that any thread may set once and poll.
 */
#include "base/stop_request.h"

#include <atomic>

namespace lv {
namespace {
std::atomic<bool> stop_flag{false};
}  // namespace

void mark_stop_requested() {
  stop_flag.store(true);
}

bool stop_requested() {
  return stop_flag.load();
}

}  // namespace lv
