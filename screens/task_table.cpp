/*
 * Builds the task list's rows from the windows a TaskSource reports and the pictures a
 * TaskIconSource gives. The constructor loads fixed per-class pictures first. list() then filters
 * and records the windows, drops the desktop window, fills in missing program paths, gives each
 * class a picture and sorts by lowercased title. Every picture the table gets is kept in
 * pictures_, while class_icons_ and the records hold only borrowed IconHandles into it, so handles
 * stay valid until the table is destroyed. switch_to, close and is_running look a record up by
 * index and forward to the source.
 */
#include "screens/task_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "base/log.h"
#include "platform/unicode.h"

namespace lv {
namespace {

// Compared exactly, case included, against the class name after it is cut to kMaxClass characters.
constexpr std::array<std::u16string_view, 6> kSkippedClasses = {
    u"Lumivale", u"Explore", u"MS_SIPBUTTON", u"Dialog", u"MSClog", u"BOOKWIN",
};
constexpr std::array<std::u16string_view, 1> kNotClosableClasses = {TaskTable::kDesktopClass};

// The Pocket Outlook windows show their own pictures, whatever their program file's is.
struct PreloadedIcon {
  std::u16string_view class_name;
  uint32_t resource;
};
// Classes given a module icon resource from kIconLibrary at construction, ahead of any window of
// theirs.
constexpr std::array<PreloadedIcon, 3> kPreloaded = {{
    {u"Calendar", 10002},
    {u"Tasks Application", 10001},
    {u"MSContactsUI", 10000},
}};

// A linear search, which is enough for lists of a handful of entries.
bool contains(std::span<const std::u16string_view> list, std::u16string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// A resource the source cannot load leaves its class without an entry, so that class can still
// take a picture from its first window in list().
TaskTable::TaskTable(TaskSource& source, TaskIconSource& icons) : source_(source), icons_(icons) {
  for (const auto& p : kPreloaded) {
    const IconHandle icon = keep(icons_.module_icon(kIconLibrary, p.resource));
    if (icon) class_icons_[std::u16string(p.class_name)] = icon;
  }
}

TaskTable::~TaskTable() = default;

bool TaskTable::skipped_class(std::u16string_view class_name) {
  return contains(kSkippedClasses, class_name);
}

bool TaskTable::not_closable_class(std::u16string_view class_name) {
  return contains(kNotClosableClasses, class_name);
}

// Takes ownership of a picture and returns a handle that stays valid while the table lives; vector
// growth moves only the unique_ptrs, not the pictures they point to. A null icon stores nothing
// and returns null.
IconHandle TaskTable::keep(std::unique_ptr<ShellIcon> icon) {
  if (!icon) return nullptr;
  pictures_.push_back(std::move(icon));
  return pictures_.back().get();
}

void TaskTable::list() {
  tasks_.clear();
  // Runs parallel to tasks_, one flag per record, telling whether the source already supplied the
  // program path. It must be erased in step with tasks_.
  std::vector<bool> known_path;
  for (const TaskWindowInfo& w : source_.windows()) {
    // Windows with no process or not visible are skipped before any string is copied.
    if (w.process_id == 0 || !w.visible) continue;
    const std::u16string title = w.title.substr(0, kMaxTitle);
    const std::u16string class_name = w.class_name.substr(0, kMaxClass);
    // Title and class are truncated first, so the empty-title and skipped-class tests see the
    // values that get stored.
    if (title.empty() || skipped_class(class_name)) continue;
    TaskRecord record;
    record.window = w.window;
    record.process = w.process_id;
    record.class_name = class_name;
    record.title = title;
    record.closable = not_closable_class(class_name) ? 0 : 1;
    if (w.program_path) record.program_path = *w.program_path;
    known_path.push_back(w.program_path.has_value());
    tasks_.push_back(std::move(record));
  }
  // The desktop itself is never listed.
  const auto desktop = std::find_if(tasks_.begin(), tasks_.end(),
                                    [](const TaskRecord& r) { return r.class_name == kDesktopClass; });
  // Only the first desktop record is removed. Its flag is erased at the same position first, while
  // the iterator into tasks_ is still valid.
  if (desktop != tasks_.end()) {
    known_path.erase(known_path.begin() + (desktop - tasks_.begin()));
    tasks_.erase(desktop);
  }

  log() << u"load_icons\n";
  for (size_t i = 0; i < tasks_.size(); ++i) {
    TaskRecord& r = tasks_[i];
    log() << u"icon = " << i << u"\n";
    // Paths not read together with the windows are asked for per process here. An empty path is
    // still passed to file_icon.
    if (!known_path[i]) r.program_path = source_.program_path(r.process);
    ShellFileIcon file = icons_.file_icon(r.program_path);
    log() << u"path=" << r.program_path << u" " << r.class_name << u" " << r.title << u"   icon = '"
          << reinterpret_cast<uintptr_t>(file.icon.get()) << u"'  icon_index='" << file.index << u"'\n";
    // The first window of a class with a picture gives the class its picture.
    auto found = class_icons_.find(r.class_name);
    // A class that already holds a picture, preloaded or from an earlier window, ignores this
    // window's icon, which the ShellFileIcon then destroys at the end of the iteration. A class
    // with no picture yet and no icon from this window gets a null handle.
    if (found == class_icons_.end() && file.icon)
      found = class_icons_.emplace(r.class_name, keep(std::move(file.icon))).first;
    r.icon = found == class_icons_.end() ? nullptr : found->second;
  }
  log() << u"end\n";

  // Equal titles keep no particular order.
  std::sort(tasks_.begin(), tasks_.end(), [](const TaskRecord& a, const TaskRecord& b) {
    // Case never decides the order. Both titles are lowercased again on every comparison.
    return platform::to_lower(a.title) < platform::to_lower(b.title);
  });
}

// Callers pass indexes from row*columns+slot arithmetic, so negative or past-the-end values are
// possible and yield null.
const TaskRecord* TaskTable::at(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return &tasks_[static_cast<size_t>(index)];
}

IconHandle TaskTable::class_icon(std::u16string_view class_name) const {
  const auto found = class_icons_.find(std::u16string(class_name));
  return found == class_icons_.end() ? nullptr : found->second;
}

bool TaskTable::switch_to(int index) {
  const TaskRecord* r = at(index);
  return r && source_.bring_to_front(r->window);
}

// The closable test comes before the source call, so a record that is not closable never reaches
// ask_to_close. A bad index stops at the null check.
bool TaskTable::close(int index) {
  const TaskRecord* r = at(index);
  return r && r->closable && source_.ask_to_close(r->window, r->process);
}

// A record that is not closable reports not running, whatever its process is doing.
bool TaskTable::is_running(int index) {
  const TaskRecord* r = at(index);
  return r && r->closable && source_.process_running(r->process);
}

}  // namespace lv
