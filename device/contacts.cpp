/*
 * Turns store properties into contact records and keeps ContactBook's oid-keyed map of display
 * items. contact_property_ids fixes the read order, and contact_from_props relies on it.
 * fill_contacts only marks a fill pending and subscribes the window, so the first contacts() call
 * reads every contact's names and later calls do not. contact_by_oid reads a whole record on
 * demand. Change notices add, reload or erase single entries.
 */
#include "device/contacts.h"

#include "base/log.h"
#include "device/contact_photo.h"
#include "platform/clock.h"
#include "platform/pim/pim_store.h"

namespace lv {

namespace pim = platform::pim;

// Negative types also fall to category 4, and category 3 is never returned.
int32_t contact_category(int32_t type) {
  if (type >= 0 && type <= 8) return 0;
  if (type >= 9 && type <= 11) return 1;
  if (type == 12) return 2;
  return 4;
}

ContactField ContactField::of_type(int32_t type, std::u16string value) {
  return {contact_category(type), type, std::move(value)};
}

// Names 0 to 18 line up with contact_property_ids from index 4 on. BusinessFax through FileAs have
// no property read for them here.
const std::vector<std::u16string_view>& contact_field_names() {
  static const std::vector<std::u16string_view> names = {
      u"Mobile",        u"BusinessTel",    u"Business2Tel", u"HomeTel",     u"Home2Tel",   u"CarTel",
      u"RadioTel",      u"CompanyMainTel", u"AssistantTel", u"Email1",      u"Email2",     u"Email3",
      u"WebPage",       u"MiddleName",     u"Suffix",       u"NickName",    u"Department", u"JobTitle",
      u"AssistantName", u"BusinessFax",    u"HomeFax",      u"PagerNumber", u"FileAs",     u"Unknown"};
  return names;
}

std::u16string_view contact_field_name(int32_t type) {
  const auto& names = contact_field_names();
  if (type < 0 || static_cast<size_t>(type) >= names.size()) return names.back();
  return names[static_cast<size_t>(type)];
}

const std::vector<uint32_t>& contact_property_ids() {
  // Reordering or inserting ids shifts the field types contact_from_props assigns and the four ids
  // contact_name_ids takes.
  static const std::vector<uint32_t> ids = {
      pim::prop::oid,           pim::prop::first_name,    pim::prop::last_name,
      pim::prop::company,       pim::prop::mobile_tel,    pim::prop::business_tel,
      pim::prop::business2_tel, pim::prop::home_tel,      pim::prop::home2_tel,
      pim::prop::car_tel,       pim::prop::radio_tel,     pim::prop::company_main_tel,
      pim::prop::assistant_tel, pim::prop::email1,        pim::prop::email2,
      pim::prop::email3,        pim::prop::web_page,      pim::prop::middle_name,
      pim::prop::suffix,        pim::prop::nickname,      pim::prop::department,
      pim::prop::job_title,     pim::prop::assistant_name};
  return ids;
}

std::span<const uint32_t> contact_name_ids() {
  return std::span<const uint32_t>(contact_property_ids()).first(4);
}

ContactRecord contact_from_props(const PropList& values) {
  ContactRecord c;
  const auto& ids = contact_property_ids();
  // The loop runs over the expected ids, not over the values, so the index gives each value its
  // meaning and unexpected ids are ignored. Example: index 13 (email1) becomes type 9, category 1.
  for (size_t i = 0; i < ids.size(); ++i) {
    const pim::PropValue* v = pim::find_prop(values, ids[i]);
    if (!v || !v->found) continue;
    switch (i) {
      case 0:
        c.oid = static_cast<uint32_t>(v->number);
        break;
      case 1:
        c.first_name = v->text;
        break;
      case 2:
        c.last_name = v->text;
        break;
      case 3:
        c.company = v->text;
        break;
      default:
        // A partial read, such as the names-only fill, makes no fields at all.
        c.fields.push_back(ContactField::of_type(static_cast<int32_t>(i - 4), v->text));
        break;
    }
  }
  return c;
}

std::u16string contact_text(const ContactRecord& contact, bool sort_by_last_name) {
  const std::u16string& a = sort_by_last_name ? contact.last_name : contact.first_name;
  const std::u16string& b = sort_by_last_name ? contact.first_name : contact.last_name;
  std::u16string text = a;
  // The space goes in only between two non-empty names: "Ann" with an empty last name gives "Ann".
  if (!a.empty() && !b.empty()) text += u' ';
  text += b;
  return text.empty() ? contact.company : text;
}

ContactBook::ContactBook() : connection_(pim::kFolderContacts) {}

ContactItem ContactBook::make_item(ContactRecord contact) const {
  ContactItem item;
  // The text follows the sort setting at the time the item is made, so changing the setting does
  // not redo existing items.
  item.text = contact_text(contact);
  item.contact = std::make_shared<const ContactRecord>(std::move(contact));
  return item;
}

ContactRecord ContactBook::load(uint32_t oid) {
  const auto values = connection_.read(oid, contact_property_ids());
  if (!values) return {};
  return contact_from_props(*values);
}

void ContactBook::fill_contacts() {
  fill_pending_ = true;
  connection_.subscribe(window_);
}

const std::map<uint32_t, ContactItem>& ContactBook::contacts() {
  if (fill_pending_) read_all_contacts();
  return contacts_;
}

void ContactBook::read_all_contacts() {
  // The flag is cleared before reading, so an empty or failed read is not retried on every
  // contacts() call. From here on, notices update the map directly.
  fill_pending_ = false;
  const uint32_t started = platform::tick_count();
  // Only the names: the numbers and addresses of thousands of contacts
  // would cost more than the list that shows none of them.
  const auto all = connection_.read_items(contact_name_ids());
  // The log is asked once for the whole fill, not once a contact.
  LogSink& out = log();
  out << u"fill_contacts load_contacts " << (platform::tick_count() - started) << u"\n";
  auto hint = contacts_.begin();
  for (const auto& values : all) {
    ContactItem item = make_item(contact_from_props(values));
    // Only the name ids were read, so contact_by_oid must read this contact again for its fields.
    item.complete = false;
    const uint32_t oid = item.contact->oid;
    out << u"fill_contacts id" << oid << u" " << item.contact->first_name << u"\n";
    // The read comes in oid order: each entry goes in after the one before.
    hint = contacts_.insert_or_assign(hint, oid, std::move(item));
  }
  out << u"fill_contacts list " << (platform::tick_count() - started) << u"\n";
}

ContactRecord ContactBook::contact_by_oid(uint32_t oid) {
  // Only a complete entry is trusted. A names-only or missing one is read whole and stored as
  // complete, since make_item leaves complete at true.
  if (const auto it = contacts_.find(oid); it != contacts_.end() && it->second.complete)
    return *it->second.contact;
  const auto values = connection_.read(oid, contact_property_ids());
  // A failed read returns an empty record and leaves the map as it was.
  if (!values) return {};
  ContactRecord contact = contact_from_props(*values);
  contacts_[oid] = make_item(contact);
  return contact;
}

PictureRef ContactBook::contact_photo(uint32_t oid, int width, int height, uint8_t red, uint8_t green,
                                      uint8_t blue) {
  // The photo is read from the store on every call and is neither cached in the map nor stored in
  // the record.
  const auto stream = connection_.open_stream(oid, pim::prop::picture);
  if (!stream) return nullptr;
  return fit_photo(stream->bytes(), width, height, red, green, blue);
}

bool ContactBook::on_window_message(uint32_t message, platform::WParam wparam, platform::LParam lparam) {
  uint32_t oid = 0;
  int kind = 0;
  // is_notice supplies the oid and the kind: 0 created, 1 deleted, and any other kind is handled
  // as a change. Each case logs its duration in ticks.
  if (!connection_.is_notice(message, wparam, lparam, oid, kind)) return false;
  const uint32_t started = platform::tick_count();
  switch (kind) {
    case 0:
      on_contact_added(oid);
      log() << u"PIM_ITEM_CREATED_LOCAL = " << (platform::tick_count() - started) << u"\n";
      break;
    case 1:
      on_contact_removed(oid);
      log() << u"PIM_ITEM_DELETED_LOCAL = " << (platform::tick_count() - started) << u"\n";
      break;
    default:
      on_contact_changed(oid);
      log() << u"PIM_ITEM_CHANGED_LOCAL = " << (platform::tick_count() - started) << u"\n";
      break;
  }
  return true;
}

// Before a pending fill the map is left alone: the fill reads the store as it is then.
void ContactBook::on_contact_added(uint32_t oid) {
  log() << u"on_contact_added for id:" << oid << u"\n";
  if (!fill_pending_) contacts_[oid] = make_item(load(oid));
}

void ContactBook::on_contact_changed(uint32_t oid) {
  // While a fill is pending, only an entry already mapped is reloaded. The listener is told in
  // every case, even when the map does not hold the contact.
  if (!fill_pending_ || contacts_.count(oid)) contacts_[oid] = make_item(load(oid));
  if (listener_) listener_->on_contact_changed(oid);
  log() << u"on_contact_changed for id:" << oid << u"\n";
}

void ContactBook::on_contact_removed(uint32_t oid) {
  log() << u"on_contact_removed for id:" << oid << u"\n";
  // Erasing works even with a fill pending, and an oid not in the map is a no-op.
  contacts_.erase(oid);
}

}  // namespace lv
