// The phone's contacts as the launcher keeps them: every contact's names
// loaded into a map by oid when the map is first asked for (a start with
// thousands of contacts does not wait for them), kept up to date through the
// store's change notices, with the display text of each, and the whole
// record and the photo on demand.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device/pim_connection.h"
#include "device/pim_listener.h"
#include "gfx/picture.h"

namespace lv {

// A number, address or other text of a contact. `type` indexes the field
// name table; the category follows from it.
struct ContactField {
  int32_t category = 4;
  int32_t type = 23;
  std::u16string value;

  static ContactField of_type(int32_t type, std::u16string value);
  friend bool operator==(const ContactField&, const ContactField&) = default;
};

// 0 telephone (types 0-8), 1 e-mail (9-11), 2 web page (12), 4 other.
int32_t contact_category(int32_t type);
// The field name table: "Mobile", "BusinessTel", ... "Unknown" (24 names).
const std::vector<std::u16string_view>& contact_field_names();
// The name of a type; "Unknown" outside the table.
std::u16string_view contact_field_name(int32_t type);

struct ContactRecord {
  uint32_t oid = 0;
  std::u16string first_name;
  std::u16string last_name;
  std::u16string company;
  PictureRef photo = Picture::empty();  // filled by contact_photo, not by loading
  std::vector<ContactField> fields;     // in property order, only those present
};

// The contact property ids read, in order: oid, first, last, company, then
// the fields of types 0 to 18.
const std::vector<uint32_t>& contact_property_ids();
// The first four of them: what the contacts list shows.
std::span<const uint32_t> contact_name_ids();
// A contact from the values of contact_property_ids (not-found values leave
// texts empty and make no field).
ContactRecord contact_from_props(const PropList& values);

// First and last name joined by a space (last name first when sorting by
// last name); the company when both are empty.
std::u16string contact_text(const ContactRecord& contact, bool sort_by_last_name);

// The contacts map's entry for one contact (an item of kind "contact").
// The fill reads only what the list shows (names and company): `complete`
// says whether the numbers and addresses were read too.
struct ContactItem {
  std::shared_ptr<const ContactRecord> contact;
  std::u16string text;
  bool complete = true;
};

class ContactBook {
 public:
  ContactBook();
  ContactBook(const ContactBook&) = delete;
  ContactBook& operator=(const ContactBook&) = delete;

  // Where contact changes are reported (the document); may be null.
  void set_listener(PimListener* listener) { listener_ = listener; }
  // From the language text "SORTING_NAME" ("LAST").
  void set_sort_by_last_name(bool on) { sort_by_last_name_ = on; }
  bool sort_by_last_name() const { return sort_by_last_name_; }
  // The window that receives the change notices (the main window).
  void set_window(platform::WindowHandle window) { window_ = window; }

  // Subscribes the window to the notices and has every contact read into
  // the map (existing entries replaced, entries of vanished contacts kept)
  // when the map is next asked for.
  void fill_contacts();
  // A copy of the mapped contact when it was read whole, else the contact
  // loaded whole (and mapped); an empty record when it cannot be loaded.
  ContactRecord contact_by_oid(uint32_t oid);
  std::u16string contact_text(const ContactRecord& contact) const {
    return lv::contact_text(contact, sort_by_last_name_);
  }
  // The contact's photo fitted to width x height over the background colour,
  // or null.
  PictureRef contact_photo(uint32_t oid, int width, int height, uint8_t red, uint8_t green, uint8_t blue);

  // Handles a change notice for contacts; false for other messages.
  bool on_window_message(uint32_t message, platform::WParam wparam, platform::LParam lparam);

  // Every contact, read first when a fill is pending (the entries of that
  // read hold names and company only; contact_by_oid gives the rest).
  const std::map<uint32_t, ContactItem>& contacts();
  PimConnection& connection() { return connection_; }

 private:
  ContactItem make_item(ContactRecord contact) const;
  void on_contact_added(uint32_t oid);
  void on_contact_changed(uint32_t oid);
  void on_contact_removed(uint32_t oid);
  ContactRecord load(uint32_t oid);
  void read_all_contacts();

  PimConnection connection_;
  std::map<uint32_t, ContactItem> contacts_;
  PimListener* listener_ = nullptr;
  platform::WindowHandle window_ = 0;
  bool sort_by_last_name_ = false;
  bool fill_pending_ = false;
};

}  // namespace lv
