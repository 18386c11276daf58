// lumivale-ctl tasks, switch, close, process: the device's windows as a task
// manager sees them, brought to the front or asked to close, and a program's
// process opened and waited on; stop and wait: Lumivale's own life.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/programs/process.h"
#include "platform/programs/shell_helpers.h"
#include "platform/programs/task_windows.h"
#include "platform/screen/device_input.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "tools/ctl.h"
#include "tools/ctl_json.h"

namespace ctl {
namespace {

using platform::to_utf8;
using Clock = std::chrono::steady_clock;

// Window class of Lumivale's main window; stop and wait find the running program through it.
constexpr const char16_t* kMainWindowClass = u"SkinnerClass_Lumivale";

// Base 0, so "0x1A" and "26" both give 26 and a leading-zero text is octal. A leading minus is
// refused because strtoull would wrap it; trailing characters and 64-bit overflow fail.
bool parse_number(const std::string& text, uint64_t& out) {
  if (text.empty() || text[0] == '-') return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (errno || *end) return false;
  out = v;
  return true;
}

// A window given by its handle (decimal or 0x hex) or by its exact title.
platform::WindowHandle window_named(const std::string& text) {
  uint64_t handle = 0;
  // A text that parses as a number is only ever a handle and never falls back to title matching,
  // so a window titled "42" cannot be named by its title. The handle must still be a live window.
  if (parse_number(text, handle)) return platform::is_window(handle) ? handle : 0;
  const std::u16string title = platform::from_utf8(text);
  // When several windows share a title, the first in task_windows order wins.
  for (const auto& t : platform::task_windows())
    if (t.title == title) return t.window;
  return 0;
}

// take_json_flag consumes --json from this copy, so any argument still left is a usage error.
int run_tasks(std::vector<std::string> args) {
  const bool json = take_json_flag(args);
  if (!args.empty()) return usage("tasks", "takes no arguments but --json");
  if (json) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& t : platform::task_windows())
      rows.push_back({{"window", static_cast<unsigned long long>(t.window)},
                      {"pid", t.process_id},
                      {"class", to_utf8(t.class_name)},
                      {"title", to_utf8(t.title)},
                      {"program", to_utf8(t.program)},
                      {"foreground", t.foreground}});
    print_json(rows);
    return 0;
  }
  for (const auto& t : platform::task_windows()) {
    // One tab-separated line per window: handle in decimal, pid, class, title, program, then
    // foreground or background.
    std::printf("%llu\t%u\t%s\t%s\t%s\t%s\n", static_cast<unsigned long long>(t.window), t.process_id,
                to_utf8(t.class_name).c_str(), to_utf8(t.title).c_str(), to_utf8(t.program).c_str(),
                t.foreground ? "foreground" : "background");
  }
  return 0;
}

// Any command other than switch is treated as close.
int run_switch_or_close(const std::string& command, const std::vector<std::string>& args) {
  if (args.size() != 1) return usage(command, "needs one WINDOW: a handle or a title");
  const platform::WindowHandle window = window_named(args[0]);
  if (!window) return failed(command, "no window '" + args[0] + "'");
  if (command == "switch") {
    if (!platform::switch_to_window(window)) return failed(command, "the window cannot come to the front");
    return 0;
  }
  if (!platform::ask_to_close(window))
    return failed(command, "the window's program cannot be asked to close");
  return 0;
}

int run_process(const std::vector<std::string>& args) {
  uint64_t pid = 0, wait_ms = 0;
  // The pid must be nonzero and fit 32 bits, because open_process takes a uint32_t.
  if (args.empty() || !parse_number(args[0], pid) || pid == 0 || pid > 0xFFFFFFFFu)
    return usage("process", "needs PID [--wait MS]");
  // Only the exact form PID --wait MS is accepted. Without it wait_ms stays 0, and the cap on MS
  // is the largest signed 32-bit value.
  if (args.size() == 3 && args[1] == "--wait") {
    if (!parse_number(args[2], wait_ms) || wait_ms > 0x7FFFFFFFu)
      return usage("process", "MS is 0 to 2147483647");
  } else if (args.size() != 1) {
    return usage("process", "needs PID [--wait MS]");
  }
  const auto process =
      platform::open_process(static_cast<uint32_t>(pid), platform::process_access::query_information |
                                                             platform::process_access::synchronize);
  if (!process) return failed("process", "no process " + args[0] + " on the device");
  const auto result = process->wait(static_cast<uint32_t>(wait_ms));
  // The path prints empty when unknown. The status is 0 whether the process ended or still runs,
  // so callers read the state from the output.
  std::printf("%s\t%s\n", to_utf8(process->program_path().value_or(u"")).c_str(),
              result == platform::WaitResult::ended ? "ended" : "running");
  return 0;
}

