// Programs made up for the task list's tests: windows with their processes,
// which go away when asked to close unless they ignore the request, and
// pictures that tell which file or resource they were asked for.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "screens/task_source.h"

namespace testing_support {

struct FakeWindow {
  lv::TaskWindowHandle window = 0;
  uint32_t process = 0;
  std::u16string class_name;
  std::u16string title;
  bool visible = true;
  bool ignores_close = false;  // keeps its window when asked to close
  bool locked = false;         // its process cannot be opened
};

class FakeTaskSource final : public lv::TaskSource {
 public:
  std::vector<FakeWindow> windows_now;
  std::vector<lv::TaskWindowHandle> fronted;
  std::vector<lv::TaskWindowHandle> asked;  // every close request posted
  std::vector<uint32_t> ended;              // processes that ended
  bool listing_gives_paths = false;         // windows() tells each program file, as the device does
  int paths_asked = 0;                      // program_path calls

  // Adds a visible window of its own process (its handle and id count up).
  FakeWindow& add(std::u16string class_name, std::u16string title) {
    const uint32_t n = static_cast<uint32_t>(windows_now.size()) + 1;
    windows_now.push_back({0x1000 + n, 100 + n, std::move(class_name), std::move(title)});
    return windows_now.back();
  }
  FakeWindow* find(lv::TaskWindowHandle window) {
    for (auto& w : windows_now)
      if (w.window == window) return &w;
    return nullptr;
  }
  FakeWindow* titled(std::u16string_view title) {
    for (auto& w : windows_now)
      if (w.title == title) return &w;
    return nullptr;
  }
  // The program gives in at last: its window goes and its process ends.
  void end(lv::TaskWindowHandle window) {
    const FakeWindow* w = find(window);
    if (!w) return;
    ended.push_back(w->process);
    std::erase_if(windows_now, [&](const FakeWindow& x) { return x.window == window; });
  }

  std::vector<lv::TaskWindowInfo> windows() override {
    std::vector<lv::TaskWindowInfo> out;
    for (const auto& w : windows_now) {
      out.push_back({w.window, w.process, w.visible, w.class_name, w.title, std::nullopt});
      if (listing_gives_paths) out.back().program_path = path_of(w);
    }
    return out;
  }
  std::u16string program_path(uint32_t process) override {
    ++paths_asked;
    for (const auto& w : windows_now)
      if (w.process == process && !w.locked) return path_of(w);
    return u"";
  }
  static std::u16string path_of(const FakeWindow& w) {
    return w.locked ? u"" : u"\\Windows\\" + w.class_name + u".exe";
  }
  bool bring_to_front(lv::TaskWindowHandle window) override {
    if (!find(window)) return false;
    fronted.push_back(window);
    return true;
  }
  bool ask_to_close(lv::TaskWindowHandle window, uint32_t process) override {
    FakeWindow* w = find(window);
    if (!w || w->process != process || w->locked) return false;
    asked.push_back(window);
    if (!w->ignores_close) end(window);
    return true;
  }
  bool process_running(uint32_t process) override {
    return std::find(ended.begin(), ended.end(), process) == ended.end() &&
           std::any_of(windows_now.begin(), windows_now.end(),
                       [&](const FakeWindow& w) { return w.process == process; });
  }
  bool window_exists(lv::TaskWindowHandle window) override { return find(window) != nullptr; }
};

// Every picture is one pixel whose colour names what it was made for; the
// test reads the names back through `name_of`.
class FakeTaskIcons final : public lv::TaskIconSource {
 public:
  std::vector<std::u16string> files_asked;
  std::vector<uint32_t> resources_asked;

  std::unique_ptr<lv::ShellIcon> module_icon(std::u16string_view module, uint32_t id) override {
    resources_asked.push_back(id);
    return make(std::u16string(module) + u"#" + std::u16string(1, static_cast<char16_t>(u'0' + id % 10)));
  }
  lv::ShellFileIcon file_icon(std::u16string_view path) override {
    files_asked.emplace_back(path);
    if (path.empty()) return {nullptr, -1};
    return {make(u"file " + std::u16string(path)), static_cast<int>(files_asked.size())};
  }
  // What the picture was made for ("" for none).
  std::u16string name_of(lv::IconHandle icon) const {
    const auto found = names_.find(icon);
    return found == names_.end() ? u"" : found->second;
  }

 private:
  std::unique_ptr<lv::ShellIcon> make(std::u16string name) {
    auto icon = std::make_unique<lv::ShellIcon>(lv::Size{1, 1}, std::vector<lv::Pixel>{0x1234},
                                                std::vector<uint8_t>{1});
    names_[icon.get()] = std::move(name);
    return icon;
  }
  std::map<lv::IconHandle, std::u16string> names_;
};

}  // namespace testing_support
