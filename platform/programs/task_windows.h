// The device's windows as a task manager sees them, and what it does with
// one: bring it to the front, or ask its program to close. A program is
// asked, never killed: it may ignore the request and keep its window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {

struct TaskWindow {
  WindowHandle window = 0;
  uint32_t process_id = 0;
  std::u16string class_name;
  std::u16string title;
  std::u16string program;  // the owning process's program file
  bool foreground = false;
};

// Every visible top-level window with a title, of every live process of the
// device, in the window system's order (the foreground window first). The
// desktop is among them.
std::vector<TaskWindow> task_windows();

// Makes a window of any process the device's foreground window and
// activates it; false when it is gone or not a top-level window.
bool switch_to_window(WindowHandle window);

// Opens the window's process with full access and posts the close request
// to the window. False when the process cannot be opened or the request
// not delivered.
bool ask_to_close(WindowHandle window);

}  // namespace platform
