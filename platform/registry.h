// The device registry: one persistent store per device, shared by all of its
// processes. Keys and value names compare without regard to case; each
// operation is a transaction of its own (unless batched), so concurrent
// writers in several processes lose nothing.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace platform {

class StatementCache;

enum class RegRoot : int { classes_root = 1, local_machine = 2, users = 3, current_user = 4 };

// The phone's value type codes.
enum class RegType : uint32_t {
  none = 0,
  string = 1,
  expand_string = 2,
  binary = 3,
  dword = 4,
  multi_string = 7,
};

struct RegValue {
  RegType type = RegType::none;
  std::vector<uint8_t> data;

  static RegValue dword(uint32_t v);
  // Stored as UTF-16LE with its terminator, as the phone stores strings.
  static RegValue string(std::u16string_view text);
  static RegValue binary(std::vector<uint8_t> bytes);
  // The text of a string value up to its terminator.
  std::u16string as_string() const;
  std::optional<uint32_t> as_dword() const;
};

struct RegNamedValue {
  std::u16string name;
  RegValue value;
};

enum class RegStatus { ok, not_found, failed };

// The phone's limits on keys: a name of up to 255 characters, and (bounding
// the store, which keeps each key's whole path) up to 64 levels below a root.
inline constexpr size_t kMaxKeyNameLength = 255;
inline constexpr size_t kMaxKeyDepth = 64;
// Why `subkey` cannot be created (a name too long, too many levels); empty
// when it can.
std::string key_path_problem(std::u16string_view subkey);

class Registry {
 public:
  // Opens (and creates when missing) the store at `file`. A store that cannot
  // be opened still yields an object whose every operation fails and logs.
  static std::unique_ptr<Registry> open(const std::filesystem::path& file);
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  bool usable() const { return db_ != nullptr; }
  // Opened on a device this process may not write: reads work, changes fail.
  bool read_only() const { return read_only_; }
  // How long an operation waits for another process's write to finish.
  void set_busy_timeout_ms(int ms);

  // Where the store stands: the data version (moves when another connection,
  // in this or another process, commits) and this connection's own count of
  // changed rows. Equal marks mean nothing was written in between, so a value
  // read earlier still holds. The version is asked of SQLite only when the
  // commit counter of the store's shared WAL index moved, so an unchanged
  // store answers in nanoseconds. nullopt when the store cannot say (then
  // read again).
  struct ChangeMark {
    int64_t others = 0;
    int64_t own = 0;
    bool operator==(const ChangeMark&) const = default;
  };
  std::optional<ChangeMark> change_mark();

  // `subkey` is a path below the root with "\" between names; empty = the root.
  bool key_exists(RegRoot root, std::u16string_view subkey);
  // Creating a key, or setting a value in a key that is created with it,
  // fails (and logs) beyond the key limits above.
  bool create_key(RegRoot root, std::u16string_view subkey);
  // Removes the key with all its subkeys and values.
  RegStatus delete_key(RegRoot root, std::u16string_view subkey);
  RegStatus query(RegRoot root, std::u16string_view subkey, std::u16string_view name, RegValue& out);
  // Creates the key when needed.
  bool set(RegRoot root, std::u16string_view subkey, std::u16string_view name, const RegValue& value);
  RegStatus delete_value(RegRoot root, std::u16string_view subkey, std::u16string_view name);
  // Names as stored, sorted without regard to case; nullopt when the key is missing.
  std::optional<std::vector<std::u16string>> subkeys(RegRoot root, std::u16string_view subkey);
  std::optional<std::vector<RegNamedValue>> values(RegRoot root, std::u16string_view subkey);

  // Many changes as one transaction (laying out a device's registry): the
  // writes between begin_batch and commit_batch land together or, rolled
  // back, not at all; a write that fails inside the batch undoes only
  // itself. Other processes' writes wait until the batch ends.
  bool begin_batch();
  bool commit_batch();
  void rollback_batch();

 private:
  explicit Registry(sqlite3* db, std::filesystem::path file);
  std::optional<int64_t> find_key(RegRoot root, std::u16string_view subkey);
  std::optional<int64_t> ensure_key(RegRoot root, std::u16string_view subkey);
  bool exec(const char* sql);
  // One statement without results, prepared once (the write brackets).
  bool run(const char* sql);
  void fail(std::string_view what);
  // One write operation: a transaction of its own, or inside a batch a
  // savepoint. end_write commits it when `ok`, else undoes it; false when
  // the write did not land.
  bool begin_write();
  bool end_write(bool ok);

  sqlite3* db_;
  bool read_only_ = false;
  std::unique_ptr<StatementCache> statements_;  // reused by the writes
  bool in_batch_ = false;
  std::filesystem::path file_;
  std::recursive_mutex lock_;  // the log may query from any thread
  // The connection's mapping of the store's WAL index ("-shm", shared by all
  // connections), read for its commit counter; null when there is none.
  void* wal_index_ = nullptr;
  size_t wal_index_size_ = 0;
  std::array<uint32_t, 4> seen_commits_{};
  std::optional<int64_t> seen_version_;  // the data version at seen_commits_
};

// Root names in their textual form: "HKEY_LOCAL_MACHINE" and so on.
std::u16string_view root_name(RegRoot root);

// Applies a REGEDIT4-style text (UTF-8 with or without a byte order mark,
// or UTF-16 as version 5 files are saved: little- or big-endian after its
// byte order mark, or little-endian without), all in one transaction:
//   [HKEY_CURRENT_USER\Software\NELM]    a key;  [-KEY] removes it
//   "Log"=dword:00000001                 "Name"="text"   @="default value"
//   "Data"=hex:01,02,ff   hex(7):...     "Gone"=-        ; a comment
// A line it cannot read is reported in `errors` ("line N: ...") and skipped.
// Returns the number of values and keys applied.
int import_reg_text(Registry& registry, std::string_view text, std::vector<std::string>* errors);

}  // namespace platform
