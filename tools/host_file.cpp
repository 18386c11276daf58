/*
 * Reads and writes whole host files: writing is handed to the platform layer, and reading loads
 * the file in 64 KiB chunks, failing with a message once it passes a size limit.
 */
#include "tools/host_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/host_file.h"

namespace ctl {

bool write_host_file_whole(const std::string& path, std::string_view text, std::string& error) {
  return platform::write_host_file_whole(path, text, &error);
}

bool read_host_file(const std::string& path, std::string& text, size_t limit, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  text.clear();
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<size_t>(in.gcount()));
    // The limit is checked after each chunk, so a file one byte over it fails and leaves text
    // partly filled.
    if (text.size() > limit) {
      error = path + " is larger than " + std::to_string(limit) + " bytes";
      return false;
    }
  }
  if (in.bad()) {  // a folder opens, but reading it fails
    error = "cannot read " + path;
    return false;
  }
  return true;
}

}  // namespace ctl
