/*
 * Answers the task list's questions from the device: the open windows with their processes, a
 * process's program path, whether a process or window still exists, and module and file icons.
 * Each method makes one or two platform calls and turns failure into false, empty text or null.
 * Each process question opens the process anew.
 */
#include "screens/device_task_source.h"

#include "home/icons/icon_list.h"
#include "platform/icons.h"
#include "platform/programs/process.h"
#include "platform/programs/task_windows.h"
#include "platform/window/window.h"

namespace lv {

std::vector<TaskWindowInfo> DeviceTaskSource::windows() {
  // The windows with their programs in one pass over the process records:
  // opening each window's process would read every record again per window.
  std::vector<TaskWindowInfo> out;
  for (auto& w : platform::task_windows())
    out.push_back({w.window, w.process_id, true, std::move(w.class_name), std::move(w.title),
                   w.program.substr(0, platform::kMaxProgramPath)});
  return out;
}

std::u16string DeviceTaskSource::program_path(uint32_t process_id) {
  const auto process = platform::open_process(process_id, platform::process_access::query_information);
  // A process that cannot be opened and one without a known path both give empty text.
  return process ? process->program_path().value_or(u"") : u"";
}

bool DeviceTaskSource::bring_to_front(TaskWindowHandle window) {
  return platform::switch_to_window(window);
}

bool DeviceTaskSource::ask_to_close(TaskWindowHandle window, uint32_t process_id) {
  const auto process = platform::open_process(process_id, platform::process_access::all);
  // False only when the process cannot be opened; the result of posting the close message is not
  // checked.
  if (!process) return false;
  // Asked, never killed: the program decides whether its window goes.
  platform::post_message(window, platform::msg::close);
  return true;
}

bool DeviceTaskSource::process_running(uint32_t process_id) {
  const auto process = platform::open_process(process_id, platform::process_access::synchronize);
  // A zero wait that times out means the process has not ended; any other wait result, or a failed
  // open, counts as not running.
  return process && process->wait(0) == platform::WaitResult::timeout;
}

bool DeviceTaskSource::window_exists(TaskWindowHandle window) {
  return platform::is_window(window);
}

std::unique_ptr<ShellIcon> DeviceTaskIcons::module_icon(std::u16string_view module, uint32_t resource_id) {
  const auto picture = platform::module_icon(module, resource_id);
  return picture ? shell_icon_of(*picture) : nullptr;
}

ShellFileIcon DeviceTaskIcons::file_icon(std::u16string_view path) {
  ShellFileIcon out;
  if (const auto picture = platform::shell_file_icon(path)) out.icon = shell_icon_of(*picture);
  // -1 means no index, whether or not an icon picture was found.
  out.index = platform::shell_icon_index(path).value_or(-1);
  return out;
}

}  // namespace lv
