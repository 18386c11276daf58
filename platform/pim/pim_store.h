// The phone's contacts and appointments store: one SQLite file per device
// (ROOT/system/pim.db, beside the registry), shared by every process of the
// device. Items live in folders (10 contacts, 9 calendar) and carry typed
// properties; pictures are streams.
//
// Every change (create, update, remove) is a transaction of its own, or part
// of a batch that commits or rolls back whole. After the commit the change
// is posted to every window subscribed to the item's folder, in whatever
// process: the created/deleted/changed notice of pim_props.h with the oid.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/pim/pim_props.h"
#include "platform/window/window.h"

struct sqlite3;

namespace platform {
class Device;
}

namespace platform::pim {

// A picture property opened for reading.
class ByteStream {
 public:
  explicit ByteStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // Copies up to `size` bytes; 0 at the end.
  size_t read(void* buffer, size_t size);
  uint64_t size() const { return bytes_.size(); }
  // The whole content, for decoders that take memory.
  std::span<const uint8_t> bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

class Store {
 public:
  // The store of the device (created when missing). Null when it cannot be
  // opened; the reason goes to the platform's diagnostics.
  static std::unique_ptr<Store> open(const Device& device);
  static std::unique_ptr<Store> open_file(const std::filesystem::path& file);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  // Opened on a device this process may not write: reads work, changes fail.
  bool read_only() const { return read_only_; }

  // ---- reading ----
  std::optional<uint32_t> count(uint32_t folder);
  // The oids of a folder in item order (oldest first); item index i (1-based)
  // is oids[i - 1].
  std::optional<std::vector<uint32_t>> oids(uint32_t folder);
  std::optional<uint32_t> oid_at(uint32_t folder, uint32_t index);
  // The folder an item is in, or nullopt when it does not exist.
  std::optional<uint32_t> folder_of(uint32_t oid);
  // The values of `ids` in that order, with not-found marks for properties
  // the item lacks; prop::oid always answers the oid. Nullopt when the item
  // does not exist or the store cannot be read.
  std::optional<PropList> read(uint32_t oid, std::span<const uint32_t> ids);
  // Every property the item has (streams excluded), ordered by id.
  std::optional<PropList> read_all(uint32_t oid);
  // A stream property opened for reading; null when missing.
  std::unique_ptr<ByteStream> open_stream(uint32_t oid, uint32_t id);

  // One item of a folder as read_folder gives it: every property as
  // read_all gives them, and the ids of the streams it has (not read).
  struct FolderItem {
    uint32_t oid = 0;
    PropList props;
    std::vector<uint32_t> streams;
  };
  // Every item of a folder in item order, read by one query in one snapshot
  // (a list of thousands costs what its rows cost, not a query per item).
  // Nullopt when the store cannot be read.
  std::optional<std::vector<FolderItem>> read_folder(uint32_t folder);
  // The same, each item's values picked by `ids` as read picks them; only
  // those properties are read (streams never).
  std::optional<std::vector<PropList>> read_folder(uint32_t folder, std::span<const uint32_t> ids);

  // ---- changing ----
  // Creates an item with the found values of `values`; returns its oid.
  std::optional<uint32_t> create(uint32_t folder, const PropList& values);
  // Sets the found values and removes those marked not found.
  bool update(uint32_t oid, const PropList& values);
  // Writes (non-empty) or removes (empty) a stream property.
  bool write_stream(uint32_t oid, uint32_t id, std::span<const uint8_t> bytes);
  bool remove(uint32_t oid);

  // Groups changes: nothing is visible to others, and no notice is posted,
  // until commit; rollback (or destroying the store with a batch open)
  // forgets them all.
  bool begin_batch();
  bool commit_batch();
  void rollback_batch();

  // ---- notices ----
  // Subscribes the window (of this process) to the folder's changes with the
  // kNotify* bits; 0 unsubscribes. Subscriptions of windows that no longer
  // exist are dropped when a notice finds them gone.
  bool subscribe(WindowHandle window, uint32_t folder, uint32_t flags);

 private:
  Store(sqlite3* db, std::filesystem::path file);
  struct Pending {
    uint32_t message_base;  // created_local, deleted_local or changed_local
    uint32_t oid;
    uint32_t folder;
  };
  bool exec(const char* sql);
  bool write_props(uint32_t oid, const PropList& values);
  void changed(uint32_t base, uint32_t oid, uint32_t folder);
  void post_pending();
  void fail(const char* what);

  sqlite3* db_;
  bool read_only_ = false;
  std::filesystem::path file_;
  bool in_batch_ = false;
  std::vector<Pending> pending_;
  std::recursive_mutex lock_;
};

}  // namespace platform::pim
