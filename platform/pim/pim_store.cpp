/*
 * Keeps contacts and appointments in one SQLite database. The items table gives each item its oid
 * and folder, and the props table holds one row per property, typed by the low word of its id.
 * Every public method takes lock_ before using the connection. Writes run in their own IMMEDIATE
 * transaction unless a batch opened by begin_batch is active, which commit_batch or rollback_batch
 * ends. Each successful change queues a notice in pending_, and post_pending sends it to
 * subscribed windows once the change is committed. Property reads skip stream properties such as
 * pictures, which callers reach only through open_stream.
 */
#include "platform/pim/pim_store.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "platform/device.h"
#include "platform/diag.h"
#include "platform/sql_open.h"
#include "platform/sql_statement.h"
#include "platform/unicode.h"

namespace platform::pim {
namespace {

// Items keep their folder; properties are one row each, the value typed by
// the id (text, integer, or a blob for streams). Oids are never reused.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS items(
  oid INTEGER PRIMARY KEY AUTOINCREMENT,
  folder INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS items_folder ON items(folder, oid);
CREATE TABLE IF NOT EXISTS props(
  oid INTEGER NOT NULL,
  id INTEGER NOT NULL,
  value,
  PRIMARY KEY(oid, id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS subs(
  window INTEGER NOT NULL,
  folder INTEGER NOT NULL,
  flags INTEGER NOT NULL,
  PRIMARY KEY(window, folder)) WITHOUT ROWID;
)";

// Reads one stored value as the type its id says; a value of the wrong
// storage type (a damaged row) reads as not found.
PropValue to_value(uint32_t id, const Statement& s, int col) {
  const int type = s.type_at(col);
  switch (prop_type(id)) {
    case PropType::text:
      if (type != SQLITE_TEXT) return PropValue::missing(id);
      return PropValue::text_value(id, from_utf8(s.text_view_at(col)));
    case PropType::u32:
      if (type != SQLITE_INTEGER) return PropValue::missing(id);
      // A u32 value is cut to 32 bits. A date keeps the stored 64-bit integer, matching how
      // write_props binds them.
      return PropValue::number_value(id, static_cast<uint32_t>(s.int_at(col)));
    case PropType::boolean:
      if (type != SQLITE_INTEGER) return PropValue::missing(id);
      return PropValue::number_value(id, s.int_at(col) != 0 ? 1 : 0);
    case PropType::date:
      if (type != SQLITE_INTEGER) return PropValue::missing(id);
      return PropValue::number_value(id, static_cast<uint64_t>(s.int_at(col)));
    default:
      return PropValue::missing(id);
  }
}

}  // namespace

// Linear scan, so with duplicate ids the first one wins.
const PropValue* find_prop(const PropList& list, uint32_t id) {
  for (const auto& v : list)
    if (v.id == id) return &v;
  return nullptr;
}

size_t ByteStream::read(void* buffer, size_t size) {
  // Clamped to what remains, so a read at the end returns 0 and position_ never passes the size.
  const size_t n = std::min(size, bytes_.size() - position_);
  if (n) std::memcpy(buffer, bytes_.data() + position_, n);
  position_ += n;
  return n;
}

std::unique_ptr<Store> Store::open(const Device& device) {
  return open_file(device.system_dir() / "pim.db");
}

std::unique_ptr<Store> Store::open_file(const std::filesystem::path& file) {
  // Every use of the connection holds the store's own lock, so the library
  // need not lock again on each call (a folder read makes several per row).
  platform::SqlOpenResult opened = platform::open_sql_store(file, kSchema, 5000, SQLITE_OPEN_NOMUTEX);
  if (!opened.db) {
    diag("pim", "cannot open the contacts and calendar store " + file.string() + ": " + opened.error);
    return nullptr;
  }
  // A folder read streams once through the whole store; with the default
  // page cache a program that keeps its connections open would hold up to
  // 2 MB of those pages in each, for thousands of contacts and appointments.
  sqlite3_exec(opened.db, "PRAGMA cache_size = -256", nullptr, nullptr, nullptr);
  auto store = std::unique_ptr<Store>(new Store(opened.db, file));
  // A store that could only be opened read-only is still returned, with read_only_ recording that.
  store->read_only_ = opened.read_only;
  return store;
}

Store::Store(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

Store::~Store() {
  // An unfinished batch is rolled back, which drops its queued notices, before the connection
  // closes.
  if (in_batch_) rollback_batch();
  sqlite3_close(db_);
}

bool Store::exec(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void Store::fail(const char* what) {
  diag("pim", std::string(what) + ": " + sqlite3_errmsg(db_));
}

// Null when the query fails, while an empty folder counts 0.
std::optional<uint32_t> Store::count(uint32_t folder) {
  std::lock_guard guard(lock_);
  Statement s(db_, "SELECT count(*) FROM items WHERE folder = ?");
  if (s.bind(1, folder).step() != SQLITE_ROW) return std::nullopt;
  return static_cast<uint32_t>(s.int_at(0));
}

std::optional<std::vector<uint32_t>> Store::oids(uint32_t folder) {
  std::lock_guard guard(lock_);
  Statement s(db_, "SELECT oid FROM items WHERE folder = ? ORDER BY oid");
  if (!s.ok()) return std::nullopt;
  s.bind(1, folder);
  std::vector<uint32_t> out;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) out.push_back(static_cast<uint32_t>(s.int_at(0)));
  // A step error partway through returns null rather than a partial list.
  if (rc != SQLITE_DONE) return std::nullopt;
  return out;
}

std::optional<uint32_t> Store::oid_at(uint32_t folder, uint32_t index) {
  // index is 1-based: 1 is the lowest oid in the folder (OFFSET 0), and 0 is never valid.
  if (index == 0) return std::nullopt;
  std::lock_guard guard(lock_);
  Statement s(db_, "SELECT oid FROM items WHERE folder = ? ORDER BY oid LIMIT 1 OFFSET ?");
  if (s.bind(1, folder).bind(2, int64_t{index} - 1).step() != SQLITE_ROW) return std::nullopt;
  return static_cast<uint32_t>(s.int_at(0));
}

std::optional<uint32_t> Store::folder_of(uint32_t oid) {
  std::lock_guard guard(lock_);
  Statement s(db_, "SELECT folder FROM items WHERE oid = ?");
  if (s.bind(1, oid).step() != SQLITE_ROW) return std::nullopt;
  return static_cast<uint32_t>(s.int_at(0));
}

std::optional<PropList> Store::read_all(uint32_t oid) {
  std::lock_guard guard(lock_);
  // folder_of takes lock_ again on the same thread, so lock_ must allow re-entry. It also
  // separates a missing item (null) from one with no properties (empty list).
  if (!folder_of(oid)) return std::nullopt;
  Statement s(db_, "SELECT id, value FROM props WHERE oid = ? ORDER BY id");
  if (!s.ok()) return std::nullopt;
  s.bind(1, oid);
  PropList out;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    const auto id = static_cast<uint32_t>(s.int_at(0));
    if (prop_type(id) == PropType::stream) continue;
    PropValue v = to_value(id, s, 1);
    if (v.found) out.push_back(std::move(v));
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return out;
}

namespace {

// The values of `ids` in that order out of an item's properties.
PropList pick(uint32_t oid, const PropList& all, std::span<const uint32_t> ids) {
  // The result has one entry per asked id, in the asked order, with not-found marks for absent
  // ones, so callers can index it by position. prop::oid is answered from the argument because it
  // is never a stored row.
  PropList out;
  out.reserve(ids.size());
  for (uint32_t id : ids) {
    if (id == prop::oid) {
      out.push_back(PropValue::number_value(id, oid));
    } else if (const PropValue* v = find_prop(all, id)) {
      out.push_back(*v);
    } else {
      out.push_back(PropValue::missing(id));
    }
  }
  return out;
}

}  // namespace

std::optional<PropList> Store::read(uint32_t oid, std::span<const uint32_t> ids) {
  std::lock_guard guard(lock_);
  // One snapshot for the whole item, so a concurrent change is seen whole or not at all.
  const bool own = !in_batch_ && exec("BEGIN");
  auto all = read_all(oid);
  if (own) exec("COMMIT");
  if (!all) return std::nullopt;
  return pick(oid, *all, ids);
}

std::optional<std::vector<Store::FolderItem>> Store::read_folder(uint32_t folder) {
  std::lock_guard guard(lock_);
  // A stream's value is left unread (NULL): a photo per contact would cost
  // more than the whole list.
  Statement s(db_,
              "SELECT i.oid, p.id, CASE WHEN (p.id & 65535) = 100 THEN NULL ELSE p.value END "
              "FROM items i LEFT JOIN props p ON p.oid = i.oid WHERE i.folder = ? ORDER BY i.oid, p.id");
  // In the query, (p.id & 65535) = 100 is PropType::stream (0x64). On failure, fail logs the
  // SQLite error and the comma expression yields null.
  if (!s.ok()) return fail("cannot read a folder"), std::nullopt;
  s.bind(1, folder);
  std::vector<FolderItem> out;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    const auto oid = static_cast<uint32_t>(s.int_at(0));
    // Rows arrive sorted by oid, so a new oid starts a new entry. The LEFT JOIN gives an item
    // without properties one row whose id reads as 0.
    if (out.empty() || out.back().oid != oid) {
      out.push_back({oid, {}, {}});
      out.back().props.reserve(8);  // most items hold a handful
    }
    const auto id = static_cast<uint32_t>(s.int_at(1));
    if (id == 0) continue;  // an item without properties (no id is 0)
    if (prop_type(id) == PropType::stream) {
      // Only the id is recorded, since the query returned no value for streams.
      out.back().streams.push_back(id);
      continue;
    }
    PropValue v = to_value(id, s, 2);
    if (v.found) out.back().props.push_back(std::move(v));
  }
  if (rc != SQLITE_DONE) return fail("cannot read a folder"), std::nullopt;
  return out;
}

std::optional<std::vector<PropList>> Store::read_folder(uint32_t folder, std::span<const uint32_t> ids) {
  // Only the properties asked for are read: a list of names reads a few of
  // the dozens an item may hold. Streams are never read here.
  std::string wanted;
  // Ids are numbers joined into the SQL text, so no quoting is needed. For first_name alone the
  // list reads IN (8519711).
  for (uint32_t id : ids) {
    if (id == prop::oid || prop_type(id) == PropType::stream) continue;
    if (!wanted.empty()) wanted += ',';
    wanted += std::to_string(id);
  }
  // With nothing to read, IN (NULL) matches no property. Because the condition sits in ON rather
  // than WHERE, every item still yields one NULL row and so gets its list of not-found marks.
  const std::string sql =
      "SELECT i.oid, p.id, p.value FROM items i LEFT JOIN props p ON p.oid = i.oid AND p.id IN (" +
      (wanted.empty() ? std::string("NULL") : wanted) + ") WHERE i.folder = ? ORDER BY i.oid, p.id";
  // The lock is taken only after the SQL text is built, since building it touches no shared state.
  std::lock_guard guard(lock_);
  Statement s(db_, sql.c_str());
  if (!s.ok()) return fail("cannot read a folder"), std::nullopt;
  s.bind(1, folder);
  std::vector<PropList> out;
  PropList found;
  uint32_t current = 0;
  bool any = false;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    const auto oid = static_cast<uint32_t>(s.int_at(0));
    // found collects one item's rows. It is flushed through pick whenever the oid changes, and
    // once more after the loop for the last item.
    if (!any || oid != current) {
      if (any) out.push_back(pick(current, found, ids));
      found.clear();
      current = oid;
      any = true;
    }
    if (s.type_at(1) == SQLITE_NULL) continue;  // none of the properties asked for
    PropValue v = to_value(static_cast<uint32_t>(s.int_at(1)), s, 2);
    if (v.found) found.push_back(std::move(v));
  }
  if (rc != SQLITE_DONE) return fail("cannot read a folder"), std::nullopt;
  if (any) out.push_back(pick(current, found, ids));
  return out;
}

std::unique_ptr<ByteStream> Store::open_stream(uint32_t oid, uint32_t id) {
  std::lock_guard guard(lock_);
  Statement s(db_, "SELECT value FROM props WHERE oid = ? AND id = ?");
  // Null when the item has no such property or its value is not a blob.
  if (s.bind(1, oid).bind(2, id).step() != SQLITE_ROW || s.type_at(0) != SQLITE_BLOB) return nullptr;
  return std::make_unique<ByteStream>(s.blob_at(0));
}

// Callers hold lock_ and a transaction. A found value is inserted or replaced, and a not-found
// mark deletes the property. oid and stream ids are skipped, and the first failing step returns
// false so the caller can roll back.
bool Store::write_props(uint32_t oid, const PropList& values) {
  for (const auto& v : values) {
    if (v.id == prop::oid || prop_type(v.id) == PropType::stream) continue;
    Statement s(db_, v.found ? "INSERT OR REPLACE INTO props(oid, id, value) VALUES(?, ?, ?)"
                             : "DELETE FROM props WHERE oid = ? AND id = ?");
    s.bind(1, oid).bind(2, v.id);
    if (v.found) {
      switch (prop_type(v.id)) {
        case PropType::text:
          s.bind_text(3, to_utf8(v.text));
          break;
        case PropType::u32:
          s.bind(3, static_cast<uint32_t>(v.number));
          break;
        case PropType::boolean:
          s.bind(3, v.number ? 1 : 0);
          break;
        case PropType::date:
          s.bind(3, static_cast<int64_t>(v.number));
          break;
        default:
          // This continue advances the enclosing for loop, so the statement for an unknown type is
          // never stepped.
          continue;  // unknown value types are not stored
      }
    }
    if (s.step() != SQLITE_DONE) return false;
  }
  return true;
}

std::optional<uint32_t> Store::create(uint32_t folder, const PropList& values) {
  std::lock_guard guard(lock_);
  const bool own = !in_batch_;
  if (own && !exec("BEGIN IMMEDIATE")) return fail("cannot start a change"), std::nullopt;
  Statement s(db_, "INSERT INTO items(folder) VALUES(?)");
  // AUTOINCREMENT keeps each new oid above every one handed out before. The rowid is read even
  // after a failed insert, but it is used only while ok holds.
  bool ok = s.bind(1, folder).step() == SQLITE_DONE;
  const auto oid = static_cast<uint32_t>(sqlite3_last_insert_rowid(db_));
  ok = ok && write_props(oid, values);
  // Commits when every step succeeded and rolls back otherwise, and a failed COMMIT also counts as
  // failure. Inside a batch neither runs, so a failure is left for the caller to roll back.
  if (own) ok = ok ? exec("COMMIT") : (exec("ROLLBACK"), false);
  if (!ok) {
    fail("cannot create an item");
    return std::nullopt;
  }
  // Queued only after the commit, so no subscriber hears of a change that was undone.
  changed(notice::created_local, oid, folder);
  return oid;
}

bool Store::update(uint32_t oid, const PropList& values) {
  std::lock_guard guard(lock_);
  const bool own = !in_batch_;
  if (own && !exec("BEGIN IMMEDIATE")) return fail("cannot start a change"), false;
  const auto folder = folder_of(oid);
  // folder_of doubles as the existence check: an unknown oid fails, and the transaction is rolled
  // back.
  bool ok = folder && write_props(oid, values);
  if (own) ok = ok ? exec("COMMIT") : (exec("ROLLBACK"), false);
  if (!ok) return false;
  changed(notice::changed_local, oid, *folder);
  return true;
}

bool Store::write_stream(uint32_t oid, uint32_t id, std::span<const uint8_t> bytes) {
  // Only stream ids are accepted. The check comes before the lock because it needs no database.
  if (prop_type(id) != PropType::stream) return false;
  std::lock_guard guard(lock_);
  const bool own = !in_batch_;
  if (own && !exec("BEGIN IMMEDIATE")) return fail("cannot start a change"), false;
  const auto folder = folder_of(oid);
  bool ok = folder.has_value();
  if (ok) {
    // Empty bytes delete the stream rather than store an empty blob.
    Statement s(db_, bytes.empty() ? "DELETE FROM props WHERE oid = ? AND id = ?"
                                   : "INSERT OR REPLACE INTO props(oid, id, value) VALUES(?, ?, ?)");
    s.bind(1, oid).bind(2, id);
    if (!bytes.empty()) s.bind_blob(3, bytes);
    ok = s.step() == SQLITE_DONE;
  }
  if (own) ok = ok ? exec("COMMIT") : (exec("ROLLBACK"), false);
  if (!ok) return false;
  changed(notice::changed_local, oid, *folder);
  return true;
}

bool Store::remove(uint32_t oid) {
  std::lock_guard guard(lock_);
  const bool own = !in_batch_;
  if (own && !exec("BEGIN IMMEDIATE")) return fail("cannot start a change"), false;
  const auto folder = folder_of(oid);
  bool ok = folder.has_value();
  if (ok) {
    Statement p(db_, "DELETE FROM props WHERE oid = ?");
    Statement i(db_, "DELETE FROM items WHERE oid = ?");
    // Properties are deleted first and then the item, and && stops at the first failure.
    ok = p.bind(1, oid).step() == SQLITE_DONE && i.bind(1, oid).step() == SQLITE_DONE;
  }
  if (own) ok = ok ? exec("COMMIT") : (exec("ROLLBACK"), false);
  if (!ok) return false;
  changed(notice::deleted_local, oid, *folder);
  return true;
}

bool Store::begin_batch() {
  std::lock_guard guard(lock_);
  // Batches do not nest, so a second begin_batch fails while one is open.
  if (in_batch_ || !exec("BEGIN IMMEDIATE")) return false;
  in_batch_ = true;
  return true;
}

bool Store::commit_batch() {
  std::lock_guard guard(lock_);
  if (!in_batch_) return false;
  if (!exec("COMMIT")) {
    fail("cannot commit a batch of changes");
    // A failed commit rolls back the whole batch, which also drops its queued notices.
    rollback_batch();
    return false;
  }
  in_batch_ = false;
  // Notices for every change in the batch are sent only now, after COMMIT.
  post_pending();
  return true;
}

void Store::rollback_batch() {
  std::lock_guard guard(lock_);
  if (!in_batch_) return;
  exec("ROLLBACK");
  in_batch_ = false;
  // Notices for undone changes are never sent.
  pending_.clear();
}

void Store::changed(uint32_t base, uint32_t oid, uint32_t folder) {
  pending_.push_back({base, oid, folder});
  if (!in_batch_) post_pending();
}

void Store::post_pending() {
  if (pending_.empty()) return;
  struct Sub {
    WindowHandle window;
    uint32_t folder;
    uint32_t flags;
  };
  std::vector<Sub> subs;
  {
    Statement s(db_, "SELECT window, folder, flags FROM subs");
    while (s.step() == SQLITE_ROW)
      subs.push_back({static_cast<WindowHandle>(s.int_at(0)), static_cast<uint32_t>(s.int_at(1)),
                      static_cast<uint32_t>(s.int_at(2))});
  }
  // A subscriber is local when the high half of its handle equals this process id.
  const auto self = static_cast<uint32_t>(::getpid());
  std::vector<WindowHandle> gone;
  for (const auto& p : pending_) {
    for (const auto& sub : subs) {
      if (sub.folder != p.folder) continue;
      // The owning process id is the handle's high half.
      const bool local = static_cast<uint32_t>(sub.window >> 32) == self;
      if (!(sub.flags & (local ? kNotifyLocal : kNotifyRemote))) continue;
      // A remote subscriber gets the base moved by created_remote - created_local = 5, so
      // changed_local 0x8102 becomes changed_remote 0x8107.
      const uint32_t message = p.message_base + (local ? 0 : notice::created_remote - notice::created_local);
      // A failed post to a window that no longer exists marks that window's subscriptions, which
      // are deleted once every notice has been sent.
      if (!post_message(sub.window, message, p.oid, p.folder) && !is_window(sub.window))
        gone.push_back(sub.window);
    }
  }
  pending_.clear();
  for (WindowHandle w : gone) {
    Statement d(db_, "DELETE FROM subs WHERE window = ?");
    d.bind(1, static_cast<int64_t>(w)).step();
  }
}

bool Store::subscribe(WindowHandle window, uint32_t folder, uint32_t flags) {
  std::lock_guard guard(lock_);
  // Flags of zero remove the subscription. Otherwise the (window, folder) row is replaced, so a
  // window holds one set of flags per folder.
  Statement s(db_, flags ? "INSERT OR REPLACE INTO subs(window, folder, flags) VALUES(?, ?, ?)"
                         : "DELETE FROM subs WHERE window = ? AND folder = ?");
  s.bind(1, static_cast<int64_t>(window)).bind(2, folder);
  if (flags) s.bind(3, flags);
  return s.step() == SQLITE_DONE;
}

}  // namespace platform::pim
