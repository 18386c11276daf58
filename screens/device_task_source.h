// The task list's sources on the device: the window system's windows, the
// processes behind them, and the shell's and modules' icons.
#pragma once

#include "screens/task_source.h"

namespace lv {

class DeviceTaskSource final : public TaskSource {
 public:
  std::vector<TaskWindowInfo> windows() override;
  std::u16string program_path(uint32_t process_id) override;
  bool bring_to_front(TaskWindowHandle window) override;
  bool ask_to_close(TaskWindowHandle window, uint32_t process_id) override;
  bool process_running(uint32_t process_id) override;
  bool window_exists(TaskWindowHandle window) override;
};

class DeviceTaskIcons final : public TaskIconSource {
 public:
  std::unique_ptr<ShellIcon> module_icon(std::u16string_view module, uint32_t resource_id) override;
  ShellFileIcon file_icon(std::u16string_view path) override;
};

}  // namespace lv
