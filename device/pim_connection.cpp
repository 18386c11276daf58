/*
 * Wraps a PIM store opened for the current device and limits it to one folder. Reads by oid first
 * check that the item lies in that folder, and change notices are filtered by the folder carried
 * in lparam. The subscribed window is remembered, so that subscribing a different window, or
 * destroying the connection, re-subscribes the old window with a mask of 0.
 */
#include "device/pim_connection.h"

#include "platform/device.h"
#include "platform/pim/pim_store.h"

namespace lv {

namespace pim = platform::pim;

PimConnection::PimConnection(uint32_t folder) : folder_(folder) {
  if (platform::Device* device = platform::Device::current()) store_ = pim::Store::open(*device);
}

PimConnection::~PimConnection() {
  if (store_ && window_) store_->subscribe(window_, folder_, 0);
}

bool PimConnection::subscribe(platform::WindowHandle window) {
  if (!store_ || !window) return false;
  // Subscribing the same window again keeps it and only renews its mask.
  if (window_ && window_ != window) store_->subscribe(window_, folder_, 0);
  window_ = window;
  return store_->subscribe(window, folder_, pim::kNotifyLocal | pim::kNotifyRemote);
}

std::vector<pim::Store::FolderItem> PimConnection::read_items() {
  if (!store_) return {};
  return store_->read_folder(folder_).value_or(std::vector<pim::Store::FolderItem>{});
}

std::vector<PropList> PimConnection::read_items(std::span<const uint32_t> ids) {
  if (!store_) return {};
  return store_->read_folder(folder_, ids).value_or(std::vector<PropList>{});
}

std::optional<PropList> PimConnection::read(uint32_t oid, std::span<const uint32_t> ids) {
  if (!store_ || store_->folder_of(oid) != folder_) return std::nullopt;
  return store_->read(oid, ids);
}

std::unique_ptr<pim::ByteStream> PimConnection::open_stream(uint32_t oid, uint32_t id) {
  if (!store_ || store_->folder_of(oid) != folder_) return nullptr;
  return store_->open_stream(oid, id);
}

bool PimConnection::is_notice(uint32_t message, platform::WParam wparam, platform::LParam lparam,
                              uint32_t& oid, int& kind) const {
  // Notices span created_local through changed_remote. The kind is the offset from created_remote
  // when the message is at or above it, else from created_local, and an offset above 2 is
  // rejected.
  if (message < pim::notice::created_local || message > pim::notice::changed_remote) return false;
  const uint32_t base =
      message >= pim::notice::created_remote ? pim::notice::created_remote : pim::notice::created_local;
  kind = static_cast<int>(message - base);
  if (kind > 2) return false;
  // Both connections hear every notice of the window; the folder tells whose it is.
  if (static_cast<uint32_t>(lparam) != folder_) return false;
  oid = static_cast<uint32_t>(wparam);
  return true;
}

}  // namespace lv
