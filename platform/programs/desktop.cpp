#include "platform/programs/desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/device.h"
#include "platform/diag.h"
#include "platform/mutex.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/window/window.h"
#include "platform/window/window_ipc.h"

namespace platform {
namespace {

constexpr uint64_t kWatchTimer = 1;
constexpr uint32_t kWatchIntervalMs = 1000;
constexpr char16_t kDesktopMutex[] = u"DesktopExplorerWindow.shell";

std::filesystem::path desktop_program() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* env = std::getenv("LUMIVALE_DESKTOP"); env && *env) return env;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path beside = self.parent_path() / "lumivale-desktop";
    if (fs::exists(beside, ec)) return beside;
  }
#ifdef LUMIVALE_BIN_DIR
  const fs::path built = fs::path(LUMIVALE_BIN_DIR) / "lumivale-desktop";
  if (fs::exists(built, ec)) return built;
#endif
  return {};
}

// Twice forked: the shell belongs to nobody who would have to reap it.
bool start_detached(const std::string& program, const std::string& root) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    // The starter may block signals for a thread of its own; the shell starts clean.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    ::execl(program.c_str(), program.c_str(), "--device", root.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return true;
}

LResult desktop_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case msg::close:
      return 0;  // the shell's desktop stays
    case msg::timer:
      if (wparam == kWatchTimer) {
        const Device* device = Device::current();
        std::error_code ec;
        // Written last when the device was laid out: gone means the device was removed.
        if (!device || !std::filesystem::exists(device->system_dir() / "device.created", ec))
          destroy_window(window);
      }
      return 0;
    case msg::destroy:
      post_quit_message(0);
      return 0;
    default:
      return default_window_proc(window, message, wparam, lparam);
  }
}

}  // namespace

bool desktop_running() {
  return find_window(kDesktopClass) != 0;
}

bool ensure_desktop() {
  Device* device = Device::current();
  if (!device || desktop_running()) return true;
  const std::filesystem::path program = desktop_program();
  if (program.empty()) {
    diag("shell", "the desktop program lumivale-desktop is not there");
    return false;
  }
  return start_detached(program.string(), device->root().string());
}

int run_desktop() {
  Device* device = Device::current();
  if (!device) return 1;
  set_module_file_name(kDesktopProgram);
  // One desktop per device: the mutex is held for the life of the process.
  auto mutex = NamedMutex::open(kDesktopMutex);
  if (!mutex || !mutex->wait(0)) return 0;
  if (!register_class({kDesktopClass, desktop_procedure, 0})) return 1;
  const DeviceProfile& profile = current_profile();
  CreateParams params;
  params.class_name = kDesktopClass;
  params.title = kDesktopTitle;
  params.rect = {0, 0, profile.screen_width, profile.screen_height};
  // Made hidden and shown without activation: the desktop lies behind the
  // programs and never takes the front from one.
  const WindowHandle window = create_window(params);
  if (!window) return 1;
  show_window(window, Show::show_no_activate);
  set_timer(window, kWatchTimer, kWatchIntervalMs);
  Message m;
  while (get_message(m)) dispatch_message(m);
  mutex->release();
  std::error_code ec;
  if (!std::filesystem::exists(device->system_dir() / "device.created", ec)) {
    // The window system's folders came back in the removed device; they go
    // again with the desktop, when nothing else is in them.
    mutex.reset();
    detail::unregister();
    const std::filesystem::path run = device->system_dir() / "run";
    std::filesystem::remove_all(run / "mutex", ec);
    for (const char* file : {"foreground", "foreground.lock"}) std::filesystem::remove(run / file, ec);
    for (const auto& dir : {run, device->system_dir(), device->root()}) std::filesystem::remove(dir, ec);
  }
  return 0;
}

}  // namespace platform
