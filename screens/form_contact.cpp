/*
 * Shows one contact as a card: a head row with names, company and photo, then one row per kept
 * field with its value, label and buttons. open copies the contact, sorts its fields by type and
 * fills rows_ with the head marker followed by field indices, and create_item makes a
 * ContactHeadItem or ContactFieldItem for each. Field rows act through the form: send_sms opens a
 * chat, act calls, mails or opens a web page by category, and each of these that acts closes the
 * card. Left and right move a per-row choice between the action and "sms" buttons, which Enter
 * follows.
 */
#include "screens/form_contact.h"

#include <algorithm>

#include "base/log.h"
#include "device/launch.h"
#include "platform/clock.h"
#include "screens/contact_actions.h"
#include "screens/contact_face.h"
#include "screens/picker_form.h"
#include "ui/kinds.h"
#include "ui/multinode_element.h"
#include "ui/point_animation.h"
#include "ui/text_element.h"

namespace lv {

namespace {

// The head: names, company and photo.
class ContactHeadItem final : public ListItem {
 public:
  explicit ContactHeadItem(FormContact& form) : form_(form) {}

  void bind(ListElement&, bool again) override {
    if (!again && !load_from_skin(form_.properties(), u"ContactHead")) return;
    const ContactRecord& contact = form_.contact();
    Document* document = Document::instance();
    // Sorting by last name swaps which name fills the "firstname" and "lastname" slots.
    const bool last_first = document && document->sort_by_last_name();
    require_as<TextElement>(*this, u"firstname")
        .set_text(last_first ? contact.last_name : contact.first_name);
    require_as<TextElement>(*this, u"lastname").set_text(last_first ? contact.first_name : contact.last_name);
    require_as<TextElement>(*this, u"company").set_text(contact.company);
    auto& photo = require_as<ImageElement>(*this, u"photo");
    // Only on the first bind: the skin's picture in "photo" is the mask, and set_picture replaces
    // it.
    if (!again) {
      const PictureView mask = photo.picture();
      ContactBook* book = document ? document->contact_book() : nullptr;
      // Without a book or a face the skin's picture stays.
      if (const PictureRef face = book ? contact_face(*book, contact.oid, mask) : nullptr)
        photo.set_picture(PictureView::of(face));
    }
  }

 private:
  FormContact& form_;
};

// A number, address or web page with its buttons.
class ContactFieldItem final : public ListItem, public ButtonListener {
 public:
  ContactFieldItem(FormContact& form, int field) : form_(form), field_(field) {}

  void bind(ListElement&, bool again) override {
    if (!again && !load_from_skin(form_.properties(), u"ContactFieldElement")) return;
    // field_ indexes the sorted fields held in the form's copy, not the caller's record.
    const ContactField& field = form_.contact().fields[static_cast<size_t>(field_)];
    const int row_class = contact_row_class(field.type);
    for (std::u16string_view id : {u"iconsN", u"iconsP"}) {
      Element& strip = require_child(id);
      if (auto* frames = dynamic_cast<MultiNodeElement*>(&strip); frames && frames->state_count() > 0)
        frames->set_state(std::min<size_t>(static_cast<size_t>(row_class), frames->state_count() - 1), false);
      strip.set_visible(true);
    }
    require_as<TextElement>(*this, u"big").set_text(field.value);
    require_as<TextElement>(*this, u"small")
        .set_text(form_.properties().text(contact_field_name(field.type)));
    sms_ = &require_as<ButtonElement>(*this, u"sms");
    // The "sms" button shows only for category 0, the category act dials.
    sms_->set_visible(field.category == 0);
    sms_->set_listener(this);
    action_ = &require_as<ButtonElement>(*this, u"action");
    action_->set_listener(this);
    // A fresh row starts with the action button chosen.
    if (!again) choose_sms(false);
  }

  // The pad's choice in the row, shown pressed while the cursor is on it.
  void choose_sms(bool sms) {
    // The choice sticks only when the "sms" button exists and is visible, so rows of other
    // categories always keep the action.
    sms_chosen_ = sms && sms_ && sms_->visible();
    if (sms_) sms_->set_highlighted(sms_chosen_);
  }
  bool key_event(const KeyEvent& event) override {
    // Left and right are consumed here, key-ups included: right chooses "sms" and left the action.
    if (event.code != key_left && event.code != key_right) return ListItem::key_event(event);
    if (event.down) choose_sms(event.code == key_right);
    return true;
  }
  // Enter: the chosen button, as a tap on it.
  void activate() {
    // Follows the same two paths as a tap on the chosen button.
    if (sms_chosen_)
      form_.send_sms(field_);
    else
      form_.act(field_);
  }

  bool on_click(ButtonElement& button, Point) override {
    // The card closes (and may drop this row) after either.
    if (button.id() == u"sms")
      form_.send_sms(field_);
    else
      form_.act(field_);
    return true;
  }

