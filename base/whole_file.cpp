/*
 * Replaces a file by writing the whole content to a sibling ".new" file, flushing it and renaming
 * it over the target.
 */
#include "base/whole_file.h"

#include <algorithm>
#include <string>

#include "platform/files.h"

namespace lv {

bool write_file_whole(std::u16string_view path, std::span<const uint8_t> bytes, size_t fail_after) {
  constexpr size_t kBlock = 4096;
  const std::u16string beside = std::u16string(path) + u".new";
  bool ok = false;
  {
    auto file =
        platform::FileHandle::open(beside, platform::FileAccess::write, platform::Disposition::create_always);
    if (!file) return false;
    ok = true;
    for (size_t at = 0; ok && at < bytes.size(); at += kBlock) {
      size_t n = std::min(kBlock, bytes.size() - at);
      // The test hook: the disk is full after `fail_after` bytes.
      if (at + n > fail_after) n = fail_after > at ? fail_after - at : 0;
      const auto written = n ? file->write(bytes.data() + at, n) : std::optional<size_t>(0);
      // A shortened block still compares against the full block size, so 904 written of 4096 fails
      // and ends the loop.
      ok = written && *written == std::min(kBlock, bytes.size() - at);
    }
    ok = ok && file->flush();
  }
  if (ok) ok = platform::replace_file(beside, path);
  // Any failure removes the ".new" file and leaves the target untouched.
  if (!ok) platform::delete_file(beside);
  return ok;
}

}  // namespace lv
