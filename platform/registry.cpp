/*
 * Keeps a hierarchical registry in SQLite. Each key is a row holding its root, its parent id and
 * its lower-cased path; each value is a row keyed by its key's id and lower-cased name. Names
 * therefore match without regard to case while the stored name keeps its spelling. Public methods
 * take lock_ and put their changes inside begin_write/end_write. That pair is a transaction of its
 * own, or a savepoint within the batch's transaction between begin_batch and commit_batch. A store
 * that failed to open leaves a null handle, and every method then reports failure through the
 * rate-limited fail.
 */
#include "platform/registry.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <map>

#include "platform/diag.h"
#include "platform/sql_open.h"
#include "platform/sql_statement.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Keys are rows with their whole lower-case path below the root, so opening a
// key is one indexed look-up and a subtree is one range of paths.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS keys(
  id INTEGER PRIMARY KEY,
  root INTEGER NOT NULL,
  parent INTEGER NOT NULL,
  lpath TEXT NOT NULL,
  name TEXT NOT NULL,
  UNIQUE(root, lpath));
CREATE INDEX IF NOT EXISTS keys_parent ON keys(parent);
CREATE TABLE IF NOT EXISTS vals(
  key INTEGER NOT NULL,
  lname TEXT NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  data BLOB NOT NULL,
  PRIMARY KEY(key, lname)) WITHOUT ROWID;
INSERT OR IGNORE INTO keys(id, root, parent, lpath, name) VALUES
  (1, 1, 0, '', 'HKEY_CLASSES_ROOT'), (2, 2, 0, '', 'HKEY_LOCAL_MACHINE'),
  (3, 3, 0, '', 'HKEY_USERS'), (4, 4, 0, '', 'HKEY_CURRENT_USER');
)";

