// Host files replaced whole: the one way the platform and the tools write a
// file that others read. The bytes go to a file beside it named for this
// process, are flushed to the disk and renamed over the file, so a reader sees
// the old or the new file complete, two writers never share a half-written
// file, and a failed write leaves the old file as it was.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// False with `error` ("cannot write PATH: REASON") when any step fails.
bool write_host_file_whole(const std::filesystem::path& file, std::string_view bytes,
                           std::string* error = nullptr);

}  // namespace platform
