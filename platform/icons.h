// The device's icons: the icon resources of its modules (programs, ".dll"
// and ".cpl" libraries) and the shell's icon for a file, as the launcher and
// the task list ask for them. A picture is handed out by value; the caller
// keeps it for as long as it shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One icon picture: 32-bit pixels 0xAARRGGBB, rows top-down; alpha 0 is
// where the icon does not cover what lies under it.
struct IconPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> argb;
};

// The icon resource `resource_id` of a device module (a program file, a
// ".dll" or a ".cpl" library, given by its device path), at `size` x `size`
// pixels (the system icon size when 0). Nullopt when the module does not
// exist or has no such resource. An applet's icon handle (the "CPlApplet"
// inquiry's answer) is the id of an icon resource of its own library.
std::optional<IconPicture> module_icon(std::u16string_view module_path, uint32_t resource_id, int size = 0);

// The shell's large icon for a device file: a program's own picture, a
// shortcut's target's, a document's by the program its extension is
// registered with or by its extension, else the generic document picture; a
// folder's picture for a folder. Nullopt when the file does not exist.
std::optional<IconPicture> shell_file_icon(std::u16string_view path);

// The shell's system image list: the index of a file's icon in it (the same
// index for files that show the same picture), and the picture at an index.
std::optional<int> shell_icon_index(std::u16string_view path);
std::optional<IconPicture> shell_icon_at(int index);

}  // namespace platform