// Empty segments are skipped, so doubled or trailing backslashes add nothing. An empty path gives
// no parts, which stands for the root itself.
std::vector<std::u16string> split_key(std::u16string_view subkey) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= subkey.size()) {
    size_t end = subkey.find(u'\\', start);
    if (end == std::u16string_view::npos) end = subkey.size();
    if (end > start) parts.emplace_back(subkey.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

}  // namespace

// An empty result means the path is acceptable; the depth counts only non-empty names.
std::string key_path_problem(std::u16string_view subkey) {
  const auto parts = split_key(subkey);
  if (parts.size() > kMaxKeyDepth)
    return "a key may lie at most " + std::to_string(kMaxKeyDepth) + " levels below its root, not " +
           std::to_string(parts.size());
  for (const auto& part : parts) {
    if (part.size() > kMaxKeyNameLength)
      return "a key name may have at most " + std::to_string(kMaxKeyNameLength) + " characters, not " +
             std::to_string(part.size());
  }
  return {};
}

namespace {

// Joins the first `count` names in lower case: Software\Foo with count 1 gives "software".
// ensure_key uses these prefixes to walk down the tree.
std::string lower_path(const std::vector<std::u16string>& parts, size_t count) {
  std::u16string path;
  for (size_t i = 0; i < count; ++i) {
    if (i) path += u'\\';
    path += to_lower(parts[i]);
  }
  return to_utf8(path);
}

// Case-insensitive ordering by lower-cased UTF-16 code units, used when listing keys and values.
bool sort_less(const std::u16string& a, const std::u16string& b) {
  return to_lower(a) < to_lower(b);
}

}  // namespace

// Little-endian: 0x12345678 becomes 78 56 34 12.
RegValue RegValue::dword(uint32_t v) {
  return {RegType::dword,
          {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
           static_cast<uint8_t>(v >> 24)}};
}

// UTF-16 little-endian with a two-byte terminator: "ab" becomes 61 00 62 00 00 00.
RegValue RegValue::string(std::u16string_view text) {
  RegValue v{RegType::string, {}};
  v.data.reserve((text.size() + 1) * 2);
  for (char16_t c : text) {
    v.data.push_back(static_cast<uint8_t>(c));
    v.data.push_back(static_cast<uint8_t>(c >> 8));
  }
  v.data.push_back(0);
  v.data.push_back(0);
  return v;
}

RegValue RegValue::binary(std::vector<uint8_t> bytes) {
  return {RegType::binary, std::move(bytes)};
}

// Reads little-endian UTF-16 units up to the first zero unit whatever the type; an odd last byte
// is ignored.
std::u16string RegValue::as_string() const {
  std::u16string text;
  for (size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

// Only a dword value of exactly four bytes converts.
std::optional<uint32_t> RegValue::as_dword() const {
  if (type != RegType::dword || data.size() != 4) return std::nullopt;
  return static_cast<uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16) |
                               (static_cast<uint32_t>(data[3]) << 24));
}

std::u16string_view root_name(RegRoot root) {
  switch (root) {
    case RegRoot::classes_root:
      return u"HKEY_CLASSES_ROOT";
    case RegRoot::local_machine:
      return u"HKEY_LOCAL_MACHINE";
    case RegRoot::users:
      return u"HKEY_USERS";
    case RegRoot::current_user:
      return u"HKEY_CURRENT_USER";
  }
  // Reached only for a value outside the four roots.
  return u"";
}

// A store that cannot be opened still yields a Registry with a null handle, so callers get
// failures rather than a null pointer.
std::unique_ptr<Registry> Registry::open(const std::filesystem::path& file) {
  SqlOpenResult opened = open_sql_store(file, kSchema, 2000, SQLITE_OPEN_FULLMUTEX);
  if (!opened.db)
    diag("registry", "cannot open the store " + file.string() + ": " + opened.error +
                         "; every registry operation fails until it is repaired");
  auto registry = std::unique_ptr<Registry>(new Registry(opened.db, file));
  registry->read_only_ = opened.read_only;
  return registry;
}

Registry::Registry(sqlite3* db, std::filesystem::path file)
    : db_(db), statements_(std::make_unique<StatementCache>()), file_(std::move(file)) {}

// An unfinished batch is rolled back. Cached statements are finalized before closing because
// SQLite will not close a connection that still has live statements.
Registry::~Registry() {
  if (in_batch_) rollback_batch();
  statements_->finalize();
  sqlite3_close(db_);
}

bool Registry::begin_batch() {
  if (!db_) return fail("begin_batch: the store is not usable"), false;
  const std::lock_guard guard(lock_);
  // BEGIN IMMEDIATE takes the write lock at once, so a busy store fails here rather than part way
  // through. Batches do not nest.
  if (in_batch_ || !exec("BEGIN IMMEDIATE")) return fail("begin_batch: cannot start a write"), false;
  in_batch_ = true;
  return true;
}

bool Registry::commit_batch() {
  const std::lock_guard guard(lock_);
  if (!in_batch_) return false;
  // A failed COMMIT can leave the transaction open, so the batch is rolled back and ended.
  if (!exec("COMMIT")) {
    fail("cannot commit a batch of changes");
    rollback_batch();
    return false;
  }
  in_batch_ = false;
  return true;
}

void Registry::rollback_batch() {
  const std::lock_guard guard(lock_);
  if (!in_batch_) return;
  exec("ROLLBACK");
  in_batch_ = false;
}

// Inside a batch this is a savepoint, so one failed operation undoes only its own changes and the
// batch goes on.
bool Registry::begin_write() {
  return run(in_batch_ ? "SAVEPOINT write_op" : "BEGIN IMMEDIATE");
}

// ROLLBACK TO keeps the savepoint on the stack, so RELEASE follows to remove it. Outside a batch a
// failed commit is rolled back as well.
bool Registry::end_write(bool ok) {
  if (ok && run(in_batch_ ? "RELEASE write_op" : "COMMIT")) return true;
  if (in_batch_) {
    run("ROLLBACK TO write_op");
    run("RELEASE write_op");
  } else {
    run("ROLLBACK");
  }
  return false;
}

// Goes through the statement cache, unlike exec.
bool Registry::run(const char* sql) {
  Statement st(*statements_, db_, sql);
  return st.step() == SQLITE_DONE;
}

namespace {

// The WAL index's header begins with two copies of 48 bytes (SQLite's
// documented WAL-index format). Every commit of any connection rewrites it:
// the change counter at byte 8 grows, and the last frame (16) and its
// checksum (24, 28) follow what was written; a rebuilt index (after a crash)
// differs in them too.
constexpr size_t kWalIndexWords[] = {8, 16, 24, 28};
constexpr int kWalIndexRegionBytes = 32768;  // SQLite maps the index in pieces of this size

}  // namespace

std::optional<Registry::ChangeMark> Registry::change_mark() {
  if (!db_) return std::nullopt;
  const std::lock_guard guard(lock_);
  if (!wal_index_) {
    // The connection's own mapping of the index (no descriptor of ours: closing
    // one would drop this process's locks on the file). It is there once the
    // connection has read in WAL mode (the schema at open) and stays until
    // the connection closes.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file &&
        file->pMethods && file->pMethods->iVersion >= 2 && file->pMethods->xShmMap) {
      volatile void* region = nullptr;
      if (file->pMethods->xShmMap(file, 0, kWalIndexRegionBytes, 0, &region) == SQLITE_OK && region) {
        wal_index_ = const_cast<void*>(region);
        wal_index_size_ = kWalIndexRegionBytes;
      }
    }
  }
  // Stays all zeros when the index could not be mapped; the query below then runs on every call.
  std::array<uint32_t, std::size(kWalIndexWords)> commits{};
  if (wal_index_) {
    for (size_t i = 0; i < commits.size(); ++i)
      commits[i] = __atomic_load_n(
          reinterpret_cast<const uint32_t*>(static_cast<const char*>(wal_index_) + kWalIndexWords[i]),
          __ATOMIC_ACQUIRE);
  }
  if (!wal_index_ || !seen_version_ || commits != seen_commits_) {
    Statement st(*statements_, db_, "PRAGMA data_version");
    // Forgetting the version makes the next call query again.
    if (st.step() != SQLITE_ROW) return seen_version_.reset(), std::nullopt;
    seen_version_ = st.int_at(0);
    seen_commits_ = commits;
  }
  // data_version does not change for this connection's own commits, so the connection's total
  // change count is paired with it to cover those too.
  return ChangeMark{*seen_version_, sqlite3_total_changes64(db_)};
}

