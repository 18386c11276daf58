/*
 * Serves the current device's message stores through a small messaging interface and keeps their
 * names in a per-device text file. initialize counts callers, logon needs that count above zero
 * and takes a snapshot of the names, the stores table gives one row per name with an eight-byte
 * entry identifier, and open_store turns that identifier back into a store whose only property is
 * its display name.
 */
#include "platform/programs/messaging.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/device.h"
#include "platform/host_file.h"
#include "platform/profile.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Counts initialize calls not yet undone; uninitialize never takes it below zero.
std::atomic<int> initialized{0};

std::filesystem::path stores_file(const Device& device) {
  return device.system_dir() / "messaging" / "stores";
}

constexpr size_t kMaxStoresFileBytes = 64 * 1024;

// An entry identifier: the store's position, four bytes, behind a fixed mark.
std::vector<uint8_t> entry_id_of(size_t index) {
  std::vector<uint8_t> id = {'L', 'V', 'M', 'S'};
  // The index goes in low byte first: index 3 gives the mark, then 03 00 00 00.
  for (int i = 0; i < 4; ++i) id.push_back(static_cast<uint8_t>(index >> (8 * i)));
  return id;
}

std::optional<size_t> index_of(std::span<const uint8_t> id) {
  if (id.size() != 8 || id[0] != 'L' || id[1] != 'V' || id[2] != 'M' || id[3] != 'S') return std::nullopt;
  size_t index = 0;
  for (int i = 0; i < 4; ++i) index |= static_cast<size_t>(id[4 + i]) << (8 * i);
  return index;
}

}  // namespace

namespace mapi {

bool initialize() {
  if (!current_profile().messaging_api || !Device::current()) return false;
  ++initialized;
  return true;
}

void uninitialize() {
  if (initialized > 0) --initialized;
}

std::unique_ptr<Session> Session::logon() {
  if (initialized <= 0 || !current_profile().messaging_api) return nullptr;
  return std::unique_ptr<Session>(new Session(message_store_names()));
}

std::unique_ptr<Table> Session::stores_table() const {
  std::vector<Row> rows;
  for (size_t i = 0; i < names_.size(); ++i) rows.push_back({PropValue{kPropEntryId, entry_id_of(i), {}}});
  return std::make_unique<Table>(std::move(rows));
}

std::unique_ptr<Store> Session::open_store(std::span<const uint8_t> entry_id) const {
  const auto index = index_of(entry_id);
  // Checked against the names seen at logon, so stores changed later are not seen by this session.
  if (!index || *index >= names_.size()) return nullptr;
  return std::make_unique<Store>(names_[*index]);
}

std::optional<Row> Table::query_row() {
  if (next_ >= rows_.size()) return std::nullopt;
  return rows_[next_++];
}

std::optional<PropValue> Store::get_prop(uint32_t tag) const {
  if (tag != kPropDisplayName) return std::nullopt;
  return PropValue{tag, {}, name_};
}

}  // namespace mapi

std::vector<std::u16string> parse_message_store_names(std::string_view text) {
  if (text.size() > kMaxStoresFileBytes) text = text.substr(0, kMaxStoresFileBytes);
  std::vector<std::u16string> names;
  while (!text.empty() && names.size() < kMaxMessageStores) {
    const size_t end = text.find('\n');
    std::u16string name = from_utf8(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Carriage returns are control characters, so CRLF lines parse too: "SMS\r\n\nMail" gives SMS
    // and Mail, and the empty middle line counts toward no limit.
    std::erase_if(name, [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (name.size() > kMaxStoreNameLength) name.resize(kMaxStoreNameLength);
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::u16string> message_store_names() {
  Device* device = Device::current();
  if (!device) return {};
  std::ifstream in(stores_file(*device), std::ios::binary);
  // Only a missing or unreadable file gives the defaults; an empty file gives no stores.
  if (!in) return {u"ActiveSync", u"SMS"};
  std::string text(kMaxStoresFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return parse_message_store_names(text);
}

bool set_message_store_names(const std::vector<std::u16string>& names) {
  Device* device = Device::current();
  if (!device) return false;
  std::string text;
  size_t count = 0;
  // Filtered as the parser filters, so the file reads back as the same names; names empty after
  // filtering or past the limit are skipped.
  for (std::u16string name : names) {
    std::erase_if(name, [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (name.size() > kMaxStoreNameLength) name.resize(kMaxStoreNameLength);
    if (name.empty() || count == kMaxMessageStores) continue;
    text += to_utf8(name) + "\n";
    ++count;
  }
  const auto file = stores_file(*device);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  // Written whole, so a failed write leaves the old list.
  return write_host_file_whole(file, text);
}

bool reset_message_store_names() {
  Device* device = Device::current();
  if (!device) return false;
  std::error_code ec;
  std::filesystem::remove(stores_file(*device), ec);
  // A missing file leaves no error, so resetting twice succeeds.
  return !ec;
}

}  // namespace platform
