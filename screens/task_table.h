// The programs the task list shows: one record per listed window, sorted by
// title, each with the picture of its window class. The first window of a
// class gives the class its picture; the three Pocket Outlook classes have
// theirs from "\windows\outres.dll" from the start. Pictures stay with the
// table for its whole life, so every window of a class shows the same one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "screens/task_source.h"

namespace lv {

struct TaskRecord {
  TaskWindowHandle window = 0;
  uint32_t process = 0;
  uint32_t reserved[2] = {0, 0};
  IconHandle icon = nullptr;
  uint8_t closable = 1;  // 0 for the classes that are never asked to close
  std::u16string class_name;
  std::u16string reserved_text;
  std::u16string title;
  std::u16string program_path;
};

class TaskTable {
 public:
  static constexpr std::u16string_view kDesktopClass = u"DesktopExplorerWindow";
  static constexpr std::u16string_view kIconLibrary = u"\\windows\\outres.dll";
  static constexpr size_t kMaxTitle = 256;
  static constexpr size_t kMaxClass = 255;

  // Loads the three preloaded pictures; the sources are not owned.
  TaskTable(TaskSource& source, TaskIconSource& icons);
  ~TaskTable();
  TaskTable(const TaskTable&) = delete;
  TaskTable& operator=(const TaskTable&) = delete;

  // Windows of these classes are never listed (this program, the file
  // explorer, the input panel's button, dialogs, the call log, e-books).
  static bool skipped_class(std::u16string_view class_name);
  // Windows of these classes are listed but never asked to close.
  static bool not_closable_class(std::u16string_view class_name);

  // Lists the visible, titled top-level windows again (see task_table.cpp).
  void list();

  const std::vector<TaskRecord>& tasks() const { return tasks_; }
  int size() const { return static_cast<int>(tasks_.size()); }
  // Null outside the table.
  const TaskRecord* at(int index) const;
  // The picture of a window class; null while the class has none.
  IconHandle class_icon(std::u16string_view class_name) const;

  // Each is false for an index outside the table.
  bool switch_to(int index);
  // Asks a closable task's program to close; false when it is not closable
  // or its process cannot be opened. Nothing is ever killed.
  bool close(int index);
  // Whether a closable task's process still runs.
  bool is_running(int index);

 private:
  IconHandle keep(std::unique_ptr<ShellIcon> icon);

  TaskSource& source_;
  TaskIconSource& icons_;
  std::vector<TaskRecord> tasks_;
  std::vector<std::unique_ptr<ShellIcon>> pictures_;  // every picture a class has had
  std::map<std::u16string, IconHandle> class_icons_;
};

}  // namespace lv
