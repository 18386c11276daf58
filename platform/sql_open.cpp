#include "platform/sql_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

namespace fs = std::filesystem;

bool may_write(const fs::path& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// A file: URI for `file`, with the characters a URI reserves escaped.
std::string file_uri(const fs::path& file, const char* query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : fs::absolute(file).string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri + "?" + query;
}

std::string close_with_error(sqlite3* db, const std::string& context) {
  std::string message = context + (db ? sqlite3_errmsg(db) : "out of memory");
  sqlite3_close(db);
  return message;
}

SqlOpenResult open_read_only(const fs::path& file, int busy_timeout_ms, int mutex_flag) {
  SqlOpenResult result;
  result.read_only = true;
  // A write-ahead-log store needs its shared-memory file; where it cannot be
  // made and no log is left over, the file alone is the whole store and may be
  // read as unchanging. A store with a log but no shared-memory file beside it
  // in a folder we may not write cannot be read safely, and is refused.
  std::error_code ec;
  const bool has_log = fs::exists(fs::path(file.string() + "-wal"), ec);
  const bool has_shm = fs::exists(fs::path(file.string() + "-shm"), ec);
  const bool folder_writable = may_write(file.parent_path().empty() ? "." : file.parent_path());
  const char* query = (has_shm || folder_writable || has_log) ? "mode=ro" : "mode=ro&immutable=1";
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file_uri(file, query).c_str(), &db,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | mutex_flag, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, busy_timeout_ms);
    // Opening is lazy: reading the schema is what finds a store that cannot be read.
    rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  }
  if (rc != SQLITE_OK) {
    result.error = close_with_error(db, "read-only: ");
    return result;
  }
  result.db = db;
  return result;
}

}  // namespace

SqlOpenResult open_sql_store(const fs::path& file, const char* schema, int busy_timeout_ms, int mutex_flag) {
  std::error_code ec;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const bool exists = fs::exists(file, ec);
  if (exists && (!may_write(file) || !may_write(folder)))
    return open_read_only(file, busy_timeout_ms, mutex_flag);

  SqlOpenResult result;
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | mutex_flag, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(db, busy_timeout_ms);
    // WAL lets readers go on while another process writes.
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, schema, nullptr, nullptr, nullptr);
  }
  const int primary = rc & 0xff;
  if (exists && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM)) {
    // A read-only mount (or privileges faccessat does not see) shows only when writing.
    sqlite3_close(db);
    return open_read_only(file, busy_timeout_ms, mutex_flag);
  }
  if (rc != SQLITE_OK) {
    result.error = close_with_error(db, "");
    return result;
  }
  result.db = db;
  return result;
}

}  // namespace platform
