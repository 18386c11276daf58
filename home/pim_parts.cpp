#include "home/pim_parts.h"

#include "home/icons/icon_clock.h"

namespace lv {

PimDocumentParts::PimDocumentParts(platform::WindowHandle window) : window_(window) {
  contacts_.set_listener(this);
  contacts_.set_window(window_);
}

void PimDocumentParts::load_contacts(Document& document) {
  document_ = &document;
  contacts_.set_sort_by_last_name(document.sort_by_last_name());
  contacts_.fill_contacts();
}

void PimDocumentParts::load_calendar(Document& document) {
  document_ = &document;
  // Occurrences are reckoned by the clock the icons count by.
  calendar_.load(window_, icon_now().units());
}

void PimDocumentParts::reload_contacts(Document& document) {
  // The language may have changed the name order since the last fill.
  contacts_.set_sort_by_last_name(document.sort_by_last_name());
  contacts_.fill_contacts();
}

std::optional<ItemRecord> PimDocumentParts::contact_item(Document& document, int32_t id) {
  if (id == 0) return std::nullopt;
  const ContactRecord contact = contacts_.contact_by_oid(static_cast<uint32_t>(id));
  if (contact.oid == 0) return std::nullopt;
  ItemRecord item = item_of_kind(u"contact");
  item.contact = id;
  item.contact_text = contact_text(contact, document.sort_by_last_name());
  return item;
}

bool PimDocumentParts::on_window_message(uint32_t message, uint64_t wparam, int64_t lparam) {
  // Each table takes only the notices of its own folder.
  return contacts_.on_window_message(message, wparam, lparam) ||
         calendar_.on_window_message(message, wparam, lparam, icon_now().units());
}

void PimDocumentParts::on_contact_changed(uint32_t oid) {
  if (!document_) return;
  DocumentEvent event;
  event.set(DocumentEvent::contact_changed);
  event.id = static_cast<int32_t>(oid);
  document_->broadcast(event);
}

}  // namespace lv
