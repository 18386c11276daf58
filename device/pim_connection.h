// The launcher's connection to the phone's contacts and calendar store: one
// for contacts, one for the calendar. It reads the default folder's items,
// reads one item by oid, and subscribes a window to the folder's change
// notices (local and remote).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/pim/pim_props.h"
#include "platform/pim/pim_store.h"
#include "platform/window/window.h"

namespace lv {

using platform::pim::PropList;

class PimConnection {
 public:
  // Opens the store of the current device for `folder` (10 contacts,
  // 9 calendar). A connection without a store answers nothing.
  explicit PimConnection(uint32_t folder);
  ~PimConnection();
  PimConnection(const PimConnection&) = delete;
  PimConnection& operator=(const PimConnection&) = delete;

  bool usable() const { return store_ != nullptr; }
  uint32_t folder() const { return folder_; }

  // Subscribes `window` to local and remote changes of the folder.
  bool subscribe(platform::WindowHandle window);

  // Every item of the folder in item order with every property it has
  // (streams named, not read), in one query; empty when the store cannot be read.
  std::vector<platform::pim::Store::FolderItem> read_items();
  // Every item of the folder in item order, only the properties `ids` (as
  // read picks them), in one query.
  std::vector<PropList> read_items(std::span<const uint32_t> ids);
  // One item by oid; nullopt when it cannot be read (gone, or in another folder).
  std::optional<PropList> read(uint32_t oid, std::span<const uint32_t> ids);
  // A stream property of an item (the contact picture); null when missing.
  std::unique_ptr<platform::pim::ByteStream> open_stream(uint32_t oid, uint32_t id);

  // Whether a window message is a change notice for this folder; `oid` gets
  // its item and `kind` 0 created, 1 deleted, 2 changed.
  bool is_notice(uint32_t message, platform::WParam wparam, platform::LParam lparam, uint32_t& oid,
                 int& kind) const;

 private:
  uint32_t folder_;
  std::unique_ptr<platform::pim::Store> store_;
  platform::WindowHandle window_ = 0;
};

}  // namespace lv