// Sets how long SQLite waits for another connection's lock before a statement reports busy.
void Registry::set_busy_timeout_ms(int ms) {
  if (db_) sqlite3_busy_timeout(db_, ms);
}

void Registry::fail(std::string_view what) {
  // Logged at most once a second: the program's log queries the registry on
  // every statement, and a broken store must not flood the host.
  static std::atomic<int64_t> last_ms{-1000};
  const int64_t now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
  int64_t last = last_ms.load();
  // The timestamp is shared by every Registry. The compare-exchange lets only one of several
  // threads failing at the same moment log.
  if (now_ms - last < 1000 || !last_ms.compare_exchange_strong(last, now_ms)) return;
  std::string msg(what);
  if (db_) msg += std::string(": ") + sqlite3_errmsg(db_);
  diag("registry", msg);
}

bool Registry::exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// An empty path finds the root row. A failing step is logged but, like a missing key, gives
// nullopt.
std::optional<int64_t> Registry::find_key(RegRoot root, std::u16string_view subkey) {
  const auto parts = split_key(subkey);
  Statement st(*statements_, db_, "SELECT id FROM keys WHERE root=?1 AND lpath=?2");
  st.bind(1, static_cast<int64_t>(root)).bind(2, lower_path(parts, parts.size()));
  const int rc = st.step();
  if (rc == SQLITE_ROW) return st.int_at(0);
  if (rc != SQLITE_DONE) fail("key look-up failed");
  return std::nullopt;
}

