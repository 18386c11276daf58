// The launcher's icon list: the system icons of programs, applets and files
// found so far, each asked for once per run and kept until the list goes.
// Icons are appended, never removed; a key (shortcut path, file path or
// applet reference) maps to its icon's position. Icons on the home screen
// and in the choosers only point at the handles the list owns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "home/icons/icon_list_file.h"
#include "home/icons/system_icon.h"
#include "platform/icons.h"

namespace lv {

// Where the pictures come from: the device's shell and module resources, or
// a test's own pictures.
class IconSource {
 public:
  virtual ~IconSource() = default;
  virtual std::optional<platform::IconPicture> file_icon(std::u16string_view path) = 0;
  virtual std::optional<platform::IconPicture> module_icon(std::u16string_view module_path,
                                                           uint32_t resource_id) = 0;
  // The picture a file shows as a number shared by every file that shows the
  // same one (a shortcut: its target's), and the picture of such a number.
  // A source that cannot tell gives nullopt; each file is then asked alone.
  virtual std::optional<int> file_icon_index(std::u16string_view) { return std::nullopt; }
  virtual std::optional<platform::IconPicture> icon_at(int) { return std::nullopt; }
};

// The device's shell (platform/icons.h); in icon_source_shell.cpp, so that
// tests with pictures of their own need no shell.
std::unique_ptr<IconSource> shell_icon_source();

// The system's drawing of a picture: covered where alpha is at least half,
// colours in RGB565. Null for a picture without pixels or of a wrong size.
std::unique_ptr<ShellIcon> shell_icon_of(const platform::IconPicture& picture);

class IconList {
 public:
  // Without a source no key gets a picture.
  explicit IconList(std::unique_ptr<IconSource> source);
  ~IconList();
  IconList(const IconList&) = delete;
  IconList& operator=(const IconList&) = delete;

  // The icon entered under the key; null when there is none (or the shell
  // had no picture for it).
  IconHandle icon_for_key(std::u16string_view key) const;
  bool has_key(std::u16string_view key) const;
  // The key's icon, asking the shell for the file's large icon the first
  // time; a key the shell had no picture for is not asked about again. Files
  // that show the same picture (shortcuts to one program) share one icon,
  // made once.
  IconHandle load_icon_for_key(std::u16string_view key);
  // Enters an applet's icon: the icon resource of its library. A key
  // already entered keeps its icon.
  IconHandle add_module_icon(std::u16string_view key, std::u16string_view module_path, uint32_t resource_id);
  // Enters a picture made elsewhere (may be null: "no picture").
  IconHandle add_icon(std::u16string_view key, std::unique_ptr<ShellIcon> icon);

  size_t icon_count() const { return icons_.size(); }
  // The key map in key order, as the icon list file holds it.
  std::vector<IconListEntry> entries() const;
  // The start-up reading rule: an entry of the file is taken only while its
  // number is below the icons held, and only when its position names one of
  // them. At start-up the list is empty, so nothing is taken and the list
  // fills again as icons are needed.
  void accept_entries(std::span<const IconListEntry> entries);

  // The file at `path`: read with the rule above, written whole.
  void read_file(std::u16string_view path);
  bool write_file(std::u16string_view path) const;

 private:
  std::unique_ptr<IconSource> source_;
  std::vector<std::unique_ptr<ShellIcon>> icons_;
  std::map<std::u16string, int32_t, std::less<>> positions_;
  std::map<int, int32_t> picture_positions_;  // the source's picture number -> position
};

}  // namespace lv
