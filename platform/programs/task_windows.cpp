/*
 * Lists the device's visible, titled top-level windows together with their owners' program files,
 * and can bring one to the front or post it a close request.
 */
#include "platform/programs/task_windows.h"

#include "platform/programs/process.h"
#include "platform/window/window_ipc.h"

namespace platform {

std::vector<TaskWindow> task_windows() {
  const auto processes = detail::live_processes();
  const WindowHandle front = get_foreground_window();
  std::vector<TaskWindow> out;
  for (const auto& w : top_level_windows()) {
    if (!w.visible || w.title.empty() || w.process_id == 0) continue;
    TaskWindow t;
    t.window = w.window;
    t.process_id = w.process_id;
    t.class_name = w.class_name;
    t.title = w.title;
    t.foreground = w.window == front;
    // The owner's module is found by pid among the live processes; with no match, program stays
    // empty.
    for (const auto& p : processes)
      if (p.pid == w.process_id) t.program = p.module;
    out.push_back(std::move(t));
  }
  return out;
}

bool switch_to_window(WindowHandle window) {
  if (!set_foreground_window(window)) return false;
  set_active_window(window);
  return true;
}

bool ask_to_close(WindowHandle window) {
  // Opening the process serves only as a check that it can be reached; the request is then posted
  // to the window.
  const auto process = open_process(window_process_id(window), process_access::all);
  if (!process) return false;
  return post_message(window, msg::close);
}

}  // namespace platform
