/*
 * Implements the tile base: the skin node is loaded and its common children bound once, clicks on
 * the own button go to the kind's clicked, and document events are filtered by visibility before
 * on_icon_event sees them. Ticks that reach an icon out of view are remembered and replayed as a
 * single tick when it comes back into view. Saving writes the page, type and parameter through the
 * writer.
 */
#include "home/icons/page_icon.h"

#include <algorithm>
#include <string>

#include "home/icons/icon_record_writer.h"
#include "skin/node_errors.h"
#include "skin/properties.h"
#include "ui/text_element.h"

namespace lv {
namespace {

std::u16string decimal(int value) {
  const std::string s = std::to_string(value);
  return {s.begin(), s.end()};
}

// Throws NodeNotFound naming the parent and the element's id when the element is not a T, so a
// wrongly typed child counts as missing.
template <class T>
T& typed(Element& element, std::u16string_view parent) {
  auto* t = dynamic_cast<T*>(&element);
  if (!t) throw quarde::NodeNotFound(std::u16string(parent), element.id());
  return *t;
}

}  // namespace

PageIcon::PageIcon(std::u16string type, std::u16string param, bool listens)
    : type_(std::move(type)), param_(std::move(param)), listens_(listens) {
  // Registers only if the kind listens and a document exists at construction; the destructor
  // checks the same pair.
  if (listens_)
    if (Document* document = Document::instance()) document->add_listener(this);
}

PageIcon::~PageIcon() {
  // Before the element parts go, so that no event reaches a half-gone icon.
  if (listens_)
    if (Document* document = Document::instance()) document->remove_listener(this);
}

void PageIcon::on_document_refresh(const DocumentEvent& event) {
  // E.g. out of view, an event carrying tick and contact_changed sets missed_tick_ and passes on
  // contact_changed alone; a lone tick passes nothing.
  if (in_view_ || !event.has(DocumentEvent::tick)) return on_icon_event(event);
  missed_tick_ = true;
  DocumentEvent rest = event;
  rest.set(DocumentEvent::tick, false);
  if (std::any_of(rest.flags.begin(), rest.flags.end(), [](uint8_t flag) { return flag != 0; }))
    on_icon_event(rest);
}

void PageIcon::set_in_view(bool on) {
  if (in_view_ == on) return;
  in_view_ = on;
  // However many ticks were missed, one tick is replayed.
  if (!on || !missed_tick_) return;
  missed_tick_ = false;
  DocumentEvent tick;
  tick.set(DocumentEvent::tick);
  on_icon_event(tick);
}

void PageIcon::build(Properties& properties, std::u16string_view node) {
  if (!load_from_skin(properties, node)) throw quarde::NodeNotFoundInSkin(std::u16string(node));
  // button_ must be bound before any part() call, since part looks children up inside it.
  button_ = &typed<ButtonElement>(require_child(u"btnIcon"), node);
  button_->set_listener(this);
  label_ = &part_as<TextElement>(u"text");
  image_ = &part(u"image");
  bad_image_ = &part(u"bad_image");
  delete_badge_ = &part(u"delete");
  indicator_ = &part(u"indicator");
  // The counter text is a child of "indicator", not of "btnIcon".
  indicator_text_ = &typed<TextElement>(indicator_->require_child(u"text"), u"indicator");
  bottom_node_ = &part(u"bottom_node");
  delete_badge_->set_visible(false);
  bad_image_->set_visible(false);
  indicator_->set_visible(false);
}

Element& PageIcon::part(std::u16string_view id) const {
  return button_->require_child(id);
}

template <class T>
T& PageIcon::part_as(std::u16string_view id) const {
  return typed<T>(part(id), u"btnIcon");
}
// Explicit instantiation lets other translation units use part_as with TextElement.
template TextElement& PageIcon::part_as<TextElement>(std::u16string_view) const;

bool PageIcon::save(IconRecordWriter& writer, int32_t page) const {
  // Short-circuits, so after a failed write the later fields are not written.
  return writer.write_int32(page) && writer.write_string(type_) && writer.write_string(param_);
}

void PageIcon::show_delete_badge(bool on) {
  // A non-deletable icon never shows the badge.
  delete_badge_->set_visible(on && deletable_);
}

void PageIcon::show_bottom_node(bool on) {
  bottom_node_->set_visible(on);
}

bool PageIcon::hit_delete_badge(Point p) const {
  return delete_badge_->on_screen() && delete_badge_->hit_test(p);
}

bool PageIcon::on_click(ButtonElement& button, Point) {
  if (&button != button_) return false;
  return clicked();
}

void PageIcon::set_counter(int count) {
  // The text is updated even while hidden; any nonzero count, negative too, shows the badge.
  indicator_->set_visible(count != 0);
  indicator_text_->set_text(decimal(count));
}

void PageIcon::set_label(std::u16string_view text) {
  label_->set_text(text);
}

void PageIcon::show_bad_image() {
  image_->set_visible(false);
  bad_image_->set_visible(true);
}

void PageIcon::raise(DocumentEvent::Flag flag) {
  DocumentEvent event;
  event.set(flag);
  const Point c = centre();
  event.x = c.x;
  event.y = c.y;
  if (Document* document = Document::instance()) document->broadcast(event);
}

}  // namespace lv
