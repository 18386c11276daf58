/*
 * Implements the calendar and contact icons on top of the kind icons. The calendar icon shows
 * today's weekday name, day number and upcoming-entry count, and a tap either raises open_calendar
 * or starts the calendar program at today's date. The contact icon builds its face lazily while
 * drawing: it looks the contact up, refreshes its label and composes the photo into the skin's
 * frame, falling back to the unknown face or the bad picture. A contact_changed event for its
 * contact makes the skin picture visible again, which triggers the next rebuild.
 */
#include "home/icons/pim_icons.h"

#include <string>

#include "base/log.h"
#include "device/calendar.h"
#include "device/contacts.h"
#include "device/launch.h"
#include "gfx/pixel.h"
#include "home/icons/icon_clock.h"
#include "skin/properties.h"
#include "ui/kinds.h"
#include "ui/text_element.h"

namespace lv {
namespace {

// Left-pads with zeros and never cuts, e.g. 3 at width 2 gives "03"; width 1 leaves any value as
// it is.
std::u16string digits(int value, size_t width) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), '0');
  return {s.begin(), s.end()};
}

int upcoming_now() {
  Document* document = Document::instance();
  CalendarTable* calendar = document ? document->calendar_table() : nullptr;
  // No document or calendar table gives 0, which hides the counter badge.
  return calendar ? calendar->upcoming_count(icon_now().units()) : 0;
}

}  // namespace

// ---- the calendar -----------------------------------------------------------

CalendarIcon::CalendarIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : StateIcon(properties, item, kind),
      weekday_(&child_as<TextElement>(u"dayofweek")),
      day_(&child_as<TextElement>(u"day")) {
  // Monday first, as the weekday index counts.
  weekday_names_ = {properties.text(u"DAY_OF_WEEK_0"), properties.text(u"DAY_OF_WEEK_1"),
                    properties.text(u"DAY_OF_WEEK_2"), properties.text(u"DAY_OF_WEEK_3"),
                    properties.text(u"DAY_OF_WEEK_4"), properties.text(u"DAY_OF_WEEK_5"),
                    properties.text(u"DAY_OF_WEEK_6")};
  refresh();
}

void CalendarIcon::refresh() {
  const DateTimeParts today = icon_now().to_parts();
  // The weekday index is used directly into the seven names, so it must lie in 0..6.
  weekday_->set_text(weekday_names_[static_cast<size_t>(weekday_index(today.year, today.month, today.day))]);
  day_->set_text(digits(today.day, 1));
  set_counter(upcoming_now());
}

bool CalendarIcon::clicked() {
  // Upcoming entries take priority: the document handles open_calendar and no program is started.
  if (upcoming_now() != 0) {
    raise(DocumentEvent::open_calendar);
    return true;
  }
  const DateTimeParts today = icon_now().to_parts();
  start_program(kPocketOutlookPath,
                u"calendar -va -d" + digits(today.year, 4) + digits(today.month, 2) + digits(today.day, 2));
  return true;
}

// ---- a contact ----------------------------------------------------------------

ContactIcon::ContactIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : KindIcon(properties, item, kind), unknown_(&child_as<ImageElement>(u"unknown")) {
  // If the skin's picture is not an ImageElement, frame_ keeps its default, and with no positive
  // size no photo is ever requested.
  if (auto* picture = dynamic_cast<ImageElement*>(&image())) frame_ = picture->picture();
  // Kept so the unknown picture can be put back after a photo replaced it.
  unknown_face_ = unknown_->picture();
}

void ContactIcon::draw(RenderSurface& surface, Point origin) {
  // The skin's picture still showing: the face is (re)made before the
  // children are drawn, so this very frame shows it.
  if (image().visible()) make_face();
  KindIcon::draw(surface, origin);
}

void ContactIcon::on_icon_event(const DocumentEvent& event) {
  // Showing the skin picture again is what makes the next draw call make_face; identifier 0 never
  // matches.
  if (event.has(DocumentEvent::contact_changed) && event.id == item_.contact && item_.contact != 0) {
    image().set_visible(true);
  }
}

bool ContactIcon::clicked() {
  DocumentEvent event;
  event.set(DocumentEvent::open_contact);
  event.id = item_.contact;
  const Point c = centre();
  event.x = c.x, event.y = c.y;
  if (Document* document = Document::instance()) document->broadcast(event);
  return true;
}

// Leaves one of the three visible; any other pointer hides all three.
void ContactIcon::show_only(Element* shown) {
  image().set_visible(shown == &image());
  unknown_->set_visible(shown == unknown_);
  bad_image().set_visible(shown == &bad_image());
}

void ContactIcon::make_face() {
  log() << u"ContactIcon_paint " << static_cast<long long>(item_.contact) << u"\n";
  Document* document = Document::instance();
  ContactBook* book = document ? document->contact_book() : nullptr;
  const uint32_t oid = static_cast<uint32_t>(item_.contact);
  // Identifier 0 skips the lookup and yields an empty record, whose oid is 0.
  const ContactRecord contact = book && oid != 0 ? book->contact_by_oid(oid) : ContactRecord{};
  if (contact.oid == 0) {
    // Gone from the phone. The face goes too, or a photo would cover the
    // bad picture.
    show_only(&bad_image());
    return;
  }
  // A found contact needs book, and so document, to be non-null, so this dereference follows from
  // the check above.
  item_.contact_text = contact_text(contact, document->sort_by_last_name());
  set_label(item_.contact_text);

  // The photo is asked for at the frame's size so framed_photo's size check can pass.
  const Size size = frame_.size();
  PictureRef face;
  if (size.width > 0 && size.height > 0) {
    if (const PictureRef photo = book->contact_photo(oid, size.width, size.height, kBackground[0],
                                                     kBackground[1], kBackground[2])) {
      RenderSurface frame(size);
      if (frame.target()) {
        frame_.draw(frame, {0, 0}, size, copy_op());
        face = framed_photo(*photo, *frame.target());
      }
    }
  }
  if (face) {
    unknown_->set_picture(PictureView::of(face));
    show_only(unknown_);
    return;
  }
  log() << u"Contacticon bad 2\n";
  unknown_->set_picture(unknown_face_);
  // Without a photo, a contact with a nonzero identifier and display text still shows the unknown
  // face; otherwise the bad picture.
  if (item_.contact != 0 && !item_.contact_text.empty()) {
    show_only(unknown_);
  } else {
    show_only(&bad_image());
    log() << u"Contacticon bad 2\n";
  }
}

// Per pixel, key-coloured frame pixels stay the key colour, frame pixels with kOpaqueBit take the
// photo's pixel with that bit set, and the rest are copied from the frame. Returns null when the
// photo has no bitmap, the sizes differ or no output bitmap can be made.
PictureRef framed_photo(const Picture& photo, const Bitmap& frame) {
  const Bitmap* pixels = photo.bitmap();
  if (!pixels || pixels->size() != frame.size()) return nullptr;
  auto out = MemoryBitmap::create(frame.size());
  if (!out) return nullptr;
  for (int y = 0; y < frame.height(); ++y) {
    const Pixel* f = frame.row(y);
    const Pixel* p = pixels->row(y);
    Pixel* o = out->row(y);
    for (int x = 0; x < frame.width(); ++x) {
      if (f[x] == kKeyColor)
        o[x] = kKeyColor;
      else if (f[x] & kOpaqueBit)
        o[x] = static_cast<Pixel>(p[x] | kOpaqueBit);
      else
        o[x] = f[x];
    }
  }
  return std::make_shared<const Picture>(std::move(out), u"");
}

}  // namespace lv