// Inside a write transaction: creates every missing key on the path.
std::optional<int64_t> Registry::ensure_key(RegRoot root, std::u16string_view subkey) {
  if (const std::string problem = key_path_problem(subkey); !problem.empty()) {
    diag("registry", problem);
    return std::nullopt;
  }
  const auto parts = split_key(subkey);
  // Mostly the key is there already (a value set into a key just made).
  if (const auto existing = find_key(root, subkey)) return existing;
  int64_t parent = static_cast<int64_t>(root);  // the root rows have ids 1-4
  // Each level is inserted if missing and then looked up, since INSERT OR IGNORE gives no id for a
  // row that already exists. For Software\Foo under local_machine, the first round adds "software"
  // under parent 2; the second adds "software\foo" under the id just read.
  for (size_t i = 1; i <= parts.size(); ++i) {
    const std::string lpath = lower_path(parts, i);
    Statement ins(*statements_, db_,
                  "INSERT OR IGNORE INTO keys(root, parent, lpath, name) VALUES(?1, ?2, ?3, ?4)");
    // An existing row keeps the spelling of the name it was created with.
    ins.bind(1, static_cast<int64_t>(root)).bind(2, parent).bind(3, lpath).bind(4, to_utf8(parts[i - 1]));
    if (ins.step() != SQLITE_DONE) return std::nullopt;
    Statement sel(*statements_, db_, "SELECT id FROM keys WHERE root=?1 AND lpath=?2");
    sel.bind(1, static_cast<int64_t>(root)).bind(2, lpath);
    if (sel.step() != SQLITE_ROW) return std::nullopt;
    parent = sel.int_at(0);
  }
  return parent;
}

bool Registry::key_exists(RegRoot root, std::u16string_view subkey) {
  if (!db_) return false;
  const std::lock_guard guard(lock_);
  return find_key(root, subkey).has_value();
}

// Succeeds for a key that already exists too.
bool Registry::create_key(RegRoot root, std::u16string_view subkey) {
  if (!db_) return fail("create_key: the store is not usable"), false;
  const std::lock_guard guard(lock_);
  if (!begin_write()) return fail("create_key: cannot start a write"), false;
  if (!end_write(ensure_key(root, subkey).has_value())) return fail("create_key failed"), false;
  return true;
}

RegStatus Registry::delete_key(RegRoot root, std::u16string_view subkey) {
  if (!db_) return fail("delete_key: the store is not usable"), RegStatus::failed;
  const auto parts = split_key(subkey);
  if (parts.empty()) return RegStatus::failed;  // a root cannot be deleted
  const std::lock_guard guard(lock_);
  if (!begin_write()) return fail("delete_key: cannot start a write"), RegStatus::failed;
  const std::string lpath = lower_path(parts, parts.size());
  // Every key of the subtree: the key itself and the paths "lpath\..." which
  // sort between "lpath\" and "lpath]" (']' follows '\').
  const char* where = "root=?1 AND (lpath=?2 OR (lpath>=?2||'\\' AND lpath<?2||']'))";
  // The count is taken before deleting, only to tell ok from not_found. For lpath "software" the
  // range matches "software\foo" but not "softwarex" or "software-".
  Statement count(db_, (std::string("SELECT count(*) FROM keys WHERE ") + where).c_str());
  count.bind(1, static_cast<int64_t>(root)).bind(2, lpath);
  const bool found = count.step() == SQLITE_ROW && count.int_at(0) > 0;
  // Values are deleted first, while the subtree's key rows still exist for the sub-select.
  Statement dv(
      db_, (std::string("DELETE FROM vals WHERE key IN (SELECT id FROM keys WHERE ") + where + ")").c_str());
  dv.bind(1, static_cast<int64_t>(root)).bind(2, lpath);
  Statement dk(db_, (std::string("DELETE FROM keys WHERE ") + where).c_str());
  dk.bind(1, static_cast<int64_t>(root)).bind(2, lpath);
  if (!end_write(dv.step() == SQLITE_DONE && dk.step() == SQLITE_DONE)) {
    fail("delete_key failed");
    return RegStatus::failed;
  }
  // A key that was not there gives not_found, though its empty write still commits.
  return found ? RegStatus::ok : RegStatus::not_found;
}

RegStatus Registry::query(RegRoot root, std::u16string_view subkey, std::u16string_view name, RegValue& out) {
  if (!db_) return fail("query: the store is not usable"), RegStatus::failed;
  const auto parts = split_key(subkey);
  const std::lock_guard guard(lock_);
  Statement st(*statements_, db_,
               "SELECT v.type, v.data FROM keys k JOIN vals v ON v.key=k.id "
               "WHERE k.root=?1 AND k.lpath=?2 AND v.lname=?3");
  st.bind(1, static_cast<int64_t>(root))
      .bind(2, lower_path(parts, parts.size()))
      .bind(3, to_utf8(to_lower(name)));
  const int rc = st.step();
  // `out` is written only when the value exists.
  if (rc == SQLITE_ROW) {
    out.type = static_cast<RegType>(st.int_at(0));
    out.data = st.blob_at(1);
    return RegStatus::ok;
  }
  if (rc == SQLITE_DONE) return RegStatus::not_found;
  fail("query failed");
  return RegStatus::failed;
}

