// The commands of lumivale-ctl as one table: dispatch, the overview of
// --help and each command's own help ("help VERB", "VERB --help") all read it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ctl {

struct Command {
  std::string_view name;
  std::string_view section;   // the overview's heading above the command
  std::string_view help;      // its lines of the overview: usage and what it does
  std::string_view examples;  // shown with the command's own help; may be empty
  int (*run)(const std::string& command, const std::vector<std::string>& args);
};

std::span<const Command> commands();
// The command of that name, or null.
const Command* find_command(std::string_view name);

// The whole help: usage, every command by section, the options.
std::string overview();
// One command's help and examples.
std::string command_help(const Command& command);

}  // namespace ctl
