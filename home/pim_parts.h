// The launcher document's contacts and calendar: the part of the document
// that loads the phone's contacts and appointments when the document is
// made, answers the home screen's contact icons, and follows the store's
// change notices while the program runs. A changed contact becomes a
// `contact_changed` event; the calendar icon reads the table on each tick.
#pragma once

#include <cstdint>
#include <optional>

#include "device/calendar.h"
#include "device/contacts.h"
#include "device/pim_listener.h"
#include "home/document.h"
#include "platform/window/window.h"

namespace lv {

class PimDocumentParts : public DocumentParts, private PimListener {
 public:
  // `window` receives the store's notices (the main window); 0: the tables
  // are loaded once and not followed.
  explicit PimDocumentParts(platform::WindowHandle window);

  void load_contacts(Document& document) override;
  void load_calendar(Document& document) override;
  void reload_contacts(Document& document) override;
  // The contact's record with its display text; nullopt when the phone has
  // no such contact.
  std::optional<ItemRecord> contact_item(Document& document, int32_t id) override;

  ContactBook* contact_book() override { return &contacts_; }
  CalendarTable* calendar_table() override { return &calendar_; }
  bool on_window_message(uint32_t message, uint64_t wparam, int64_t lparam) override;

 private:
  void on_contact_changed(uint32_t oid) override;

  platform::WindowHandle window_;
  Document* document_ = nullptr;  // set when the contacts are loaded
  ContactBook contacts_;
  CalendarTable calendar_;
};

}  // namespace lv