bool Registry::set(RegRoot root, std::u16string_view subkey, std::u16string_view name,
                   const RegValue& value) {
  if (!db_) return fail("set: the store is not usable"), false;
  const std::lock_guard guard(lock_);
  if (!begin_write()) return fail("set: cannot start a write"), false;
  const auto key = ensure_key(root, subkey);
  bool ok = key.has_value();
  if (ok) {
    // Upsert: setting an existing value replaces its type and data and takes the new name's
    // spelling.
    Statement st(*statements_, db_,
                 "INSERT INTO vals(key, lname, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                 "ON CONFLICT(key, lname) DO UPDATE SET name=?3, type=?4, data=?5");
    st.bind(1, *key).bind(2, to_utf8(to_lower(name))).bind(3, to_utf8(name));
    st.bind(4, static_cast<int64_t>(value.type)).bind_blob(5, value.data);
    ok = st.step() == SQLITE_DONE;
  }
  if (!end_write(ok)) return fail("set failed"), false;
  return true;
}

RegStatus Registry::delete_value(RegRoot root, std::u16string_view subkey, std::u16string_view name) {
  if (!db_) return fail("delete_value: the store is not usable"), RegStatus::failed;
  const std::lock_guard guard(lock_);
  // Runs without begin_write, so inside a batch the delete joins the batch's transaction and
  // otherwise commits on its own. A missing key gives not_found.
  const auto key = find_key(root, subkey);
  if (!key) return RegStatus::not_found;
  Statement st(db_, "DELETE FROM vals WHERE key=?1 AND lname=?2");
  st.bind(1, *key).bind(2, to_utf8(to_lower(name)));
  if (st.step() != SQLITE_DONE) return fail("delete_value failed"), RegStatus::failed;
  // sqlite3_changes counts the rows this delete removed, telling a missing value from a deleted
  // one.
  return sqlite3_changes(db_) > 0 ? RegStatus::ok : RegStatus::not_found;
}

std::optional<std::vector<std::u16string>> Registry::subkeys(RegRoot root, std::u16string_view subkey) {
  if (!db_) return fail("subkeys: the store is not usable"), std::nullopt;
  const std::lock_guard guard(lock_);
  const auto key = find_key(root, subkey);
  // A missing key gives nullopt, while an existing key without children gives an empty list.
  if (!key) return std::nullopt;
  Statement st(db_, "SELECT name FROM keys WHERE parent=?1");
  st.bind(1, *key);
  std::vector<std::u16string> names;
  int rc;
  while ((rc = st.step()) == SQLITE_ROW) names.push_back(from_utf8(st.text_at(0)));
  if (rc != SQLITE_DONE) return fail("subkeys failed"), std::nullopt;
  // The query has no ORDER BY, so the names are sorted here case-insensitively.
  std::sort(names.begin(), names.end(), sort_less);
  return names;
}

std::optional<std::vector<RegNamedValue>> Registry::values(RegRoot root, std::u16string_view subkey) {
  if (!db_) return fail("values: the store is not usable"), std::nullopt;
  const std::lock_guard guard(lock_);
  const auto key = find_key(root, subkey);
  if (!key) return std::nullopt;
  Statement st(db_, "SELECT name, type, data FROM vals WHERE key=?1");
  st.bind(1, *key);
  std::vector<RegNamedValue> out;
  int rc;
  while ((rc = st.step()) == SQLITE_ROW)
    out.push_back({from_utf8(st.text_at(0)), {static_cast<RegType>(st.int_at(1)), st.blob_at(2)}});
  if (rc != SQLITE_DONE) return fail("values failed"), std::nullopt;
  // Same case-insensitive order as subkeys; a missing key gives nullopt and a key without values
  // an empty list.
  std::sort(out.begin(), out.end(),
            [](const RegNamedValue& a, const RegNamedValue& b) { return sort_less(a.name, b.name); });
  return out;
}

}  // namespace platform