 private:
  FormContact& form_;
  int field_;
  ButtonElement* sms_ = nullptr;
  ButtonElement* action_ = nullptr;
  bool sms_chosen_ = false;
};

}  // namespace

// Type 0 gives class 0, 1 to 8 give 1, 9 to 11 give 2, 12 gives 3, and any other type gives 7,
// which open drops.
int contact_row_class(int32_t type) {
  if (type == 0) return 0;
  if (type >= 1 && type <= 8) return 1;
  if (type >= 9 && type <= 11) return 2;
  if (type == 12) return 3;
  return 7;
}

FormContact::FormContact(Properties& properties, ElementFormStack& stack)
    : Form(properties, stack, u"FormContact") {
  const uint32_t start = platform::tick_count();
  build();
  // Logs how many ticks building the form took.
  log() << u"load FormContact " << static_cast<unsigned long long>(platform::tick_count() - start) << u"\n";
  if (Document* document = Document::instance()) document->add_listener(this);
}

FormContact::~FormContact() {
  if (Document* document = Document::instance()) document->remove_listener(this);
}

void FormContact::bind_parts() {
  auto& back = require_as<ButtonElement>(root(), u"btnBack");
  back.set_listener(this);
  root().require_child(u"photo");
  list_ = &require_as<ListElement>(root(), u"List");
  list_->set_provider(this);
  list_->reset(static_cast<int>(rows_.size()));
  set_key_buttons({nullptr, &back, &back, list_});
}

void FormContact::open(const ContactRecord& contact, Point at) {
  contact_ = contact;
  // rows_ restarts with the head row alone.
  rows_.assign(1, kHeadRow);
  auto& fields = contact_.fields;
  // The stable sort keeps same-type fields in order; row indices refer to positions after this
  // sort.
  std::stable_sort(fields.begin(), fields.end(),
                   [](const ContactField& a, const ContactField& b) { return a.type < b.type; });
  for (size_t i = 0; i < fields.size(); ++i)
    if (i == 0 || contact_row_class(fields[i].type) != 7) rows_.push_back(static_cast<int>(i));
  list_->reset(static_cast<int>(rows_.size()));
  // The card is titled with the person it shows; one without a name keeps
  // the skin's title.
  if (auto* title = root().find_child_as<TextElement>(u"title")) {
    Document* document = Document::instance();
    const std::u16string name = contact_text(contact_, document && document->sort_by_last_name());
    // A contact with no name text shows the "Contacts" text.
    title->set_text(name.empty() ? properties().text(u"Contacts") : name);
  }
  root().set_visibility_animation(make_point_animation(at));
  if (!is_open()) show(false, true);
}

std::unique_ptr<ListItem> FormContact::create_item(ListElement&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= rows_.size()) return nullptr;
  const int row = rows_[static_cast<size_t>(index)];
  if (row == kHeadRow) return std::make_unique<ContactHeadItem>(*this);
  return std::make_unique<ContactFieldItem>(*this, row);
}

void FormContact::send_sms(int field) {
  if (field < 0 || static_cast<size_t>(field) >= contact_.fields.size()) return;
  const ContactField& f = contact_.fields[static_cast<size_t>(field)];
  // Non-number fields are ignored and the card stays open.
  if (f.category != 0) return;
  open_chat(f.value);
  close(true);
}

void FormContact::act(int field) {
  if (field < 0 || static_cast<size_t>(field) >= contact_.fields.size()) return;
  const ContactField f = contact_.fields[static_cast<size_t>(field)];
  switch (f.category) {
    case 0:
      call_number(f.value);
      break;
    case 1:
      open_mail(f.value);
      break;
    case 2:
      open_web_page(f.value);
      break;
    default:
      // Unknown categories return without closing the card.
      return;
  }
  close(true);
}

void FormContact::item_activated(ListElement& list, int index) {
  // The head row is not a field row and does nothing.
  if (auto* row = dynamic_cast<ContactFieldItem*>(list.item_at_index(index))) row->activate();
}

bool FormContact::on_key(const KeyEvent& event) {
  // Up and down reset every row to the action button; returning false leaves the key to the rest
  // of the form.
  if ((event.code == key_up || event.code == key_down) && event.down && list_)
    for (int i = 0; i < list_->count(); ++i)
      if (auto* row = dynamic_cast<ContactFieldItem*>(list_->item_at_index(i))) row->choose_sms(false);
  return false;
}

bool FormContact::on_click(ButtonElement&, Point) {
  // "btnBack" is the only button that reports here.
  close(true);
  return true;
}

void FormContact::on_document_refresh(const DocumentEvent& event) {
  if (event.has(DocumentEvent::locking) && is_open()) close(true);
}

}  // namespace lv
