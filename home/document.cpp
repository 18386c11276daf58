/*
 * Document owns a parts object and runs its construction steps in a fixed order, letting window
 * messages run between the long ones. On destruction it writes windowed mode and the icon list
 * before release. Listeners are kept with serial numbers, and broadcast walks a copy of the list,
 * checking each serial against the current list before every call.
 */
#include "home/document.h"

#include <algorithm>

#include "device/shortcut.h"

namespace lv {

std::u16string DocumentParts::shortcut_target_of(Document&, std::u16string_view lnk) {
  return shortcut_target(lnk);
}

// A null argument gets a default DocumentParts whose steps do nothing, so parts_ is never null.
Document::Document(std::unique_ptr<DocumentParts> parts)
    : parts_(parts ? std::move(parts) : std::make_unique<DocumentParts>()) {
  parts_->fill_name_lists(*this);
  parts_->open_device_report(*this);
  parts_->let_messages_run();
  parts_->read_icon_list(*this);
  parts_->report_device_name(*this);
  parts_->let_messages_run();
  parts_->build_settings_catalogue(*this);
  parts_->load_contacts(*this);
  parts_->load_calendar(*this);
  parts_->let_messages_run();
}

Document::~Document() {
  parts_->write_windowed_mode(*this);
  parts_->write_icon_list(*this);
  parts_->release(*this);
  listeners_.clear();
}

void Document::add_listener(DocumentListener* listener) {
  // A null pointer is ignored. Every registration gets a new serial, even for an address
  // registered before.
  if (listener) listeners_.push_back({listener, next_serial_++});
}

void Document::remove_listener(DocumentListener* listener) {
  const auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [listener](const Entry& e) { return e.listener == listener; });
  if (it != listeners_.end()) listeners_.erase(it);
}

void Document::broadcast(const DocumentEvent& event) {
  // The walk goes over the list as it was; each listener is called only
  // while it is still registered, so handlers may register and unregister.
  const std::vector<Entry> walk = listeners_;
  for (const Entry& entry : walk) {
    // If listener A's handler removes B, B's serial is no longer found and B is skipped. If B is
    // re-added during the walk it gets a new serial, so it still misses this event.
    const bool registered = std::any_of(listeners_.begin(), listeners_.end(),
                                        [&entry](const Entry& e) { return e.serial == entry.serial; });
    if (registered) entry.listener->on_document_refresh(event);
  }
}

}  // namespace lv
