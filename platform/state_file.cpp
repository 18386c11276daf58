/*
 * Writes state files whole through the host-file helper and walks their text line by line, handing
 * each name and value to a callback.
 */
#include "platform/state_file.h"

#include <string>

#include "platform/host_file.h"

namespace platform {

bool write_state_file(const std::filesystem::path& file, std::string_view text) {
  return write_host_file_whole(file, text);
}

void for_each_state_line(std::string_view text, const StateLine& line) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view one = text.substr(at, end - at);
    at = end + 1;
    // Drops a CR before the LF, so "volume 3\r\n" yields name "volume" and value "3".
    if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
    const size_t space = one.find(' ');
    if (space == std::string_view::npos)
      line(one, {}, false);
    else
      line(one.substr(0, space), one.substr(space + 1), true);
  }
}

}  // namespace platform
