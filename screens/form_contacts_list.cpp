/*
 * Builds the checkable list of the phone's contacts from the document's contact book. refresh
 * clears the check marks and the photo cache, sorts the entries by lower-cased text and makes the
 * ruler letters from their upper-case initials. Each row is a ContactEntryItem, which reads its
 * entry, its check state and a cached photo back from the form. Enter toggles a row's check mark.
 * on_back broadcasts the checked contacts in one event and hides the form, and a refresh_contacts
 * event while showing reloads the contacts and rebuilds the list.
 */
#include "screens/form_contacts_list.h"

#include <algorithm>

#include "base/log.h"
#include "device/contacts.h"
#include "platform/clock.h"
#include "platform/unicode.h"
#include "screens/contact_face.h"
#include "ui/kinds.h"
#include "ui/text_element.h"

namespace lv {

namespace {

// Ticks passed since start, used only for the timing lines in the log.
unsigned long long since(uint32_t start) {
  return platform::tick_count() - start;
}

// One contact: its photo (or the skin's picture), its check mark and text.
class ContactEntryItem final : public ListItem {
 public:
  explicit ContactEntryItem(FormContactsList& form) : form_(form) {}

  // The skin node is loaded only on the first bind. If it is missing, the row stays empty and no
  // further step runs.
  void bind(ListElement&, bool again) override {
    if (!again && !load_from_skin(form_.properties(), u"ContactItem")) return;
    const int i = index();
    const auto& entries = form_.entries();
    if (i < 0 || static_cast<size_t>(i) >= entries.size()) return;
    const auto& entry = entries[static_cast<size_t>(i)];
    auto& image = require_as<ImageElement>(*this, u"image");
    // The skin's own picture is kept before it is replaced by a face, so later rebinds still have
    // it as the mask and as the fallback picture.
    if (!again) mask_ = image.picture();
    const PictureRef face = form_.photo_for(entry.oid, mask_);
    image.set_picture(face ? PictureView::of(face) : mask_);
    require_child(u"checked").set_visible(form_.checked(i));
    // The stored text is the fallback. When the book still holds a record for the oid, the text is
    // rebuilt to follow the current last-name ordering setting.
    std::u16string text = entry.text;
    Document* document = Document::instance();
    if (ContactBook* book = document ? document->contact_book() : nullptr) {
      const auto found = book->contacts().find(entry.oid);
      if (found != book->contacts().end() && found->second.contact)
        text = contact_text(*found->second.contact, document->sort_by_last_name());
    }
    require_as<TextElement>(*this, u"name").set_text(text);
  }

 private:
  FormContactsList& form_;
  PictureView mask_;
};

}  // namespace

FormContactsList::FormContactsList(Properties& properties, ElementFormStack& stack)
    : PickerForm(properties, stack, u"FormContactsList", u"list") {
  const uint32_t start = platform::tick_count();
  build();
  log() << u"load FormContactsList " << since(start) << u"\n";
}

void FormContactsList::open() {
  show_form();
  refresh();
}

void FormContactsList::refresh() {
  const uint32_t start = platform::tick_count();
  Document* document = Document::instance();
  ContactBook* book = document ? document->contact_book() : nullptr;
  const size_t count = book ? book->contacts().size() : 0;
  // Every check mark starts cleared. The photos are dropped so faces are read again for the new
  // contacts.
  checked_.assign(count, 0);
  photos_.clear();
  reset_list(static_cast<int>(count));
  hide_hint();
  log() << u"reset_all_elements " << since(start) << u"\n";

  // Each text is lowered once, not once per comparison: thousands of
  // contacts sort in a few milliseconds.
  std::vector<std::pair<std::u16string, Entry>> keyed;
  if (book) {
    keyed.reserve(count);
    for (const auto& [oid, item] : book->contacts())
      keyed.push_back({platform::to_lower(item.text), Entry{oid, item.text}});
  }
  // A stable sort keeps the book's own order among texts that are equal once lowered.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  entries_.clear();
  entries_.reserve(keyed.size());
  // Only the entries survive, and the lowered keys are thrown away.
  for (auto& [key, entry] : keyed) entries_.push_back(std::move(entry));
  log() << u"push_and_sort " << since(start) << u"\n";

  std::vector<std::u16string> letters;
  for (const auto& entry : entries_) add_letter(letters, upper_initial(entry.text));
  set_letters(std::move(letters));
  log() << u"refresh_list_time " << since(start) << u"\n";
}

bool FormContactsList::checked(int index) const {
  return index >= 0 && static_cast<size_t>(index) < checked_.size() && checked_[static_cast<size_t>(index)];
}

void FormContactsList::item_activated(ListElement& list, int index) {
  if (index < 0 || static_cast<size_t>(index) >= checked_.size()) return;
  // XOR flips the 0/1 flag. refresh(index) then rebinds that row so its "checked" part shows the
  // new state.
  checked_[static_cast<size_t>(index)] ^= 1;
  list.refresh(index);
}

std::unique_ptr<ListItem> FormContactsList::create_item(ListElement&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return nullptr;
  return std::make_unique<ContactEntryItem>(*this);
}

// Null results are cached too, so a contact without a photo is not looked up again until the next
// refresh. The mask of the first call for an oid decides the cached face.
PictureRef FormContactsList::photo_for(uint32_t oid, const PictureView& mask) {
  const auto found = photos_.find(oid);
  if (found != photos_.end()) return found->second;
  Document* document = Document::instance();
  ContactBook* book = document ? document->contact_book() : nullptr;
  PictureRef face = book ? contact_face(*book, oid, mask) : nullptr;
  photos_.emplace(oid, face);
  return face;
}

// A linear scan that returns the first entry with that initial, or -1 when none has it.
int FormContactsList::row_of_letter(std::u16string_view letter) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (upper_initial(entries_[i].text) == letter) return static_cast<int>(i);
  return -1;
}

void FormContactsList::on_back() {
  DocumentEvent event;
  event.set(DocumentEvent::add_contact_icons);
  event.kind = u"contact";
  // Checked rows are matched to entries by index, and both sizes bound the loop. The oids travel
  // as int32_t identifiers.
  for (size_t i = 0; i < entries_.size() && i < checked_.size(); ++i)
    if (checked_[i]) event.identifiers.push_back(static_cast<int32_t>(entries_[i].oid));
  broadcast(event);
  hide_form();
}

void FormContactsList::on_event(const DocumentEvent& event) {
  // Ignored unless contacts changed and the form is on screen. Contacts are reloaded into the
  // document before the list is rebuilt from them.
  if (!event.has(DocumentEvent::refresh_contacts) || !showing()) return;
  log() << u"update contacts\n";
  if (Document* document = Document::instance()) document->parts().reload_contacts(*document);
  refresh();
}

}  // namespace lv
