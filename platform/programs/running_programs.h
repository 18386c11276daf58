// The device's running programs as a task manager sees them, and the record
// every program run leaves (ROOT/system/program_runs.log, one UTF-8 line per
// run: process id, program path, command line, separated by tabs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProgramRun {
  uint32_t pid = 0;
  std::u16string program;
  std::u16string command_line;
};

// Appends one run to the record (tabs and line breaks in a field become spaces).
bool record_program_run(const ProgramRun& run);
// Every run recorded on the current device, oldest first; damaged lines are skipped.
std::vector<ProgramRun> program_runs();
// The record's lines read from text (what program_runs parses).
std::vector<ProgramRun> parse_program_runs(std::string_view text);

struct RunningProgram {
  uint32_t pid = 0;
  std::u16string program;  // the program file
  std::u16string
      class_name;  // of its main window: its visible unowned top-level one in front, else its first
  std::u16string title;
  bool foreground = false;  // its window is the device's foreground window
};

// Every live process of the device that has windows, newest first.
std::vector<RunningProgram> running_programs();

}  // namespace platform
