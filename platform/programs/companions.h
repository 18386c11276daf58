// The maker's companion programs, which a new device does not have: the SMS
// chat program, the social contacts program and the weather program with its
// daemon. Installing one puts its program files (the stand-in, see
// stand_in.h) into its folder under \Program Files, a shortcut into the
// Start menu's Programs folder and its install folder into
// HKEY_LOCAL_MACHINE\Software\Apps\<product> "InstallDir", which is where
// programs look for it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Companion {
  std::u16string_view name;                // as lumivale-ctl takes it: "chatterly"
  std::u16string_view product;             // the key under Software\Apps: "NELM Chatterly"
  std::u16string_view folder;              // "\Program Files\Chatterly"
  std::vector<std::u16string_view> files;  // program files, the first one started by the shortcut
  std::u16string_view shortcut;            // "\Windows\Start Menu\Programs\Chatterly.lnk"
};

std::span<const Companion> companions();
// The companion of that name (without regard to case), or null.
const Companion* find_companion(std::u16string_view name);

// True when its install key names a folder that holds its first program file.
bool companion_installed(const Companion& companion);
// False with `error` set when a file or the key cannot be written; what was
// written is then removed again.
bool install_companion(const Companion& companion, std::string* error = nullptr);
// Removes its files, folder, shortcut and key; true when nothing of it is left.
bool uninstall_companion(const Companion& companion, std::string* error = nullptr);

// The text of a program file that runs the stand-in: a script line naming
// the host program (LUMIVALE_STAND_IN overrides the one this build made).
std::string stand_in_program_file_text();
// Writes such a program file at a device path, executable.
bool write_program_file(std::u16string_view path);

}  // namespace platform