// "[--home] [--timeout MS]" (--home only where `home` is given).
bool parse_life_options(const std::vector<std::string>& args, bool* home, uint64_t& timeout_ms) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (home && args[i] == "--home") {
      *home = true;
    } else if (args[i] == "--timeout" && i + 1 < args.size()) {
      if (!parse_number(args[++i], timeout_ms) || timeout_ms > 0x7FFFFFFFu) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Ends a process: `ask` first (its close message or SIGTERM), then, when it
// did not end within `timeout_ms`, SIGKILL. True when it ended as asked.
bool end_process(const platform::ProcessHandle& process, const std::function<bool()>& ask,
                 uint64_t timeout_ms) {
  // If the ask itself fails there is no wait and the process is terminated at once. After
  // terminate, up to 2000 ms is spent waiting, but false is returned whatever that wait gives.
  if (ask() && process.wait(static_cast<uint32_t>(timeout_ms)) == platform::WaitResult::ended) return true;
  process.terminate();
  process.wait(2000);
  return false;
}

int run_stop(const std::vector<std::string>& args) {
  uint64_t timeout_ms = 10000;
  if (!parse_life_options(args, nullptr, timeout_ms)) return usage("stop", "takes [--timeout MS]");
  constexpr uint32_t kAccess = platform::process_access::synchronize | platform::process_access::terminate |
                               platform::process_access::query_information;
  bool in_order = true;
  // Without the main window Lumivale counts as not running, but its helpers below are still ended.
  const platform::WindowHandle window = platform::find_window(kMainWindowClass);
  const auto program =
      window ? platform::open_process(platform::window_process_id(window), kAccess) : std::nullopt;
  if (program) {
    // As closing its window does; a program whose window no longer takes
    // messages is asked by signal.
    const bool ended = end_process(
        *program,
        [&] { return platform::post_message(window, platform::msg::close) || program->ask_to_stop(); },
        timeout_ms);
    if (ended) {
      std::printf("Lumivale (%u) ended\n", program->id());
    } else {
      std::fprintf(stderr, "lumivale-ctl stop: Lumivale (%u) did not end within %llu ms: killed\n",
                   program->id(), static_cast<unsigned long long>(timeout_ms));
      in_order = false;
    }
  } else {
    std::printf("Lumivale is not running\n");
  }
  // The phone's helpers go with it, even while other programs run.
  for (const uint32_t pid : platform::helper_processes()) {
    const auto helper = platform::open_process(pid, kAccess);
    if (!helper) continue;  // ended meanwhile
    const std::string name = to_utf8(helper->program_path().value_or(u""));
    if (end_process(
            *helper, [&] { return helper->ask_to_stop(); }, timeout_ms)) {
      std::printf("%s (%u) ended\n", name.c_str(), pid);
    } else {
      std::fprintf(stderr, "lumivale-ctl stop: %s (%u) did not end within %llu ms: killed\n", name.c_str(),
                   pid, static_cast<unsigned long long>(timeout_ms));
      in_order = false;
    }
  }
  // Status 1 only if some process had to be killed; Lumivale not running is not a failure.
  return in_order ? 0 : 1;
}

// The first word of the last top-level line of the element tree: the form
// in front.
std::string top_form(const std::string& tree) {
  std::string top;
  size_t at = 0;
  while (at < tree.size()) {
    const size_t end = std::min(tree.find('\n', at), tree.size());
    if (tree[at] != ' ' && end > at) top = tree.substr(at, std::min(tree.find(' ', at), end) - at);
    at = end + 1;
  }
  return top;
}

int run_wait(const std::vector<std::string>& args) {
  bool home = false;
  uint64_t timeout_ms = 30000;
  if (!parse_life_options(args, &home, timeout_ms)) return usage("wait", "takes [--home] [--timeout MS]");
  const auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Time left to the deadline, clamped at zero. It caps each message timeout so a probe cannot run
  // far past the deadline.
  const auto left_ms = [&] {
    return static_cast<uint32_t>(std::max<int64_t>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count()));
  };
  std::string why = "Lumivale is not running";
  // Three equal screenshots 100 ms apart: the home screen has settled.
  platform::ScreenPicture last;
  int equal = 0;
  // A do-while makes at least one probe even with --timeout 0.
  do {
    const platform::WindowHandle window = platform::find_window(kMainWindowClass);
    if (!window) {
      why = "Lumivale is not running";
    } else if (!platform::send_message_timeout(window, platform::msg::null, 0, 0,
                                               std::min<uint32_t>(left_ms(), 1000))) {
      why = "Lumivale does not answer";
    } else if (!home) {
      std::printf("Lumivale answers\n");
      return 0;
    } else {
      std::string tree, error;
      const std::string top = fetch_tree(false, tree, error) ? top_form(tree) : std::string();
      platform::ScreenPicture now;
      // A failed tree fetch gives an empty top and counts as "not shown". Anything other than
      // FormMain in front restarts the streak.
      if (top != "FormMain") {
        why = "the home screen is not shown" + (top.empty() ? std::string() : " (in front: " + top + ")");
        equal = 0;
      } else if (!platform::capture_screen(now, &error)) {
        why = "no screen: " + error;
        equal = 0;
      } else {
        // equal counts consecutive identical captures and reaches 2 on the third, so with 100 ms
        // pauses the screen must hold still for about 200 ms.
        equal =
            now.width == last.width && now.height == last.height && now.pixels == last.pixels ? equal + 1 : 0;
        last = std::move(now);
        why = "the home screen did not settle";
        if (equal >= 2) {
          std::printf("home screen shown\n");
          return 0;
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < until);
  // why holds the reason from the last probe before the deadline passed.
  std::fprintf(stderr, "lumivale-ctl wait: gave up after %llu ms: %s\n",
               static_cast<unsigned long long>(timeout_ms), why.c_str());
  return 1;
}

}  // namespace

// Must name exactly the commands run_tasks_command handles, because any other command reaching it
// is treated as close.
bool is_tasks_command(const std::string& command) {
  return command == "tasks" || command == "switch" || command == "close" || command == "process" ||
         command == "stop" || command == "wait";
}

int run_tasks_command(const std::string& command, const std::vector<std::string>& args) {
  if (command == "tasks") return run_tasks(args);
  if (command == "process") return run_process(args);
  if (command == "stop") return run_stop(args);
  if (command == "wait") return run_wait(args);
  return run_switch_or_close(command, args);
}

}  // namespace ctl
