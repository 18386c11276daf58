// The device's small state files ("name value" lines, one setting a line):
// written whole, so a reader never sees half a file and a failed write keeps
// the old one, and read line by line.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// Writes `text` beside `file`, flushes it and renames it over `file`; false
// (with `file` as it was) when any step fails.
bool write_state_file(const std::filesystem::path& file, std::string_view text);

// Calls `line(name, value, has_value)` for every line of `text` (LF or CR LF
// ends a line); the name is what comes before the first space, the value the
// rest; a line without a space has no value.
using StateLine = std::function<void(std::string_view name, std::string_view value, bool has_value)>;
void for_each_state_line(std::string_view text, const StateLine& line);

}  // namespace platform
