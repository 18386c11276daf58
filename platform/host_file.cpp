/*
 * Writes the bytes to a temporary file named after the target plus ".new" and the process id,
 * syncs it, and renames it over the target. Any failure removes the temporary file and reports
 * through `error`.
 */
#include "platform/host_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

bool write_host_file_whole(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
  const std::string beside = file.string() + ".new" + std::to_string(::getpid());
  const auto fail = [&](const std::string& what) {
    if (error) *error = "cannot write " + what + ": " + std::strerror(errno);
    ::unlink(beside.c_str());
    return false;
  };
  const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return fail(beside);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (done != bytes.size()) {
    // A zero-byte write sets no errno, so ENOSPC is reported as the reason.
    if (errno == 0) errno = ENOSPC;
    ::close(fd);
    return fail(file.string());
  }
  if (::fsync(fd) != 0) {
    // errno is saved across close, so the message shows the fsync failure.
    const int e = errno;
    ::close(fd);
    errno = e;
    return fail(file.string());
  }
  ::close(fd);
  if (std::rename(beside.c_str(), file.c_str()) != 0) return fail(file.string());
  return true;
}

}  // namespace platform
