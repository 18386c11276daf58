#include "app/single_instance.h"

#include <memory>
#include <mutex>

#include "base/log.h"
#include "platform/clock.h"
#include "platform/mutex.h"

namespace lv {
namespace {

struct InstanceIdentity {
  std::u16string command_line;
  std::u16string name;
  std::u16string class_name;
  bool found = false;
  std::u16string failure;
  std::unique_ptr<platform::NamedMutex> mutex;
};

InstanceIdentity& identity() {
  static InstanceIdentity instance;
  return instance;
}

std::mutex stop_lock;
platform::WindowHandle stop_window = 0;

// How long one wait on the mutex lasts before a stop request is looked at.
constexpr uint32_t kMutexPollMs = 100;

std::u16string seconds(uint32_t ms) {
  const std::string text = std::to_string(ms / 1000) + " s";
  return std::u16string(text.begin(), text.end());
}

// Records why the command line was not handed over; this start still ends.
bool fail(const std::u16string& why) {
  InstanceIdentity& id = identity();
  id.failure = why;
  log() << u"Application::show_running_instance not handed over: " << why << u"\n";
  return true;
}

}  // namespace

const std::u16string& hand_over_failure() {
  return identity().failure;
}

const std::u16string& instance_class_name() {
  return identity().class_name;
}

void release_instance_mutex() {
  InstanceIdentity& id = identity();
  if (!id.mutex) return;
  id.mutex->release();
  id.mutex.reset();
}

bool show_running_instance(std::u16string_view command_line, std::u16string_view name) {
  log() << u"Application::show_running_instance_open_bracket cmd_line=" << command_line << u"\n";
  InstanceIdentity& id = identity();
  id.name = name;
  id.class_name = std::u16string(kClassPrefix) + std::u16string(name);
  id.command_line = command_line;
  id.found = false;
  id.failure.clear();
  id.mutex = platform::NamedMutex::open(id.class_name);
  if (!id.mutex) {
    log() << u"Application::show_running_instance_open_bracket mutex==0\n";
    return false;
  }
  // The first instance gets the mutex at once and keeps it until its main
  // window exists; a second one waits here until that window can be found.
  // The wait is cut into slices so that a stop request ends it, and bounded:
  // a first instance that never gets its window (stopped, hung) must not
  // keep every later start waiting.
  const uint32_t waiting_since = platform::tick_count();
  while (!id.mutex->wait(kMutexPollMs)) {
    if (stop_requested()) return fail(u"stopped while waiting for the running instance");
    if (platform::tick_count() - waiting_since >= kInstanceWaitMs)
      return fail(u"the running instance did not finish starting within " + seconds(kInstanceWaitMs));
  }
  platform::enum_windows(EnumProc);
  return id.found;
}

bool EnumProc(const platform::TopLevelWindow& window) {
  InstanceIdentity& id = identity();
  const std::u16string class_name = window.class_name.substr(0, 38);
  // The enumeration lists top-level windows only; skip the owned ones.
  if (window.owner != 0) return true;
  if (class_name == id.class_name) {
    log() << u"Application::EnumProc window found hwnd=" << window.window << u" 1\n";
    id.found = true;
    const std::u16string text = id.command_line.empty() ? std::u16string(kCommandLineEmpty) : id.command_line;
    platform::CopyData data;
    data.tag = 0;
    data.size = static_cast<uint32_t>(text.size() * sizeof(char16_t));
    data.data = text.data();
    // A running instance that is stopped or busy must not hold this start
    // for ever, and a stop request ends the wait at once.
    const auto taken = platform::send_message_timeout(window.window, platform::msg::copy_data, 0,
                                                      reinterpret_cast<platform::LParam>(&data),
                                                      kHandOverWaitMs, stop_requested);
    if (!taken)
      fail(stop_requested()
               ? u"stopped while waiting for the running instance"
               : u"the running instance did not take the command line within " + seconds(kHandOverWaitMs));
    log() << u"Application::EnumProc window found 2\n";
    return false;
  }
  if (class_name == u"Dialog" && window.title.substr(0, 260) == id.name) {
    log() << u"Application::EnumProc window found 2\n";
    id.found = true;
    platform::set_foreground_window(window.window);
    return false;
  }
  return true;
}

void request_stop() {
  const std::lock_guard guard(stop_lock);
  mark_stop_requested();
  if (stop_window) platform::post_message(stop_window, platform::msg::close);
}

void set_stop_window(platform::WindowHandle window) {
  const std::lock_guard guard(stop_lock);
  stop_window = window;
  if (window && stop_requested()) platform::post_message(window, platform::msg::close);
}

}  // namespace lv
