// The device's messaging service: the message stores of the default profile,
// reached the way the phone's messaging API offers them (initialize, log on,
// the stores table read one row at a time, a store opened by its entry
// identifier, its display name as a property).
//
// The store names live in ROOT/system/messaging/stores (UTF-8, one name a
// line, replaced whole on change); without that file the device has
// "ActiveSync" and "SMS". A device profile without the messaging API
// (DeviceProfile::messaging_api false) fails the initialization.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::mapi {

// Property tags (identifier << 16 | type).
inline constexpr uint32_t kPropEntryId = 0x0FFF0102;      // binary
inline constexpr uint32_t kPropDisplayName = 0x3001001F;  // Unicode string

struct PropValue {
  uint32_t tag = 0;
  std::vector<uint8_t> binary;
  std::u16string text;
};
using Row = std::vector<PropValue>;

class Store {
 public:
  explicit Store(std::u16string name) : name_(std::move(name)) {}
  // nullopt for a property the store does not have.
  std::optional<PropValue> get_prop(uint32_t tag) const;

 private:
  std::u16string name_;
};

class Table {
 public:
  explicit Table(std::vector<Row> rows) : rows_(std::move(rows)) {}
  // The next row, or nullopt after the last.
  std::optional<Row> query_row();

 private:
  std::vector<Row> rows_;
  size_t next_ = 0;
};

class Session {
 public:
  // Logs on to the default profile: nullopt when the service was not initialized.
  static std::unique_ptr<Session> logon();
  // The stores table; each row holds the store's entry identifier alone.
  std::unique_ptr<Table> stores_table() const;
  // Null for an identifier that names no store.
  std::unique_ptr<Store> open_store(std::span<const uint8_t> entry_id) const;
  void logoff() {}

 private:
  explicit Session(std::vector<std::u16string> names) : names_(std::move(names)) {}
  std::vector<std::u16string> names_;
};

// False on a profile without the messaging API or without a device.
bool initialize();
void uninitialize();

}  // namespace platform::mapi

namespace platform {

inline constexpr size_t kMaxMessageStores = 64;
inline constexpr size_t kMaxStoreNameLength = 256;

// The device's store names (the defaults without a stores file).
std::vector<std::u16string> message_store_names();
// Replaces the stores file; an empty list leaves the device without stores.
// Names are trimmed of line breaks; false when the file cannot be written.
bool set_message_store_names(const std::vector<std::u16string>& names);
// Goes back to the defaults (removes the stores file).
bool reset_message_store_names();
// The stores file's text as names: empty lines and control characters are
// dropped, at most kMaxMessageStores names of at most kMaxStoreNameLength.
std::vector<std::u16string> parse_message_store_names(std::string_view text);

}  // namespace platform
