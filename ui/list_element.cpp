/*
 * Keeps a scrolling list of items in which only those in or next to the window are alive in live_.
 * Items are made by a ListProvider as the offset scroll_ brings their indexes into view and are
 * dropped once they leave it; before_ and next_ are the indexes just above and below the window,
 * and content_ is the summed extents of the live items. Pointer input is fed to tracker_ and
 * KineticScroll: the content follows the finger, flies on after a fling and is slowed by friction
 * and springs. A press goes to the item under the finger and, on release, activates it through the
 * provider. Each tick animates item heights, moves by the velocity, refills the window, settles
 * the ends and glides the keyboard cursor, a fractional index cursor_ placed between the items
 * marked as cursor stops.
 */
#include "ui/list_element.h"

#include <algorithm>
#include <cmath>

#include "base/keys.h"
#include "skin/properties.h"

namespace lv {
namespace {

// Moves `value` towards `target` by at most `step`; returns the change.
double approach(double& value, double target, double step) {
  // Returns the signed change: value 10, target 0, step 3 leaves value 7 and returns -3, so
  // callers negate it to get how much was shrunk.
  const double before = value;
  if (value < target)
    value = std::min(target, value + step);
  else if (value > target)
    value = std::max(target, value - step);
  return value - before;
}

}  // namespace

// Items fill themselves from their index by overriding this; `again` is true when an item already
// shown is bound anew by refresh.
void ListItem::bind(ListElement&, bool) {}

ListElement::ListElement() = default;
ListElement::~ListElement() {
  // No cancel for a pressed item: its listeners may be gone already.
  pressed_ = nullptr;
  // The items are destroyed only after pressed_ stops pointing at one of them.
  live_.clear();
}

// ---- loading, provider, resets -------------------------------------------------

void ListElement::load(Properties& properties, NodeRecord record) {
  Element::load(properties, record);
  // Only the y of each scroll border is used: border_top_ is where the first item's top rests, and
  // border_bottom_ is the space kept below the last item.
  border_top_ = properties.get_point(record, u"scroll_border_min", {0, 0}).y;
  border_bottom_ = properties.get_point(record, u"scroll_border_max", {0, 0}).y;
  // A growing list sizes itself to its content in measure_height and takes the root's height as
  // its viewport.
  grow_ = properties.get_integer(record, u"grow", 0) != 0;
  highlight_ = properties.get_picture(record, u"highlight", PictureView{});
  const int32_t alpha = properties.get_integer(record, u"highlight_alpha", -1);
  // A highlight_alpha of -1 means the highlight is copied as it is, not blended.
  highlight_op_ = alpha == -1 ? &copy_op() : &translucency_op(alpha);
  tracker_.set_scale_shift(properties.scale_shift());
  scroll_ = border_top_;
}

void ListElement::set_provider(ListProvider* provider) {
  provider_ = provider;
  // Items made by the old provider are all thrown away; the count stays.
  reset(count_);
}

void ListElement::clear_items() {
  // The press is cancelled before the items go, so pressed_ never points at a destroyed item.
  cancel_press();
  live_.clear();
  content_ = 0;
}

void ListElement::reset(int count) {
  clear_items();
  count_ = std::max(0, count);
  // -1 means no item lies above the window, and next_ 0 means item 0 is the next to fetch;
  // fill_window asks for the items lazily.
  before_ = -1;
  next_ = 0;
  scroll_ = border_top_;
  kinetic_.set_velocity(0.0);
  cursor_ = -1.0;
  cursor_speed_ = 0.0;
  // A growing list's height depends on its content, so it needs layout; a fixed list only needs
  // redrawing.
  if (grow_)
    invalidate_layout();
  else
    mark_dirty();
}

void ListElement::scroll_to(int index) {
  // Ignored while an item is pressed.
  if (pressed_) return;
  reset(count_);
  // An index past the end is clamped: scroll_to(5) with 3 items gives before_ 2 and next_ 3, an
  // empty window with items above it, which fill_window closes by pulling earlier items in from
  // above.
  const int at = std::clamp(index, 0, count_);
  before_ = at - 1;
  next_ = at;
}

void ListElement::set_scroll(double scroll) {
  scroll_ = scroll;
  fill_window();
  mark_dirty();
}

void ListElement::remove_index(int index) {
  // Indexes out of range are ignored.
  if (index < 0 || index >= count_) return;
  --count_;
  for (Live& live : live_) {
    ListItem& item = *live.item;
    if (item.index_ == index) {
      if (&item == pressed_) cancel_press();
      // The live item keeps its slot, and the content below it stays in place until tick_heights
      // has shrunk it to nothing.
      item.index_ = -1;  // shrinks away in tick
    } else if (item.index_ > index) {
      --item.index_;
    }
  }
  // With before_ 4 and index 4 removed, the item above the window is now index 3; next_ equal to
  // the removed index already names the following item after the shift.
  if (before_ >= index) --before_;
  if (next_ > index) --next_;
  if (selected_ == index)
    selected_ = -1;
  else if (selected_ > index)
    --selected_;
  mark_dirty();
}

void ListElement::refresh(int index) {
  // Shrinking items have index -1 and are never rebound.
  for (Live& live : live_)
    if (live.item->index_ == index && index >= 0) bind_item(*live.item, true);
  mark_dirty();
}

void ListElement::refresh_all() {
  for (Live& live : live_)
    if (live.item->index_ >= 0) bind_item(*live.item, true);
  mark_dirty();
}

void ListElement::set_selected(int index) {
  selected_ = index;
  apply_all_visuals();
  mark_dirty();
}

// ---- items ------------------------------------------------------------------

void ListElement::bind_item(ListItem& item, bool again) {
  // The item is bound before its height is read elsewhere, then fitted to the list's width and
  // given its look.
  item.bind(*this, again);
  item.set_visible(true);
  item.invalidate_layout();
  fit_to_width(item, width());
  apply_visuals(item);
}

void ListElement::apply_visuals(ListItem& item) const {
  Element* normal = item.find_child(u"#vlist_normal");
  Element* pressed = item.find_child(u"#vlist_pressed");
  Element* selected = item.find_child(u"#vlist_selected");
  // Pressed beats selected beats normal; the pressed look shows only when the item did not take
  // the pointer itself. When the chosen child is missing, all three are hidden.
  Element* shown = (&item == pressed_ && !pressed_took_pointer_)    ? pressed
                   : (item.index_ >= 0 && item.index_ == selected_) ? selected
                                                                    : normal;
  for (Element* e : {normal, pressed, selected})
    if (e) e->set_visible(e == shown);
}

void ListElement::apply_all_visuals() const {
  for (const Live& live : live_) apply_visuals(*live.item);
}

ListItem* ListElement::item_at_index(int index) const {
  // A linear search of the live items; null for negative indexes or items outside the window.
  if (index < 0) return nullptr;
  for (const Live& live : live_)
    if (live.item->index_ == index) return live.item.get();
  return nullptr;
}

int ListElement::item_top(const ListItem& item) const {
  // Items sit at whole pixels below the floored scroll; for an item that is not live the result is
  // the bottom of the content.
  int top = y() + static_cast<int>(std::floor(scroll_));
  for (const Live& live : live_) {
    if (live.item.get() == &item) return top;
    top += live.extent();
  }
  return top;
}

ListItem* ListElement::item_at(Point p) const {
  if (p.x < x() || p.x >= x() + width() || p.y < y() || p.y >= y() + height()) return nullptr;
  int top = y() + static_cast<int>(std::floor(scroll_));
  for (const Live& live : live_) {
    const int bottom = top + live.extent();
    // Shrinking items cannot be hit, so they are never pressed.
    if (p.y >= top && p.y < bottom) return live.item->index_ >= 0 ? live.item.get() : nullptr;
    top = bottom;
  }
  return nullptr;
}

// ---- filling the window ---------------------------------------------------------

double ListElement::viewport() const {
  // A growing list's own height follows its content, so the window is bounded by the root's height
  // instead.
  if (!grow_) return height();
  const Element* root = this;
  while (root->parent()) root = root->parent();
  return root->height();
}

double ListElement::gap_below() const {
  // Positive when the content ends above the bottom border: viewport 300, border 20, scroll 10 and
  // content 200 leave a gap of 70.
  return viewport() - border_bottom_ - (scroll_ + content_);
}

Overshoot ListElement::overshoot() const {
  Overshoot over;
  if (start_shown() && scroll_ > border_top_) over.start = scroll_ - border_top_;
  if (end_shown() && gap_below() > 0) over.end = gap_below();
  return over;
}

// Asks the provider for the item and puts it first or last; false when the
// provider has no item for the index any more (the index is removed).
bool ListElement::take_item(int index, bool at_front) {
  // A missing provider is treated like a provider without the item.
  std::unique_ptr<ListItem> item = provider_ ? provider_->create_item(*this, index) : nullptr;
  if (!item) {
    remove_index(index);
    return false;
  }
  ListItem& made = *item;
  made.index_ = index;
  Live live{std::move(item), 0.0};
  if (at_front)
    live_.push_front(std::move(live));
  else
    live_.push_back(std::move(live));
  bind_item(made, false);
  // `live` was moved from, so the placed entry is fetched again after binding has given the item
  // its height.
  Live& placed = at_front ? live_.front() : live_.back();
  placed.height = made.height();
  content_ += placed.extent();
  return true;
}

void ListElement::prepend_while_room() {
  // Each item taken in front raises scroll_ by its extent, so the items already shown stay where
  // they are.
  while (scroll_ > 0 && before_ != -1) {
    const int index = before_;
    // remove_index already lowered before_, so the loop retries with the new one.
    if (!take_item(index, true)) continue;  // before_ followed the removal
    scroll_ -= live_.front().extent();
    before_ = index - 1;
  }
}

void ListElement::drop_front() {
  Live& first = live_.front();
  if (first.item.get() == pressed_) cancel_press();
  // Raising scroll_ by the dropped extent keeps the remaining items in place.
  scroll_ += first.extent();
  content_ -= first.extent();
  if (first.item->index_ >= 0) before_ = first.item->index_;
  live_.pop_front();
}

void ListElement::drop_back() {
  Live& last = live_.back();
  if (last.item.get() == pressed_) cancel_press();
  content_ -= last.extent();
  if (last.item->index_ >= 0) next_ = last.item->index_;
  live_.pop_back();
}

// Steps in order: prepend while there is room above, drop items scrolled wholly above the top,
// append until the content reaches the viewport, drop items wholly below it, then close a gap
// under the end.
void ListElement::fill_window() {
  const double v = viewport();
  prepend_while_room();
  // A cursor moving up must not pull the start below its border.
  if (cursor_speed_ < 0 && start_shown() && scroll_ > border_top_) scroll_ = border_top_;
  while (!live_.empty() && live_.front().extent() <= -scroll_) drop_front();
  while (next_ < count_ && content_ + scroll_ < v) {
    const int index = next_;
    if (take_item(index, false)) next_ = index + 1;
  }
  // A cursor moving down keeps the end at the bottom border instead of opening a gap.
  if (cursor_speed_ > 0 && !start_shown() && end_shown())
    scroll_ = std::max(scroll_, v - content_ - border_bottom_);
  while (!live_.empty() && content_ + scroll_ - live_.back().extent() >= v) drop_back();
  // An empty window with items above it (scrolled to the end) fills like a
  // list that grew taller.
  if (refill_after_layout_ || (live_.empty() && before_ != -1)) {
    refill_after_layout_ = false;
    // The list grew taller: close a gap below the end by bringing earlier
    // items in from above, but never pull the start below its border.
    const double gap = gap_below();
    if (gap > 0) {
      const double old = scroll_;
      scroll_ += gap;
      prepend_while_room();
      // A gap of 70 lowers scroll_ by 70 and brings items in above; once the start is in, it rests
      // no lower than its old place or the border, whichever is lower down.
      if (start_shown()) scroll_ = std::min(scroll_, std::max(old, static_cast<double>(border_top_)));
    }
  }
}

// ---- layout ---------------------------------------------------------------

void ListElement::layout_x() {
  Element::layout_x();
  for (Live& live : live_) {
    live.item->invalidate_layout();
    fit_to_width(*live.item, width());
  }
}

void ListElement::layout_y() {
  Element::layout_y();
  // Lets the next fill_window close any gap that a taller list opens.
  refill_after_layout_ = true;
  // Showing the end while getting shorter: the end stays at the bottom.
  if (previous_height_ > 0 && height() < previous_height_ && end_shown())
    scroll_ -= previous_height_ - height();
  previous_height_ = height();
}

void ListElement::measure_height(Measure& range) {
  Element::measure_height(range);
  if (!grow_) return;
  // Filling first makes content_ count the items that fit in the root's height; the minimum is
  // just the two borders.
  fill_window();
  range.preferred = std::max(range.preferred, content_ + border_top_ + border_bottom_);
  range.minimum = std::max(range.minimum, border_top_ + border_bottom_);
}

// ---- drawing ----------------------------------------------------------------

void ListElement::visit_drawn_parts(const DrawnPartVisitor& visit) const {
  int y = this->y() + static_cast<int>(std::floor(scroll_));
  for (const Live& live : live_) {
    const int h = live.extent();
    // The flag tells whether the item overlaps the list, placed at the same pixels draw uses.
    visit(*live.item, {x(), y}, h > 0 && y < this->y() + height() && y + h > this->y());
    y += h;
  }
}

void ListElement::draw(RenderSurface& surface, Point origin) {
  fill_window();
  const ClipScope in_list(surface, origin, {width(), height()});
  // Items are placed at whole pixels of the scroll, t being the first item's top within the list.
  const int t = static_cast<int>(std::floor(scroll_));
  // The list's own skin children show in the bands the items leave free.
  if (t > 0) {
    const ClipScope band(surface, origin, {width(), t});
    Element::draw(surface, origin);
  }
  // Room below the last item, where the list's own skin shows too.
  const int below = height() - content_ - t;
  if (below > 0) {
    const ClipScope band(surface, {origin.x, origin.y + t + content_}, {width(), below});
    Element::draw(surface, origin);
  }
  int y = origin.y + t;
  for (Live& live : live_) {
    const int h = live.extent();
    // Only items overlapping the list are drawn, each clipped to its own cell.
    if (h > 0 && y < origin.y + height() && y + h > origin.y) {
      const ClipScope cell(surface, {origin.x, y}, {width(), h});
      draw_element(*live.item, surface, {origin.x, y});
    }
    y += h;
  }
  double top = 0, h = 0;
  if (!highlight_.is_empty() && cursor_ >= 0 && highlight_rect(cursor_, top, h)) {
    // Placed like the items, which are drawn at whole pixels of the scroll.
    const double shift = std::floor(scroll_) - scroll_;
    const int hy = static_cast<int>(std::floor(top + shift)) - this->y() + origin.y;
    highlight_.draw(surface, {origin.x, hy}, {width(), static_cast<int>(h)}, *highlight_op_);
  }
}

// ---- pointer ----------------------------------------------------------------

PointerEvent ListElement::in_item(const PointerEvent& event, const ListItem& item) const {
  PointerEvent e = event;
  e.x -= x();
  // Coordinates relative to the item's left edge and top.
  e.y -= item_top(item);
  return e;
}

void ListElement::cancel_press() {
  ListItem* item = pressed_;
  if (!item) return;
  const bool took = pressed_took_pointer_;
  // pressed_ is cleared before the item is told, so a call back into the list sees no press.
  pressed_ = nullptr;
  pressed_took_pointer_ = false;
  // Only an item that took the pointer gets a cancelled event; the others only lose their pressed
  // look.
  if (took) {
    PointerEvent cancel;
    cancel.x = kNoPointerUp;
    cancel.y = kNoPointerUp;
    cancel.cancelled = true;
    item->pointer_event(cancel);
  }
  apply_visuals(*item);
  mark_dirty();
}

void ListElement::shown_changed(bool shown) {
  Element::shown_changed(shown);
  if (!shown) {
    cancel_press();
    PointerEvent lift;
    lift.cancelled = true;
    // The tracker also lets go, so no drag goes on while the list is hidden.
    tracker_.feed(lift);
  }
}

bool ListElement::pointer_event(const PointerEvent& event) {
  // A list of zero height takes no pointer events; any other event is consumed, and a cancelled
  // down counts as a release.
  if (height() <= 0) return false;
  if (event.move)
    on_move(event);
  else if (event.down && !event.cancelled)
    on_press(event);
  else
    on_release(event);
  return true;
}

void ListElement::pointer_move(Point p) {
  if (height() <= 0) return;
  on_move(tracker_.move_at(p));
}

void ListElement::on_press(const PointerEvent& event) {
  cancel_press();
  tracker_.feed(event);
  // A press on a moving list only stops it (the held finger brakes harder).
  if (kinetic_.moving()) return;
  ListItem* item = item_at({event.x, event.y});
  if (!item) return;
  pressed_ = item;
  // Records whether the item handles the pointer itself; then it gets moves and the release.
  pressed_took_pointer_ = item->pointer_event(in_item(event, *item));
  apply_visuals(*item);
  mark_dirty();
}

void ListElement::on_move(const PointerEvent& event) {
  tracker_.feed(event);
  if (pressed_ && pressed_took_pointer_) {
    const PointerEvent e = in_item(event, *pressed_);
    pressed_->pointer_move({e.x, e.y});
  }
  if (tracker_.down() && height() > 0) {
    // The list's height is the span: pulled 25 past the start of a 100-pixel list, a step of 10
    // moves the content 10 * (1 - 50 / 100) = 5.
    const double dy = KineticScroll::follow(tracker_.last_step().y, overshoot(), height());
    if (dy != 0) {
      scroll_ += dy;
      fill_window();
    }
  }
  // Once the tracker sees a drag the press is cancelled, so a scroll never activates an item.
  if (tracker_.dragging() && pressed_) cancel_press();
  cursor_ = -1.0;
  cursor_speed_ = 0.0;
  mark_dirty();
}

void ListElement::on_release(const PointerEvent& event) {
  tracker_.feed(event);
  cursor_ = -1.0;
  cursor_speed_ = 0.0;
  mark_dirty();
  if (pressed_) {
    ListItem* item = pressed_;
    // A release away from the pressed item, or a cancelled one, activates nothing.
    if (event.cancelled || item_at({event.x, event.y}) != item) return cancel_press();
    if (pressed_took_pointer_) {
      pressed_took_pointer_ = false;
      item->pointer_event(in_item(event, *item));
      return cancel_press();
    }
    // The provider may reset the list (a menu shows its next level), so the
    // press is forgotten before it is told.
    const int index = item->index_;
    cancel_press();
    if (provider_ && index >= 0) provider_->item_activated(*this, index);
    return;
  }
  if (event.cancelled) return;  // the capture was lost: no position to fling by
  // A release past an end starts no fling; the springs and settling bring the content back.
  kinetic_.release(-tracker_.vy(), overshoot());
}

// ---- keys ---------------------------------------------------------------------

bool ListElement::key_event(const KeyEvent& event) {
  // Keys are ignored while an item is pressed.
  if (pressed_) return false;
  if (event.code == key_up || event.code == key_down) {
    if (event.down) {
      const bool up = event.code == key_up;
      // With no cursor, up starts at the last visible stop and down at the first.
      if (cursor_ < 0) {
        const int stop = up ? last_visible_stop() : first_visible_stop();
        if (stop >= 0) {
          cursor_ = stop;
          cursor_speed_ = up ? -kCursorStep : kCursorStep;
        }
      } else if (up && cursor_ > 0) {
        // Each further press adds a step of speed, but not past the first or last index.
        cursor_speed_ -= kCursorStep;
      } else if (!up && cursor_ < count_ - 1) {
        cursor_speed_ += kCursorStep;
      }
    } else {
      // Releasing a key clamps the speed to one step, so glide brakes onto the next stop.
      cursor_speed_ = std::clamp(cursor_speed_, -kCursorStep, kCursorStep);
    }
    mark_dirty();
    return true;
  }
  if (!event.down) cursor_speed_ = std::clamp(cursor_speed_, -kCursorStep, kCursorStep);
  if (event.code == key_enter && event.down && cursor_ >= 0 && cursor_ < count_) {
    // A cursor gliding past the middle of the last row still means that row.
    if (provider_)
      provider_->item_activated(*this, std::min(count_ - 1, static_cast<int>(std::floor(cursor_ + 0.5))));
    return true;
  }
  // Other keys go to the item nearest the cursor before the element.
  if (cursor_ >= 0)
    if (ListItem* item = item_at_index(static_cast<int>(std::floor(cursor_ + 0.5))))
      if (item->key_event(event)) return true;
  return Element::key_event(event);
}

// ---- time ---------------------------------------------------------------------

void ListElement::tick_heights(double seconds) {
  // The anchor is the pressed item, else the selected one, else the first in the window; heights
  // changing above it move scroll_ so the anchor stays put.
  const int anchor = pressed_ ? pressed_->index_ : selected_ != -1 ? selected_ : before_ + 1;
  const double step = kResizeSpeed * seconds;
  // prev is the index of the last kept item seen, so a shrinking item counts as above the anchor
  // when the item before it does.
  int prev = before_;
  content_ = 0;
  for (size_t i = 0; i < live_.size();) {
    Live& live = live_[i];
    ListItem& item = *live.item;
    item.tick(seconds);
    if (item.index_ < 0) {
      // Positive: height 12 with a step of 5 becomes 7, and shrunk is 5.
      const double shrunk = -approach(live.height, 0.0, step);
      if (prev < anchor) {
        // Items above the anchor shrink without moving it, but the start of
        // the list is not pulled down from the top.
        const double growth = start_shown() ? std::min(shrunk, std::max(0.0, -scroll_)) : shrunk;
        scroll_ += growth;
      }
      if (live.height <= 0.0) {
        if (&item == pressed_) cancel_press();
        // Erased once fully shrunk; `continue` skips the increment because the next item moved
        // into slot i.
        live_.erase(live_.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
    } else {
      fit_to_width(item, width());
      // Live heights move towards the items' own heights by at most one step per tick.
      const double grown = approach(live.height, item.height(), step);
      if (item.index_ < anchor)
        scroll_ -= grown;
      else if (item.index_ == anchor)
        scroll_ -= grown / 2;  // the anchor grows about its middle
      prev = item.index_;
    }
    // content_ is summed anew from every item still live.
    content_ += live.extent();
    ++i;
  }
}

void ListElement::apply_friction_and_springs(double seconds) {
  // A held finger brakes the list, unless it holds an item.
  kinetic_.slow(seconds, overshoot(), tracker_.down() && !pressed_);
  if (!tracker_.down() && !kinetic_.moving() && !live_.empty()) {
    // Content past the start border settles back onto it.
    if (start_shown() && scroll_ >= border_top_) {
      scroll_ = KineticScroll::settle(scroll_, border_top_, seconds);
    } else if (end_shown() && gap_below() > 0) {
      // Closing the gap, but a short list's start stays at its border.
      double target = viewport() - border_bottom_ - content_;  // whole pixels, exactly
      if (start_shown()) target = std::min(target, static_cast<double>(border_top_));
      scroll_ = KineticScroll::settle(scroll_, target, seconds);
    }
  }
}

void ListElement::tick(double seconds) {
  Element::tick(seconds);
  tracker_.update(seconds);
  // Snapshots to tell whether the tick changed anything to redraw.
  const double scroll_was = scroll_, cursor_was = cursor_;
  const int content_was = content_;
  const size_t live_was = live_.size();

  tick_heights(seconds);
  scroll_ += kinetic_.velocity() * seconds;
  fill_window();
  // An empty window puts the scroll back at its border and stops moving.
  if (live_.empty()) {
    scroll_ = border_top_;
    kinetic_.set_velocity(0.0);
  }
  apply_friction_and_springs(seconds);
  // The content moved under a held finger: the press no longer means this item.
  if (tracker_.down() && pressed_ && item_at(tracker_.press_position()) != pressed_) cancel_press();
  if (grow_ && content_ != content_was) invalidate_layout();
  // The cursor glides after the content has moved and settled.
  glide(seconds);

  bool items_dirty = false;
  for (const Live& live : live_) items_dirty = items_dirty || live.item->dirty();
  if (scroll_ != scroll_was || cursor_ != cursor_was || content_ != content_was || live_.size() != live_was ||
      items_dirty)
    mark_dirty();
}

// ---- keyboard cursor ---------------------------------------------------------------

std::vector<ListElement::Stop> ListElement::stops() const {
  std::vector<Stop> out;
  double top = y() + scroll_;
  for (const Live& live : live_) {
    const int h = live.extent();
    // Only live, unremoved items marked as cursor stops count; tops use the unfloored scroll from
    // y().
    if (live.item->index_ >= 0 && live.item->cursor_stop_) out.push_back({live.item->index_, top, double(h)});
    top += h;
  }
  return out;
}

bool ListElement::highlight_rect(double c, double& top, double& height) const {
  const std::vector<Stop> all = stops();
  const Stop* p = nullptr;
  const Stop* n = nullptr;
  for (const Stop& s : all) {
    // p is the last stop at or before c and n the first after it.
    if (s.index <= c) p = &s;
    if (s.index > c && !n) n = &s;
  }
  if (p && n) {
    const double span = n->index - p->index;
    // Stops index 2 (top 100, height 40) and index 4 (top 180, height 60) give c = 3 a top of 140
    // and a height of 50.
    top = ((n->index - c) * p->top + (c - p->index) * n->top) / span;
    height = ((n->index - c) * p->height + (c - p->index) * n->height) / span;
  } else if (n) {
    // Beyond the first or last stop the rectangle moves on by that stop's height per index.
    top = n->top + (c - n->index) * n->height;
    height = n->height;
  } else if (p) {
    top = p->top + (c - p->index) * p->height;
    height = p->height;
  } else {
    return false;
  }
  return true;
}

double ListElement::cursor_from_top(double top) const {
  const std::vector<Stop> all = stops();
  // Without stops the cursor stays where it was.
  if (all.empty()) return cursor_;
  if (top < all.front().top) {
    const Stop& n = all.front();
    // The inverse of highlight_rect: a first stop with index 2, top 100 and height 40 turns top 80
    // into 1.5.
    return n.height > 0 ? n.index + (top - n.top) / n.height : n.index;
  }
  for (size_t i = 0; i + 1 < all.size(); ++i) {
    const Stop& p = all[i];
    const Stop& n = all[i + 1];
    if (top < n.top) {
      // Stops at the same top would divide by zero, so the earlier one is taken.
      if (n.top <= p.top) return p.index;
      return p.index + (top - p.top) / (n.top - p.top) * (n.index - p.index);
    }
  }
  const Stop& p = all.back();
  return p.height > 0 ? p.index + (top - p.top) / p.height : p.index;
}

int ListElement::first_visible_stop() const {
  // The band between the borders; stops of zero height never count.
  const double lo = y() + border_top_, hi = y() + height() - border_bottom_;
  for (const Stop& s : stops())
    if (s.top + s.height > lo && s.top < hi && s.height > 0) return s.index;
  return -1;
}

int ListElement::last_visible_stop() const {
  const double lo = y() + border_top_, hi = y() + height() - border_bottom_;
  const std::vector<Stop> all = stops();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->top + it->height > lo && it->top < hi && it->height > 0) return it->index;
  return -1;
}

void ListElement::glide(double dt) {
  if (cursor_ < 0 || cursor_speed_ == 0.0) return;
  double top = 0, h = 0;
  if (!highlight_rect(cursor_, top, h)) return;
  double& v = cursor_speed_;
  double new_top = top + v * dt;
  // At exactly the minimum speed on a whole index, the cursor has arrived and stops.
  if (std::abs(v) == kCursorMinSpeed && cursor_ == std::floor(cursor_)) {
    new_top = top;
    v = 0.0;
  } else if (std::abs(v) <= kCursorStep) {
    // Brake evenly onto the next stop in the direction of motion.
    const std::vector<Stop> all = stops();
    const Stop* target = nullptr;
    if (v > 0) {
      for (const Stop& s : all)
        if (s.index > cursor_) {
          target = &s;
          break;
        }
    } else {
      for (const Stop& s : all)
        if (s.index < cursor_) target = &s;
    }
    if (target) {
      const double d = target->top - top;
      if (std::abs(d) <= 1.0) {
        new_top = target->top;
        v = 0.0;
      } else {
        // Even braking that reaches rest after distance d: v 200 and d 50 give a = 400; the speed
        // never drops below kCursorMinSpeed, so it does arrive.
        const double a = v * v / (2.0 * d);
        if (v > 0) {
          v = std::max(kCursorMinSpeed, v - a * dt);
          new_top = std::min(target->top, top + v * dt);
        } else {
          v = std::min(-kCursorMinSpeed, v - a * dt);
          new_top = std::max(target->top, top + v * dt);
        }
      }
    }
  }
  // Scroll along so that the highlight stays in the middle of the band.
  double o = (new_top + h / 2) - (y() + (height() - border_top_ - border_bottom_) / 2.0);
  const double band_top = y() + border_top_, band_bottom = y() + height() - border_bottom_;
  // The list scrolls only while the highlight is past that middle in its direction of motion.
  if (v == 0.0 || (v > 0 && o < 0) || (v < 0 && o > 0)) o = 0;
  // Not when the end, or below the start, already lies inside the band.
  if (v > 0 && end_shown() && !live_.empty() && y() + scroll_ + content_ <= band_bottom) o = 0;
  if (v < 0 && start_shown() && !live_.empty() && y() + scroll_ >= band_top) o = 0;
  if (o != 0) {
    // Scrolling by -o moves both the content and the highlight.
    scroll_ -= o;
    fill_window();
    new_top -= o;
  }
  cursor_ = cursor_from_top(new_top);
  // A cursor leaving the index range snaps to the first or last visible stop and stops; with no
  // visible stop it becomes -1 and is hidden.
  if (cursor_ < 0 || cursor_ >= count_) {
    const int stop = cursor_ < 0 ? first_visible_stop() : last_visible_stop();
    cursor_ = stop;
    v = 0.0;
  }
}

}  // namespace lv
