/*
 * Builds every secondary screen the home screen can open once, in the constructor, and routes each
 * open request to the one form that handles it. Each form gets the same Properties and
 * ElementFormStack. The guide also gets the callback run when it finishes, and the task list gets
 * its device-backed task and icon sources. Requests that need the shared Document look it up at
 * call time and fall back when it is absent. close_all dismisses every screen and makes the guide
 * leave only while it shows.
 */
#include "screens/screen_set.h"

#include "base/log.h"
#include "device/contacts.h"
#include "home/document.h"
#include "screens/device_task_source.h"
#include "screens/form_calendar.h"
#include "screens/form_contact.h"
#include "screens/form_contacts_list.h"
#include "screens/form_favorites.h"
#include "screens/form_finder.h"
#include "screens/form_first.h"
#include "screens/form_list.h"
#include "screens/form_task.h"

namespace lv {

// Member order in the header fixes construction order, so the guide is made first and destroyed
// last. The task list is handed fresh DeviceTaskSource and DeviceTaskIcons objects through
// unique_ptrs, so nothing else here holds them.
ScreenSet::ScreenSet(Properties& properties, ElementFormStack& stack, std::function<void()> guide_done)
    : guide_(std::make_unique<FormFirst>(properties, stack, std::move(guide_done))),
      contacts_list_(std::make_unique<FormContactsList>(properties, stack)),
      contact_(std::make_unique<FormContact>(properties, stack)),
      calendar_(std::make_unique<FormCalendar>(properties, stack)),
      favorites_(std::make_unique<FormFavorites>(properties, stack)),
      finder_(std::make_unique<FormFinder>(properties, stack)),
      list_(std::make_unique<FormList>(properties, stack)),
      task_list_(std::make_unique<FormTask>(properties, stack, std::make_unique<DeviceTaskSource>(),
                                            std::make_unique<DeviceTaskIcons>())) {}

// Defaulted here, where every form type is complete, so the unique_ptrs can destroy them; the
// header only forward-declares the forms.
ScreenSet::~ScreenSet() = default;

// The lambda captures nothing, so each call builds an independent ScreenSet from the arguments it
// is given.
SecondaryScreensFactory ScreenSet::factory() {
  return [](Properties& properties, ElementFormStack& stack, std::function<void()> guide_done) {
    return std::make_unique<ScreenSet>(properties, stack, std::move(guide_done));
  };
}

// A link catalogue is asked for under the kind "link" and every other mode under "setting". With
// no Document the list still opens, with a null catalogue and the kind string.
void ScreenSet::open_catalogue(CatalogueMode mode) {
  const std::u16string_view kind = mode == CatalogueMode::link ? u"link" : u"setting";
  Document* document = Document::instance();
  list_->open(document ? document->parts().catalogue(kind) : nullptr, kind);
}

void ScreenSet::open_task_list(Point at) {
  task_list_->open(at);
}
void ScreenSet::open_contacts_list() {
  contacts_list_->open();
}
// An id of 0, a missing Document or a missing contact book opens nothing. The signed id is cast to
// uint32_t for the lookup. A returned record with oid 0 counts as not found, so the contact form
// opens only for a real record.
void ScreenSet::open_contact(int32_t id, Point at) {
  Document* document = Document::instance();
  ContactBook* book = document ? document->contact_book() : nullptr;
  if (!book || id == 0) return;
  const ContactRecord contact = book->contact_by_oid(static_cast<uint32_t>(id));
  if (contact.oid != 0) contact_->open(contact, at);
}
void ScreenSet::open_calendar(Point at) {
  calendar_->open(at);
}
void ScreenSet::open_finder() {
  finder_->open();
}
void ScreenSet::open_favorites() {
  favorites_->open();
}

void ScreenSet::show_guide(bool on) {
  guide_->show_guide(on);
}
bool ScreenSet::guide_showing() const {
  return guide_->showing();
}

// Every form is dismissed unconditionally, and the contact form is closed with false. The guide is
// asked to leave only when it is showing.
void ScreenSet::close_all() {
  contact_->close(false);
  contacts_list_->dismiss();
  favorites_->dismiss();
  finder_->dismiss();
  calendar_->dismiss();
  list_->dismiss();
  task_list_->dismiss();
  if (guide_->showing()) guide_->leave();
}

}  // namespace lv
