/*
 * Inserts and removes the storage card by renaming one folder between the device's file-system
 * root and its system folder; whether the card is in is judged only by the in-device folder being
 * a directory.
 */
#include "platform/storage_card.h"

#include <filesystem>
#include <system_error>

#include "platform/device.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

fs::path in_device(const Device& device) {
  return device.fs_root() / "Storage Card";
}
fs::path outside(const Device& device) {
  return device.system_dir() / "storage_card";
}

CardChange move(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  // rename() would replace an empty folder at the target; a card must never
  // land on top of another one.
  if (fs::exists(to, ec)) {
    if (error) *error = "both " + from.string() + " and " + to.string() + " exist";
    return CardChange::failed;
  }
  fs::rename(from, to, ec);
  if (ec) {
    if (error) *error = ec.message();
    return CardChange::failed;
  }
  return CardChange::done;
}

}  // namespace

bool card_inserted(const Device& device) {
  std::error_code ec;
  return fs::is_directory(in_device(device), ec);
}

CardChange insert_card(Device& device, std::string* error) {
  if (card_inserted(device)) return CardChange::already;
  std::error_code ec;
  // With no folder outside, no card has been stored there, so an empty folder is made in the
  // device instead.
  if (!fs::exists(outside(device), ec)) {
    fs::create_directory(in_device(device), ec);
    if (ec && error) *error = ec.message();
    return ec ? CardChange::failed : CardChange::done;
  }
  return move(outside(device), in_device(device), error);
}

CardChange remove_card(Device& device, std::string* error) {
  // Removing when no folder is in the device reports already, even if nothing is outside either.
  if (!card_inserted(device)) return CardChange::already;
  return move(in_device(device), outside(device), error);
}

}  // namespace platform
