#include "platform/state_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace platform {

bool write_state_file(const std::filesystem::path& file, std::string_view text) {
  // One name per writing process: two writers never share a half-written file.
  const std::filesystem::path beside = file.string() + ".new" + std::to_string(::getpid());
  const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(beside.c_str(), file.c_str()) != 0) {
    ::unlink(beside.c_str());
    return false;
  }
  return true;
}

void for_each_state_line(std::string_view text, const StateLine& line) {
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view one = text.substr(at, end - at);
    at = end + 1;
    if (!one.empty() && one.back() == '\r') one.remove_suffix(1);
    const size_t space = one.find(' ');
    if (space == std::string_view::npos)
      line(one, {}, false);
    else
      line(one.substr(0, space), one.substr(space + 1), true);
  }
}

}  // namespace platform
