// Who the stand-in program is when it runs under a name: the window class
// and title of the phone program it stands for, and its screen colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct ProgramIdentity {
  std::u16string class_name;
  std::u16string title;
  uint16_t background = 0;  // RGB565
  bool has_window = true;   // false for a background program (the weather daemon)
};

// The identity for a program path (any folder, any case) and its command
// line: Pocket Outlook's window follows its first command word ("calendar",
// "contacts", "tasks"); an unknown program is named after its file.
ProgramIdentity identify_program(std::u16string_view program, std::u16string_view command_line);

// The lower-case file name of a program given as a path, a file name or a
// bare name ("\Windows\TMail.exe", "tmail.exe" and "tmail" all give
// "tmail.exe").
std::u16string program_file_key(std::u16string_view program);

}  // namespace platform
