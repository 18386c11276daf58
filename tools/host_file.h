// Host files the tools write and read: written whole (beside, flushed,
// renamed over), read with a size limit.
#pragma once

#include <string>
#include <string_view>

namespace ctl {

// Writes `text` to "<path>.new", flushes it and renames it over `path`; the
// old file stays as it was when any step fails.
bool write_host_file_whole(const std::string& path, std::string_view text, std::string& error);
// False with `error` when the file cannot be read or is larger than `limit`.
bool read_host_file(const std::string& path, std::string& text, size_t limit, std::string& error);

}  // namespace ctl
