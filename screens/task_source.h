// What the task list asks of the device: the top-level windows, their
// programs' files and icons, and what it does with a program (bring it to
// the front, ask it to close, see whether it still runs). The listing and
// the buttons work only through these, so a test can run them over programs
// it makes up; device_task_source.h answers from the device itself.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "home/icons/system_icon.h"

namespace lv {

using TaskWindowHandle = uint64_t;

// One top-level window as the window system enumerates it.
struct TaskWindowInfo {
  TaskWindowHandle window = 0;
  uint32_t process_id = 0;  // 0: no owning process
  bool visible = false;
  std::u16string class_name;
  std::u16string title;
  // The program file of its process when the listing read it with the
  // windows (one pass over the processes); else the table asks program_path.
  std::optional<std::u16string> program_path;
};

class TaskSource {
 public:
  virtual ~TaskSource() = default;
  // Every top-level window of the device, in enumeration order (a source
  // may leave out those the list never shows: hidden, untitled, no process).
  virtual std::vector<TaskWindowInfo> windows() = 0;
  // The program file of a process opened for reading; empty when it cannot be opened.
  virtual std::u16string program_path(uint32_t process_id) = 0;
  // Sets the window foreground and activates it; false when that failed.
  virtual bool bring_to_front(TaskWindowHandle window) = 0;
  // Opens the window's process with full access and, when it opened, posts
  // the close request to the window; false when the process cannot be opened.
  virtual bool ask_to_close(TaskWindowHandle window, uint32_t process_id) = 0;
  // Opens the process and waits on it with a zero time-out: true while it
  // runs, false when it ended or cannot be opened.
  virtual bool process_running(uint32_t process_id) = 0;
  virtual bool window_exists(TaskWindowHandle window) = 0;
};

// The shell's answer for a file: its icon and its index in the system image list
// (not the home screen's FileIcon: one name, one type, across the program).
struct ShellFileIcon {
  std::unique_ptr<ShellIcon> icon;  // null when the shell has none
  int index = -1;
};

// Where the task list's pictures come from.
class TaskIconSource {
 public:
  virtual ~TaskIconSource() = default;
  // An icon resource of a device module at the system icon size; null when missing.
  virtual std::unique_ptr<ShellIcon> module_icon(std::u16string_view module, uint32_t resource_id) = 0;
  // The shell's icon for a file; the empty path is asked too.
  virtual ShellFileIcon file_icon(std::u16string_view path) = 0;
};

}  // namespace lv
