// Opening a device store (the registry, the contacts and calendar): one way
// for both, so both behave the same on a device that may not be written.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace platform {

struct SqlOpenResult {
  sqlite3* db = nullptr;  // null when the store cannot be opened at all
  bool read_only = false;
  std::string error;  // why db is null
};

// Opens `file` for reading and writing in WAL mode (created when missing) and
// runs `schema`. When this process may not write the file or its folder (a
// device copied or mounted read-only), the store is opened read-only instead,
// so that reads still work and every write fails with SQLITE_READONLY.
// `mutex_flag` is SQLITE_OPEN_FULLMUTEX or SQLITE_OPEN_NOMUTEX.
SqlOpenResult open_sql_store(const std::filesystem::path& file, const char* schema, int busy_timeout_ms,
                             int mutex_flag);

// The message that writes to a read-only store end with.
inline constexpr const char* kReadOnlyStoreMessage = "the device is read-only here: changes are refused";

}  // namespace platform
