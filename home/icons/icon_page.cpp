/*
 * Lays out the home screen's icons on a ring of pages that turn by touch or keys, and lets the
 * user rearrange and delete icons in an editing mode. Three structures share the icons. arranged_
 * holds the user's order as pages of raw pointers for the grid it was made on; pages_ owns the
 * icons as shown on the current grid, with null slots as gaps; unplaced_ owns icons added but not
 * yet shown. show_arrangement rebuilds pages_ from arranged_. Editing changes pages_ directly, and
 * stop_drag_mode hands the result back through commit_edits. Each tick glides icons toward their
 * slots, and draw wraps them around the ring.
 */
#include "home/icons/icon_page.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "base/keys.h"
#include "base/log.h"
#include "gfx/row_op.h"
#include "home/icons/icon_record_writer.h"
#include "skin/node_errors.h"
#include "skin/properties.h"
#include "ui/multinode_element.h"
#include "ui/text_element.h"

namespace lv {
namespace {

// to_string yields only digits and a minus sign, so copying its chars into char16_t keeps the
// text.
std::u16string decimal(int value) {
  const std::string s = std::to_string(value);
  return {s.begin(), s.end()};
}

// Null slots are gaps opened while an icon is carried; they are not counted as icons.
int count_icons(const IconPage::Page& page) {
  return static_cast<int>(
      std::count_if(page.begin(), page.end(), [](const IconPage::Slot& s) { return s != nullptr; }));
}

// The icons of each page that holds any, in order.
IconPage::Arrangement icons_of(const std::vector<IconPage::Page>& pages) {
  // Empty pages are dropped, so two arrangements compare equal when they differ only in empty
  // pages.
  IconPage::Arrangement out;
  for (const auto& page : pages) {
    std::vector<PageIcon*> icons;
    for (const auto& slot : page)
      if (slot) icons.push_back(slot.get());
    if (!icons.empty()) out.push_back(std::move(icons));
  }
  return out;
}

}  // namespace

IconPage::IconPage() = default;
IconPage::~IconPage() = default;

// ---- skin -----------------------------------------------------------------------

void IconPage::load(Properties& properties, NodeRecord record) {
  Element::load(properties, record);
  tracker_.set_scale_shift(properties.scale_shift());
  scale_shift_ = properties.scale_shift();
  // The skin's maximum border is kept so set_portrait can restore it after landscape sets it to
  // zero.
  skin_border_max_ = border_max();
  // The focus mark: a picture of the skin's, or a frame drawn in a colour.
  focus_picture_ = properties.get_picture(record, u"focus", PictureView{});
  const int32_t alpha = properties.get_integer(record, u"focus_alpha", -1);
  // A focus_alpha of -1, which is also the default, draws the focus picture opaque; any other
  // value selects a translucency level.
  focus_op_ = alpha == -1 ? &copy_op() : &translucency_op(alpha);
  focus_color_ = properties.get_color(record, u"focus_color", Color{255, 204, 51, 255});
  bottom_panel_ = &require_child(u"bottom_panel");
  // Every dot from dot0 to kMaxPages - 1 must exist with a MultiIcon child and a text child of the
  // right classes, else loading throws NodeNotFound. The text shows the page number counted from
  // 1.
  for (int i = 0; i < kMaxPages; ++i) {
    const std::u16string id = u"dot" + decimal(i);
    Dot& dot = dots_[i];
    dot.dot = &require_child(id);
    dot.state = dynamic_cast<MultiNodeElement*>(&dot.dot->require_child(u"MultiIcon"));
    if (!dot.state) throw quarde::NodeNotFound(id, u"MultiIcon");
    auto* text = dynamic_cast<TextElement*>(&dot.dot->require_child(u"text"));
    if (!text) throw quarde::NodeNotFound(id, u"text");
    text->set_text(decimal(i + 1));
  }
}

// ---- the pages ------------------------------------------------------------------

int IconPage::icon_count(int page) const {
  if (page < 0 || page >= page_count()) return 0;
  return count_icons(pages_[page]);
}

// Wraps any ring position to a page index. With 3 pages, -0.5 floors to -1, and ((-1 % 3) + 3) % 3
// gives 2.
int IconPage::page_of(double value) const {
  const int n = page_count();
  if (n == 0) return 0;
  const auto f = static_cast<int64_t>(std::floor(value));
  return static_cast<int>(((f % n) + n) % n);
}

bool IconPage::page_in_view(int page) const {
  // While editing, or while an icon is dragged, every page counts as in view, so all icons tick
  // and draw.
  if (drag_mode_ || dragged_) return true;
  const double at = std::floor(turn_.position());
  // Between pages both neighbours show: at position 2.5 with 3 pages, pages 2 and 0 are in view.
  return page == page_of(at) || (at != turn_.position() && page == page_of(at + 1.0));
}

void IconPage::set_grid(int columns, int rows, int capacity) {
  const int before = capacity_;
  // Sizes below 1 become 1, which keeps zero out of the slot arithmetic.
  columns_ = std::max(1, columns);
  rows_ = std::max(1, rows);
  capacity_ = std::max(1, capacity);
  // Editing is laid out for the old grid: its moves are kept first.
  if (drag_mode_ && capacity_ != before) stop_drag_mode();
  // Nothing arranged yet, or an older file: the grid it is shown on.
  if (arranged_capacity_ <= 0 ||
      std::all_of(arranged_.begin(), arranged_.end(), [](const auto& page) { return page.empty(); }))
    set_arranged_capacity(capacity_);
  // During editing, pages_ holds the user's unfinished moves and is not rebuilt; by this point
  // that happens only when the capacity did not change.
  if (!drag_mode_) show_arrangement();
  invalidate_layout();
  // Cells change size with the grid, so each icon lays out again.
  for (auto& page : pages_)
    for (auto& slot : page)
      if (slot) slot->invalidate_layout();
  mark_dirty();
}

void IconPage::set_row_height(int height) {
  // Only a real change relays the icons; the height kept is never below 0.
  if (row_height_ == height) return;
  row_height_ = std::max(0, height);
  for (auto& page : pages_)
    for (auto& slot : page)
      if (slot) slot->invalidate_layout();
  mark_dirty();
}

int IconPage::dots_band() const {
  // The bottom panel's design height plus its largest border; 0 until load has found the panel.
  return bottom_panel_ ? bottom_panel_->design_size().y + bottom_panel_->border_max().y : 0;
}

void IconPage::set_arranged_capacity(int capacity) {
  // Raised to the fullest arranged page, so no arranged page counts as over its grid: capacity 12
  // with pages of 5 and 14 icons gives 14.
  arranged_capacity_ = std::max(1, capacity);
  for (const auto& page : arranged_)
    arranged_capacity_ = std::max(arranged_capacity_, static_cast<int>(page.size()));
}

void IconPage::show_arrangement() {
  // Ownership of every icon, shown or pending, is gathered by pointer first, so the pages can be
  // rebuilt from the pointers in arranged_.
  std::unordered_map<PageIcon*, Slot> owned;
  for (Page& page : pages_)
    for (Slot& slot : page)
      if (slot) {
        PageIcon* icon = slot.get();
        owned.emplace(icon, std::move(slot));
      }
  for (Slot& slot : unplaced_) {
    PageIcon* icon = slot.get();
    owned.emplace(icon, std::move(slot));
  }
  unplaced_.clear();
  // Each arranged page over the grid goes on over the pages after it, in
  // order; an empty one stays an empty page.
  Arrangement shown;
  std::vector<Origin> origins;
  const size_t cap = static_cast<size_t>(capacity_);
  // Each arranged page splits into chunks of the grid's capacity, and each chunk records its
  // arranged page and first index in origins. Capacity 12 with arranged sizes 14, 0 and 3 gives
  // shown pages of 12, 2, 0 and 3, with origins (0, 0), (0, 12), (1, 0) and (2, 0).
  for (size_t p = 0; p < arranged_.size(); ++p) {
    const auto& icons = arranged_[p];
    if (icons.empty()) {
      shown.emplace_back();
      origins.push_back({static_cast<int>(p), 0});
    }
    for (size_t i = 0; i < icons.size(); i += cap) {
      shown.emplace_back(icons.begin() + static_cast<std::ptrdiff_t>(i),
                         icons.begin() + static_cast<std::ptrdiff_t>(std::min(i + cap, icons.size())));
      origins.push_back({static_cast<int>(p), static_cast<int>(i)});
    }
  }
  if (shown.size() > static_cast<size_t>(kMaxPages)) {
    // More pages than the ring has: the icons fill page after page, and the
    // last page keeps the rest past its grid rather than losing them.
    shown.clear();
    origins.clear();
    for (size_t p = 0; p < arranged_.size(); ++p)
      for (size_t i = 0; i < arranged_[p].size(); ++i) {
        // In this fallback, empty arranged pages vanish, and only the last allowed page grows past
        // capacity.
        if (shown.empty() || (shown.back().size() >= cap && shown.size() < static_cast<size_t>(kMaxPages))) {
          shown.emplace_back();
          origins.push_back({static_cast<int>(p), static_cast<int>(i)});
        }
        shown.back().push_back(arranged_[p][i]);
      }
  }
  pages_.clear();
  for (const auto& icons : shown) {
    Page& page = pages_.emplace_back();
    for (PageIcon* icon : icons)
      if (auto it = owned.find(icon); it != owned.end() && it->second) page.push_back(std::move(it->second));
  }
  origins_ = std::move(origins);
  // An icon the arrangement lost track of (which it must not) stays shown.
  for (auto& [icon, slot] : owned)
    if (slot) {
      if (pages_.empty()) {
        pages_.emplace_back();
        origins_.push_back({static_cast<int>(arranged_.size()), 0});
      }
      if (arranged_.empty()) arranged_.emplace_back();
      // The icon is added to the arranged order too, so save writes it.
      arranged_.back().push_back(icon);
      pages_.back().push_back(std::move(slot));
    }
  // A resting target past the last page is moved to the last page.
  if (!pages_.empty() && turn_.target() > page_count() - 1 && !turn_.turning())
    turn_.jump(page_count() - 1, page_count() - 1);
  invalidate_layout();
  mark_dirty();
}

bool IconPage::place_spilled(Slot& spilled, int from_page) {
  // The slot goes to the end of the first other page with room; failing that, to a new page while
  // the ring holds fewer than kMaxPages. On false, the slot stays in spilled.
  for (int q = 0; q < page_count(); ++q) {
    if (q == from_page || static_cast<int>(pages_[q].size()) >= capacity_) continue;
    pages_[q].push_back(std::move(spilled));
    return true;
  }
  if (page_count() >= kMaxPages) return false;
  pages_.emplace_back();
  pages_.back().push_back(std::move(spilled));
  return true;
}

void IconPage::arranged_place(int page, int slot, int& arranged_page, int& index) const {
  // A shown page maps back through its origin: origin (0, 12) with slot 3 and no gaps before it
  // gives arranged page 0, index 15. Gaps are not counted, and a slot past the page's end is
  // clamped to it.
  if (page >= 0 && page < page_count() && static_cast<size_t>(page) < origins_.size()) {
    const Page& shown = pages_[page];
    const auto end = shown.begin() + std::clamp(slot, 0, static_cast<int>(shown.size()));
    arranged_page = origins_[page].page;
    index = origins_[page].index +
            static_cast<int>(std::count_if(shown.begin(), end, [](const Slot& s) { return s != nullptr; }));
    return;
  }
  // A page past the shown ones is as far past the arranged ones.
  arranged_page = static_cast<int>(arranged_.size()) + std::max(0, page - static_cast<int>(origins_.size()));
  index = 0;
}

bool IconPage::spill_arranged(int page) {
  auto& icons = arranged_[page];
  // At most one icon moves, which is enough because each insert adds only one. The last icon goes
  // to the end of the first other page under the arranged capacity, else onto a new page.
  if (static_cast<int>(icons.size()) <= arranged_capacity_) return true;
  for (size_t q = 0; q < arranged_.size(); ++q) {
    if (static_cast<int>(q) == page || static_cast<int>(arranged_[q].size()) >= arranged_capacity_) continue;
    arranged_[q].push_back(icons.back());
    icons.pop_back();
    return true;
  }
  if (arranged_.size() >= static_cast<size_t>(kMaxPages)) return false;
  PageIcon* last = icons.back();
  icons.pop_back();
  arranged_.push_back({last});
  return true;
}

bool IconPage::insert(int page, int slot, Slot& icon) {
  // A null slot is a gap, and only the shown pages hold gaps.
  if (!icon) return place(page, slot, icon);
  if (page < 0 || page >= kMaxPages) return false;
  if (page + 1 == kMaxPages && slot >= capacity_) return false;
  // Pending icons are shown first, so origins_ matches arranged_ before the place is mapped.
  if (!unplaced_.empty() && !drag_mode_) show_arrangement();
  if (arranged_capacity_ <= 0) set_arranged_capacity(capacity_);
  int a = 0, index = 0;
  arranged_place(page, slot, a, index);
  if (a >= kMaxPages) return false;
  const size_t pages_before = arranged_.size();
  // A place past the arranged pages creates empty pages up to it; these are cut again if the
  // insert fails.
  if (arranged_.size() <= static_cast<size_t>(a)) arranged_.resize(static_cast<size_t>(a) + 1);
  auto& icons = arranged_[a];
  icons.insert(icons.begin() + std::clamp(index, 0, static_cast<int>(icons.size())), icon.get());
  if (!spill_arranged(a)) {
    // Nothing moved: only the icon and the pages made for it go again.
    std::erase(arranged_[a], icon.get());
    arranged_.resize(pages_before);
    return false;
  }
  // The new icon takes the current orientation, so it matches the others.
  icon->set_visible(true);
  icon->show_bottom_node(portrait_);
  if (drag_mode_) {
    // While editing, the icon also goes straight into the shown pages, since they are not rebuilt
    // until editing ends.
    Slot taken = std::move(icon);
    if (!place(page, slot, taken)) put_back(taken);
  } else {
    unplaced_.push_back(std::move(icon));
    show_arrangement();
  }
  return true;
}

bool IconPage::append(int page, Slot& icon) {
  // A quick add for loading. The icon is recorded at the end of its arranged page and waits in
  // unplaced_ until the next rebuild, which tick starts outside editing.
  if (!icon || page < 0 || page >= kMaxPages) return false;
  size_t total = unplaced_.size();
  for (const auto& icons : arranged_) total += icons.size();
  if (total >= static_cast<size_t>(kMaxIcons)) return false;
  icon->set_visible(true);
  icon->show_bottom_node(portrait_);
  // A page index past the arranged pages creates empty pages before it, and the rebuild keeps them
  // as empty pages.
  if (arranged_.size() <= static_cast<size_t>(page)) arranged_.resize(static_cast<size_t>(page) + 1);
  arranged_[page].push_back(icon.get());
  unplaced_.push_back(std::move(icon));
  return true;
}

bool IconPage::place(int page, int slot, Slot& icon) {
  // Changes the shown pages only; arranged_ takes the result when editing ends.
  if (page < 0 || page >= kMaxPages) return false;
  if (icon) {
    icon->set_visible(true);
    icon->show_bottom_node(portrait_);
  }
  // Behind the last slot of the last page there is nowhere to go.
  if (page + 1 == kMaxPages && slot >= capacity_) return false;
  const int existing = page_count();
  while (page_count() <= page) pages_.emplace_back();
  Page& target = pages_[page];
  const bool spills = static_cast<int>(target.size()) >= capacity_;
  if (spills) {
    // The slot pushed out needs a page with room; an empty one may just go.
    const bool room_elsewhere =
        page_count() < kMaxPages || std::any_of(pages_.begin(), pages_.end(), [&](const Page& p) {
          return &p != &target && static_cast<int>(p.size()) < capacity_;
        });
    const bool pushed_out_is_icon =
        slot >= static_cast<int>(target.size()) ? icon != nullptr : target.back() != nullptr;
    if (!room_elsewhere && pushed_out_is_icon) {
      pages_.resize(existing);
      return false;
    }
  }
  slot = std::clamp(slot, 0, static_cast<int>(target.size()));
  target.insert(target.begin() + slot, std::move(icon));
  if (static_cast<int>(target.size()) > capacity_) {
    Slot last = std::move(target.back());
    target.pop_back();
    // A null slot pushed out is discarded; an icon is offered to another page.
    if (last) place_spilled(last, page);
  }
  mark_dirty();
  return true;
}

void IconPage::go_to_page(int page) {
  const int count = page_count();
  if (count == 0) return;
  if (page >= count) {
    // The first page slides in as if it followed the last.
    turn_.jump(-1.0, 0.0);
  } else if (page <= -count) {
    // The mirror of the branch above, for an index at or below minus the page count.
    turn_.jump(1.0, 0.0);
  } else {
    // Other indexes, including negative ones above minus the count, pass to the turn unchanged;
    // page_of wraps them.
    turn_.set_target(page);
  }
  mark_dirty();
}

void IconPage::remove_empty_slots() {
  for (Page& page : pages_) std::erase_if(page, [](const Slot& s) { return s == nullptr; });
}

bool IconPage::save(IconRecordWriter& writer) const {
  // Saves the arranged order, not what is shown, so moves made while editing are written only
  // after commit_edits. The first icon that fails to save stops the whole save.
  for (size_t p = 0; p < arranged_.size(); ++p)
    for (const PageIcon* icon : arranged_[p])
      if (!icon->save(writer, static_cast<int32_t>(p))) return false;
  return true;
}

void IconPage::set_portrait(bool portrait) {
  portrait_ = portrait;
  for (Page& page : pages_)
    for (Slot& slot : page)
      if (slot) {
        slot->show_bottom_node(portrait);
        slot->invalidate_layout();
      }
  if (dragged_) dragged_->show_bottom_node(portrait);
  for (Slot& slot : unplaced_) slot->show_bottom_node(portrait);
  if (removed_) removed_->show_bottom_node(portrait);
  if (bottom_panel_) bottom_panel_->set_visible(portrait);
  // Landscape drops the maximum border to 0; portrait restores the skin's border.
  set_borders(border_min(), portrait ? skin_border_max_ : Point{0, 0});
  invalidate_layout();
  mark_dirty();
}

// ---- geometry ---------------------------------------------------------------------

Point IconPage::slot_position(int slot) const {
  // Slots run row by row: with 4 columns, slot 6 sits in column 2, row 1.
  return {cell_width() * (slot % columns_), cell_height() * (slot / columns_)};
}

int IconPage::slot_at(Point local) const {
  // Cells count as at least 1 pixel, so the divisions below never divide by zero.
  const int cw = std::max(1, cell_width()), ch = std::max(1, cell_height());
  const int column = std::clamp(local.x / cw, 0, columns_ - 1);
  // The column is clamped both ways, but the row only from above; a negative row yields the column
  // alone.
  const int row = std::min(local.y / ch, rows_ - 1);
  return row < 0 ? column : column + columns_ * row;
}

double IconPage::icon_x(int page, const PageIcon& icon) const {
  // The page's distance from the view, the short way round the ring.
  double d = page - turn_.position();
  const int n = page_count();
  // Subtracting n times the rounded d / n keeps d within half a ring. With 3 pages, page 0 at
  // position 2.8 gives d = -2.8, which becomes 0.2.
  if (n > 0) d -= n * std::floor(d / n + 0.5);
  return d * width() + icon.offset_x;
}

PageIcon* IconPage::icon_at(Point local, int* page_out, int* slot_out) const {
  // Hit tests use the page being turned to, so a tap during a turn lands on the destination page.
  const int page = target_page(), slot = slot_at(local);
  // Null for a gap, for a point past the page's last slot, and for a page past the end, including
  // when there are no pages.
  if (page >= page_count() || slot >= static_cast<int>(pages_[page].size())) return nullptr;
  if (page_out) *page_out = page;
  if (slot_out) *slot_out = slot;
  return pages_[page][slot].get();
}

// ---- the frame --------------------------------------------------------------------

bool IconPage::approach(PageIcon& icon, double x, double y, double step) {
  const double dx = x - icon.offset_x, dy = y - icon.offset_y;
  // Returns false when the icon is already in place, so callers can tell whether anything moved.
  if (dx == 0.0 && dy == 0.0) return false;
  const double distance = std::hypot(dx, dy);
  // Within one step the icon lands exactly, so an infinite step always lands.
  if (distance <= step) {
    icon.offset_x = x, icon.offset_y = y;
  } else {
    icon.offset_x += dx / distance * step;
    icon.offset_y += dy / distance * step;
  }
  return true;
}

void IconPage::tick(double seconds) {
  Element::tick(seconds);
  // Icons added outside editing are shown before anything moves.
  if (!unplaced_.empty() && !drag_mode_) show_arrangement();
  tracker_.update(seconds);
  bool moved = false;
  if (turn_.glide(seconds)) {
    moved = true;
  }
  if (enter_held_ >= 0.0) {
    // A held Enter: long enough, and editing starts with the icon picked up.
    enter_held_ += seconds;
    // A long Enter starts editing and picks up the focused icon at once; enter_held_ is reset so
    // the release does not also press the icon.
    if (enter_held_ > kLongPress) {
      enter_held_ = -1.0;
      if (!drag_mode_) enter_drag_mode();
      pick_up_focused();
    }
    mark_dirty();
  }
  // A touch held past kLongPress first only starts editing. The icon under the finger is picked up
  // on a later tick, while the finger is still held.
  if (tracker_.down() && tracker_.hold_time() > kLongPress) {
    if (!drag_mode_)
      enter_drag_mode();
    else if (!dragged_)
      pick_up(finger_);
  }
  // The frame count drives the wobble in draw.
  ++frame_;
  const int cw = cell_width(), ch = cell_height();
  const double step = kIconSpeed * seconds;
  bool icon_dirty = false;
  const auto settle = [&](PageIcon& icon) {
    // Layout runs when the cell size has changed or the icon asks for it.
    if (icon.width() != cw || icon.height() != ch || icon.layout_pending()) layout_root(icon, cw, ch);
    icon.tick(seconds);
    icon_dirty |= icon.dirty();
  };
  // Placing waits for the page's size: before it every slot is at 0, 0.
  const bool place = place_at_slots_ && cw > 0 && ch > 0;
  // Placing happens once: the first tick with a real cell size snaps every icon in view to its
  // slot.
  if (place) place_at_slots_ = false;
  // Only the pages in sight are ticked and move; the icons of the others
  // wait in their places and catch up when they come into view.
  for (int p = 0; p < page_count(); ++p) {
    Page& page = pages_[p];
    const bool seen = page_in_view(p);
    for (size_t i = 0; i < page.size(); ++i) {
      if (!page[i]) continue;
      PageIcon& icon = *page[i];
      if (!seen) {
        if (icon.in_view()) icon.set_in_view(false);
        continue;
      }
      const Point at = slot_position(static_cast<int>(i));
      if (!icon.in_view()) {
        // Whatever moved out of sight is in its place when it shows.
        icon.offset_x = at.x, icon.offset_y = at.y;
        icon.set_in_view(true);
      }
      settle(icon);
      // An infinite step snaps an icon to its slot instead of gliding.
      moved |= approach(icon, at.x, at.y, place ? std::numeric_limits<double>::infinity() : step);
    }
  }
  if (dragged_) {
    settle(*dragged_);
    // The dragged icon hangs centred under the finger, with the finger three quarters of the way
    // down; carry_to_focus reverses this to put the icon on a cell.
    moved |= approach(*dragged_, finger_.x - dragged_->width() / 2.0,
                      finger_.y - dragged_->height() * 3.0 / 4.0, step);
  }
  if (moved || drag_mode_ || icon_dirty) mark_dirty();
  const int current = current_page();
  for (int i = 0; i < kMaxPages; ++i) {
    Dot& dot = dots_[i];
    if (!dot.dot) continue;
    dot.dot->set_visible(i < page_count());
    // State 1 marks the current page's dot and 0 the others; a state the skin lacks is not set.
    const size_t state = i == current ? 1 : 0;
    if (dot.state->current_state() != state && state < dot.state->state_count())
      dot.state->set_state(state, false);
  }
}

void IconPage::notice_icon_changes() {
  const auto changed = [](const Slot& icon) { return icon && (icon->dirty() || icon->layout_pending()); };
  // Only the dragged icon, or icons on pages in view, can mark the page dirty.
  bool any = dragged_ && (dragged_->dirty() || dragged_->layout_pending());
  // A change out of sight shows when its page comes into view.
  for (int p = 0; p < page_count() && !any; ++p)
    any = page_in_view(p) && std::any_of(pages_[p].begin(), pages_[p].end(), changed);
  if (any) mark_dirty();
}

void IconPage::draw(RenderSurface& surface, Point origin) {
  Element::draw(surface, origin);
  const ClipScope scope(surface, origin, {width(), height()});
  const Rect clip = surface.clip();
  // The ring is the width of all pages side by side; positions are wrapped into it so that the
  // last and first pages join.
  const double ring = static_cast<double>(page_count()) * width();
  const auto draw_at = [&](PageIcon& icon, double x, double y) {
    const int ix = origin.x + static_cast<int>(std::lround(x)),
              iy = origin.y + static_cast<int>(std::lround(y));
    if (Rect{ix, iy, icon.width(), icon.height()}.intersected(clip).empty()) {
      // Out of sight counts as drawn: a change there needs no frame.
      icon.clear_dirty();
      return;
    }
    icon.set_screen_origin({ix, iy});
    draw_element(icon, surface, {ix, iy});
  };
  for (int p = 0; p < page_count(); ++p) {
    // A page out of sight is not drawn; its icons are when it shows.
    if (!page_in_view(p)) continue;
    const Page& page = pages_[p];
    for (size_t i = 0; i < page.size(); ++i) {
      PageIcon* icon = page[i].get();
      if (!icon) continue;
      double x = (p - turn_.position()) * width() + icon->offset_x, y = icon->offset_y;
      if (drag_mode_) {
        // Eight wobble phases 45 degrees apart on a circle of 1.3 pixels, offset by 27 per slot so
        // neighbours differ; the phase advances one step each tick.
        const int k = static_cast<int>((frame_ + 27 * static_cast<int64_t>(i)) % 8);
        const double phi = k * std::numbers::pi / 4.0;
        x += 1.3 * std::sin(phi);
        y += 1.3 * std::cos(phi);
      }
      if (ring > 0) {
        x = std::fmod(x, ring);
        if (x < 0) x += ring;
        // An icon crossing the ring's end is drawn from the left edge instead: with ring 720,
        // width 60 and x 690, x becomes -30.
        if (x + icon->width() > ring) x -= ring;
      }
      draw_at(*icon, x, y);
    }
  }
  // The focus mark is drawn over the page icons, and the dragged icon over everything.
  draw_focus(surface, origin);
  if (dragged_) draw_at(*dragged_, dragged_->offset_x, dragged_->offset_y);
}

void IconPage::visit_drawn_parts(const DrawnPartVisitor& visit) const {
  const Rect view{x(), y(), width(), height()};
  for (int p = 0; p < page_count(); ++p) {
    for (const Slot& icon : pages_[p]) {
      if (!icon) continue;
      // Positions take the short way round the ring, as icon_x does, rather than draw's wrapping.
      // The last argument tells whether the icon overlaps the element.
      const Point at{x() + static_cast<int>(std::lround(icon_x(p, *icon))),
                     y() + static_cast<int>(std::lround(icon->offset_y))};
      visit(*icon, at, !Rect{at.x, at.y, icon->width(), icon->height()}.intersected(view).empty());
    }
  }
  // The dragged icon is always reported as visible.
  if (dragged_)
    visit(*dragged_,
          {x() + static_cast<int>(std::lround(dragged_->offset_x)),
           y() + static_cast<int>(std::lround(dragged_->offset_y))},
          true);
}

// ---- the pointer ------------------------------------------------------------------

void IconPage::send_to_captured(PointerEvent event) {
  if (!captured_icon_) return;
  // The cancel sentinel is passed on unchanged; other coordinates become relative to the icon's
  // screen origin.
  if (!(event.cancelled && event.x == kNoPointerUp)) {
    const Point origin = captured_icon_->screen_origin();
    event.x -= origin.x;
    event.y -= origin.y;
  }
  captured_icon_->pointer_event(event);
}

void IconPage::cancel_captured() {
  if (!captured_icon_) return;
  // A cancelled lift at the sentinel point tells the icon the press ended without a release on it.
  PointerEvent lift;
  lift.x = lift.y = kNoPointerUp;
  lift.cancelled = true;
  captured_icon_->pointer_event(lift);
  captured_icon_ = nullptr;
}

void IconPage::enter_drag_mode() {
  // The pressed icon's press is ended as cancelled before editing starts.
  cancel_captured();
  if (!unplaced_.empty()) show_arrangement();
  // The shown order at the start of editing; commit_edits compares against it to tell moves from
  // deletes.
  edit_start_ = icons_of(pages_);
  drag_mode_ = true;
  for (Page& page : pages_)
    for (Slot& slot : page)
      if (slot) slot->show_delete_badge(true);
  if (page_count() < kMaxPages) {
    // A fresh page at the end, so that icons can be moved to a new page.
    turn_.jump(current_page(), target_page());
    pages_.emplace_back();
  }
  log() << u"make_dirty life_cycle 2\n";
  mark_dirty();
}

void IconPage::pick_up(Point local) {
  int page = 0, slot = 0;
  PageIcon* icon = icon_at(local, &page, &slot);
  if (!icon) return;
  // From here on its offset is relative to the element, not to its page.
  icon->offset_x = icon_x(page, *icon);
  // Moving the icon out leaves a null gap in its page until make_room or drop removes gaps.
  dragged_ = std::move(pages_[page][slot]);
  // The slot it came from, used by put_back when a drop is refused.
  dragged_from_page_ = page;
  dragged_from_slot_ = slot;
  log() << u"make_dirty life_cycle 3\n";
  mark_dirty();
}

void IconPage::make_room(Point local) {
  // make_room runs on every move, so the gap opened last time is removed before a new one opens,
  // and the gap follows the finger.
  remove_empty_slots();
  const int page = target_page();
  // The gap goes at most just after the page's last icon, and never past capacity.
  const int slot = std::clamp(slot_at(local), 0, std::min(icon_count(page), capacity_));
  Slot room;
  place(page, slot, room);  // refused behind the tenth page's last slot: no room there
}

void IconPage::drop() {
  remove_empty_slots();
  const int page = target_page();
  const int slot = std::clamp(slot_at(finger_), 0, std::min(icon_count(page), capacity_));
  // Back to an offset relative to its page, so that it glides into the slot.
  double d = page - turn_.position();
  if (const int n = page_count(); n > 0) d -= n * std::floor(d / n + 0.5);
  const double element_x = dragged_->offset_x;
  // The reverse of pick_up: the element offset becomes a page offset again.
  dragged_->offset_x = element_x - d * width();
  if (place(page, slot, dragged_)) {
    // A drop on the last page adds a fresh empty page, so there is always one to move icons to
    // while editing.
    if (page == page_count() - 1 && page_count() < kMaxPages) pages_.emplace_back();
  } else {
    put_back(dragged_);
  }
  dragged_.reset();
  mark_dirty();
}

void IconPage::put_back(Slot& icon) {
  const int from = dragged_from_page_;
  // First it tries its own page at its old slot, capped to the last slot that does not spill; then
  // the end of the first page with room.
  if (from < page_count() &&
      place(from, std::clamp(dragged_from_slot_, 0, std::min(icon_count(from), capacity_ - 1)), icon))
    return;
  for (int q = 0; q < page_count() && icon; ++q)
    if (icon_count(q) < capacity_) place(q, icon_count(q), icon);
  // Never lost: with every page full (which cannot happen while it was out
  // of one) the last page keeps it past its grid.
  if (icon && !pages_.empty()) pages_.back().push_back(std::move(icon));
}

bool IconPage::pointer_event(const PointerEvent& event) {
  const Point local{event.x - x(), event.y - y()};
  tracker_.feed(event);
  // The sentinel point of a cancelled lift does not move the finger.
  if (!event.cancelled || event.x != kNoPointerUp) finger_ = local;
  // A press without movement.
  if (event.down && !event.move) {
    hide_focus();
    if (drag_mode_) {
      // In editing, a press only arms a delete tap; the release decides what happens.
      delete_tap_ = true;
      delete_tap_point_ = local;
      delete_tap_time_ = event.time;
    } else if (PageIcon* icon = icon_at(local)) {
      captured_icon_ = icon;
      int page = 0, slot = 0;
      // Called again to learn the page and slot. The screen origin set from them makes
      // send_to_captured's coordinates local to the icon.
      icon_at(local, &page, &slot);
      icon->set_screen_origin({x() + static_cast<int>(std::lround(icon_x(page, *icon))),
                               y() + static_cast<int>(std::lround(icon->offset_y))});
      send_to_captured(event);
      log() << u"make_dirty mouse_button 1\n";
    }
    mark_dirty();
    return true;
  }
  // Down events with movement are taken without any action.
  if (event.down) return true;
  // The release.
  if (drag_mode_ && delete_tap_ && !event.cancelled && event.time - delete_tap_time_ < kDeleteTapMs) {
    delete_tap_ = false;
    int page = 0, slot = 0;
    if (PageIcon* icon = icon_at(local, &page, &slot)) {
      const Point inside{local.x - static_cast<int>(std::lround(icon_x(page, *icon))),
                         local.y - static_cast<int>(std::lround(icon->offset_y))};
      if (icon->hit_delete_badge(inside)) {
        // The capture is dropped first, so no release goes to the removed icon.
        if (captured_icon_ == icon) captured_icon_ = nullptr;
        remove_icon(page, slot);
        return true;
      }
    }
  }
  delete_tap_ = false;
  if (captured_icon_) {
    send_to_captured(event);
    captured_icon_ = nullptr;
    log() << u"make_dirty mouse_button 2\n";
  }
  if (dragged_) {
    drop();
    log() << u"make_dirty force_drop\n";
    return true;
  }
  // The finger's speed in pixels is passed on in page widths.
  turn_.release(width() > 0 ? tracker_.vx() / width() : 0.0);
  mark_dirty();
  return true;
}

void IconPage::pointer_move(Point p) {
  const Point local{p.x - x(), p.y - y()};
  finger_ = local;
  tracker_.feed(tracker_.move_at(p));
  const Point step = tracker_.last_step();
  if (dragged_) {
    dragged_->offset_x += step.x;
    dragged_->offset_y += step.y;
    // Each entry into an edge band turns one page; the finger must leave the band and enter again
    // to turn the next.
    if (local.x < kEdgeBand) {
      if (edge_armed_) turn_.set_target(turn_.target() - 1.0), edge_armed_ = false;
    } else if (local.x > width() - kEdgeBand) {
      if (edge_armed_) turn_.set_target(turn_.target() + 1.0), edge_armed_ = false;
    } else {
      edge_armed_ = true;
    }
    make_room(local);
  } else if (tracker_.down() && width() > 0) {
    // A finger moving left advances the position, by the distance it moved in page widths.
    turn_.drag(-static_cast<double>(step.x) / width(), page_count());
    if (captured_icon_) {
      const Point origin = captured_icon_->screen_origin();
      captured_icon_->pointer_move({p.x - origin.x, p.y - origin.y});
      // A finger that travels is a scroll, not a tap.
      if (step.x * step.x + step.y * step.y > 10) cancel_captured();
    }
  }
  mark_dirty();
}

// ---- editing ends -------------------------------------------------------------------

void IconPage::stop_drag_mode() {
  carrying_ = false;
  enter_held_ = -1.0;
  turn_.jump(current_page(), target_page());
  // A carried icon is dropped before empty pages are removed.
  if (dragged_) drop();
  int view = current_page();
  // Runs back to front, so erasing keeps the lower indexes valid. Each removed page before the one
  // in view shifts the position by one: with view 3 and pages 1 and 4 empty, the view ends at 2.
  for (int q = page_count() - 1; q >= 0; --q) {
    if (icon_count(q) != 0) continue;
    pages_.erase(pages_.begin() + q);
    if (q < view) {
      // The page in view keeps its place on the screen.
      turn_.shift(-1.0);
      --view;
    }
  }
  drag_mode_ = false;
  for (Page& page : pages_)
    for (Slot& slot : page)
      if (slot) slot->show_delete_badge(false);
  commit_edits();
  if (page_count() == 0)
    turn_.jump(0.0, 0.0);
  else
    turn_.set_target(std::clamp(std::floor(turn_.target()), 0.0, static_cast<double>(page_count() - 1)));
  log() << u"make_dirty stop_drag_mode\n";
  mark_dirty();
}

void IconPage::commit_edits() {
  // Icons deleted while editing are taken out of the start snapshot, so only moves make the two
  // orders differ.
  Arrangement shown = icons_of(pages_);
  std::unordered_set<const PageIcon*> present;
  for (const auto& icons : shown) present.insert(icons.begin(), icons.end());
  Arrangement before;
  for (const auto& icons : edit_start_) {
    std::vector<PageIcon*> kept;
    for (PageIcon* icon : icons)
      if (present.contains(icon)) kept.push_back(icon);
    if (!kept.empty()) before.push_back(std::move(kept));
  }
  edit_start_.clear();
  if (shown != before) {
    // The user moved icons on this grid: what they see is their arrangement.
    arranged_ = std::move(shown);
    arranged_capacity_ = 0;
    set_arranged_capacity(capacity_);
  } else {
    // Only deletes (or nothing): the arrangement keeps its own grid.
    std::erase_if(arranged_, [](const auto& icons) { return icons.empty(); });
  }
  // The shown pages are rebuilt from the arrangement, splitting any page that is now over the
  // grid.
  show_arrangement();
}

void IconPage::remove_icon(int page, int slot) {
  Slot icon = std::move(pages_[page][slot]);
  // The slot is erased, not left as a gap, so the icons after it move up.
  pages_[page].erase(pages_[page].begin() + slot);
  removed_page_ = page;
  removed_slot_ = slot;
  removed_arranged_page_ = removed_index_ = 0;
  // The icon's arranged place is remembered for undo; it stays 0, 0 when the icon was not
  // arranged.
  for (size_t a = 0; a < arranged_.size(); ++a) {
    const auto it = std::find(arranged_[a].begin(), arranged_[a].end(), icon.get());
    if (it == arranged_[a].end()) continue;
    removed_arranged_page_ = static_cast<int>(a);
    removed_index_ = static_cast<int>(it - arranged_[a].begin());
    arranged_[a].erase(it);
    break;
  }
  // Only the last removed icon is kept; any removed before it is destroyed here.
  removed_ = std::move(icon);
  mark_dirty();
  // The listener runs after the icon has left both orders, and sees it through removed_.
  if (removed_listener_) removed_listener_(*removed_);
}

bool IconPage::undo_remove() {
  if (!removed_) return false;
  Slot icon = std::move(removed_);
  icon->set_visible(true);
  icon->show_bottom_node(portrait_);
  icon->show_delete_badge(drag_mode_);
  // The arranged page is clamped into the ring, and empty pages are added up to it.
  const int a = std::clamp(removed_arranged_page_, 0, kMaxPages - 1);
  if (arranged_.size() <= static_cast<size_t>(a)) arranged_.resize(static_cast<size_t>(a) + 1);
  auto& icons = arranged_[a];
  icons.insert(icons.begin() + std::clamp(removed_index_, 0, static_cast<int>(icons.size())), icon.get());
  // A page filled meanwhile with nowhere to push to keeps it past its grid:
  // the pages shown go on over the next page.
  spill_arranged(a);
  if (drag_mode_) {
    // In editing, the icon also returns to its shown place, clamped to the pages and icons there
    // now. If that is refused, the last page keeps it past its grid.
    const int page = std::clamp(removed_page_, 0, std::max(0, page_count() - 1));
    if (!place(page, std::min(removed_slot_, icon_count(page)), icon)) {
      if (pages_.empty()) pages_.emplace_back();
      pages_.back().push_back(std::move(icon));
    }
  } else {
    unplaced_.push_back(std::move(icon));
    show_arrangement();
  }
  mark_dirty();
  return true;
}

// ---- the keyboard focus ---------------------------------------------------------------

int IconPage::focus_cells(int page) const {
  const int icons = icon_count(page);
  // While carrying, the cell after the last icon can take focus too, unless the page is full: 5
  // icons on a 12-slot page give 6 cells, and 12 give 12.
  return carrying_ ? std::min(icons, capacity_ - 1) + 1 : icons;
}

int IconPage::nearest_cell(int page, int column, int row) const {
  const int cells = focus_cells(page);
  if (cells <= 0) return 0;
  const int last = cells - 1;
  // The row is clamped to the last row holding cells, then the result to the last cell: 4 columns,
  // 6 cells, column 3 and row 1 give cell 5.
  row = std::clamp(row, 0, last / columns_);
  return std::min(row * columns_ + std::clamp(column, 0, columns_ - 1), last);
}

void IconPage::clamp_focus() {
  // A negative focus means hidden, and it stays hidden.
  if (focus_ < 0) return;
  const int cells = focus_cells(target_page());
  focus_ = cells <= 0 ? 0 : std::min(focus_, cells - 1);
}

void IconPage::show_focus() {
  // Showing the focus starts at the first cell.
  if (focus_ < 0) focus_ = 0;
  clamp_focus();
  mark_dirty();
}

void IconPage::hide_focus() {
  // A touch takes over: an icon the keys carried now follows the finger.
  carrying_ = false;
  // With nothing to hide and no Enter pending, no redraw is needed.
  if (focus_ < 0 && enter_held_ < 0.0) return;
  focus_ = -1;
  enter_held_ = -1.0;
  mark_dirty();
}

void IconPage::move_focus(int columns, int rows) {
  if (focus_ < 0) {
    // The first arrow key only shows the mark.
    show_focus();
    return;
  }
  clamp_focus();
  const int page = target_page();
  const int column = focus_ % columns_, row = focus_ / columns_;
  if (columns != 0) {
    const int to = column + columns;
    // The focus stays on the page while the column exists and the cell holds an icon, or is the
    // carry cell.
    if (to >= 0 && to < columns_ && row * columns_ + to < focus_cells(page)) {
      focus_ = row * columns_ + to;
    } else {
      // Past the edge: the next page in that direction, entered at its near side.
      go_to_page(page + (columns > 0 ? 1 : -1));
      focus_ = nearest_cell(target_page(), columns > 0 ? 0 : columns_ - 1, row);
    }
  }
  if (rows != 0) {
    const int to = row + rows;
    // A row below with fewer icons takes its last one.
    if (to >= 0 && to < rows_ && to * columns_ < focus_cells(page)) focus_ = nearest_cell(page, column, to);
  }
  // A carried icon follows the focus to its new cell.
  carry_to_focus();
  mark_dirty();
}

void IconPage::carry_to_focus() {
  if (!carrying_ || !dragged_) return;
  const Point cell = slot_position(focus_);
  // The finger's point that puts the icon on the cell (see tick).
  finger_ = {cell.x + cell_width() / 2, cell.y + cell_height() * 3 / 4};
  // make_room opens the gap at that point, just as a finger moving there would.
  make_room(finger_);
}

void IconPage::press_focused() {
  const int page = target_page();
  if (page >= page_count() || focus_ < 0 || focus_ >= static_cast<int>(pages_[page].size())) return;
  PageIcon* icon = pages_[page][focus_].get();
  if (!icon) return;
  // What a tap does: the icon's own button, the events pointing at it.
  icon->set_screen_origin({x() + static_cast<int>(std::lround(icon_x(page, *icon))),
                           y() + static_cast<int>(std::lround(icon->offset_y))});
  icon->on_click(icon->button(), icon->centre());
}

void IconPage::pick_up_focused() {
  // Does nothing without focus, or while an icon is already carried.
  if (focus_ < 0 || dragged_) return;
  const Point cell = slot_position(focus_);
  finger_ = {cell.x + cell_width() / 2, cell.y + cell_height() * 3 / 4};
  pick_up(finger_);
  // pick_up finds nothing on a gap or past the last icon, and carrying then does not start.
  if (!dragged_) return;
  carrying_ = true;
  make_room(finger_);
}

bool IconPage::key_event(const KeyEvent& event) {
  switch (event.code) {
    case key_left:
    case key_right:
    case key_up:
    case key_down:
      // Arrows act on every down event, repeats included.
      if (event.down)
        move_focus(event.code == key_left    ? -1
                   : event.code == key_right ? 1
                                             : 0,
                   event.code == key_up     ? -1
                   : event.code == key_down ? 1
                                            : 0);
      return true;
    case key_enter:
      // Enter acts on the first down only; its release presses the icon unless a long hold has
      // already started editing.
      if (event.down && event.first) {
        if (focus_ < 0) {
          show_focus();
        } else if (drag_mode_) {
          // Editing: Enter drops what it carries, or picks the focused icon up.
          if (carrying_ && dragged_) {
            carrying_ = false;
            drop();
          } else {
            pick_up_focused();
          }
        } else {
          // Outside editing, the press waits for the release or for tick's long-press check.
          enter_held_ = 0.0;
        }
      } else if (!event.down && enter_held_ >= 0.0) {
        enter_held_ = -1.0;
        press_focused();
      }
      mark_dirty();
      return true;
    default:
      return false;
  }
}

void IconPage::draw_focus(RenderSurface& surface, Point origin) {
  if (focus_ < 0 || page_count() == 0 || columns_ <= 0) return;
  clamp_focus();
  // The mark travels with its page while the pages turn.
  double d = target_page() - turn_.position();
  const int n = page_count();
  d -= n * std::floor(d / n + 0.5);
  const Point cell = slot_position(focus_);
  const Rect r{origin.x + static_cast<int>(std::lround(d * width())) + cell.x + 1, origin.y + cell.y + 1,
               cell_width() - 2, cell_height() - 2};
  // A cell under 8 pixels either way leaves no room for the mark, so it is skipped.
  if (r.width < 6 || r.height < 6) return;
  if (!focus_picture_.is_empty()) {
    // The picture is drawn at the inset cell's position and size, with the op chosen at load.
    focus_picture_.draw(surface, {r.x, r.y}, {r.width, r.height}, *focus_op_);
    return;
  }
  // Two pixels wide, the corners cut round.
  const uint8_t red = focus_color_.red, green = focus_color_.green, blue = focus_color_.blue;
  for (int i = 0; i < 2; ++i) {
    const int inset = 2 - i;  // the outer line is cut more at the corners
    fill(surface, {r.x + inset, r.y + i, r.width - 2 * inset, 1}, red, green, blue);
    fill(surface, {r.x + inset, r.y + r.height - 1 - i, r.width - 2 * inset, 1}, red, green, blue);
    fill(surface, {r.x + i, r.y + inset, 1, r.height - 2 * inset}, red, green, blue);
    fill(surface, {r.x + r.width - 1 - i, r.y + inset, 1, r.height - 2 * inset}, red, green, blue);
  }
}

}  // namespace lv
