// A backup archive as lumivale-ctl restore reads it: whatever the bytes, the
// reader stays in bounds, and an archive it takes writes back to one that
// reads the same.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "home/backup_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto content = lv::decode_backup(std::span<const uint8_t>(data, size), error);
  if (!content) {
    if (error.empty()) std::abort();
    return 0;
  }
  const auto again = lv::encode_backup(*content);
  if (!again) std::abort();
  const auto reread = lv::decode_backup(*again, error);
  if (!reread || reread->entries != content->entries) std::abort();
  return 0;
}
