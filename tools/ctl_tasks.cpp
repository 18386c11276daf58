// lumivale-ctl tasks, switch, close, process: the device's windows as a task
// manager sees them, brought to the front or asked to close, and a program's
// process opened and waited on.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/programs/process.h"
#include "platform/programs/task_windows.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "tools/ctl.h"
#include "tools/ctl_json.h"

namespace ctl {
namespace {

using platform::to_utf8;

int usage(const std::string& command, const char* what) {
  std::fprintf(stderr, "lumivale-ctl %s: %s (try lumivale-ctl --help)\n", command.c_str(), what);
  return 2;
}

int failed(const std::string& command, const std::string& error) {
  std::fprintf(stderr, "lumivale-ctl %s: %s\n", command.c_str(), error.c_str());
  return 1;
}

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
  if (parse_number(text, handle)) return platform::is_window(handle) ? handle : 0;
  const std::u16string title = platform::from_utf8(text);
  for (const auto& t : platform::task_windows())
    if (t.title == title) return t.window;
  return 0;
}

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
    std::printf("%llu\t%u\t%s\t%s\t%s\t%s\n", static_cast<unsigned long long>(t.window), t.process_id,
                to_utf8(t.class_name).c_str(), to_utf8(t.title).c_str(), to_utf8(t.program).c_str(),
                t.foreground ? "foreground" : "background");
  }
  return 0;
}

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
  if (args.empty() || !parse_number(args[0], pid) || pid == 0 || pid > 0xFFFFFFFFu)
    return usage("process", "needs PID [--wait MS]");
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
  std::printf("%s\t%s\n", to_utf8(process->program_path().value_or(u"")).c_str(),
              result == platform::WaitResult::ended ? "ended" : "running");
  return 0;
}

}  // namespace

bool is_tasks_command(const std::string& command) {
  return command == "tasks" || command == "switch" || command == "close" || command == "process";
}

int run_tasks_command(const std::string& command, const std::vector<std::string>& args) {
  if (command == "tasks") return run_tasks(args);
  if (command == "process") return run_process(args);
  return run_switch_or_close(command, args);
}

}  // namespace ctl
