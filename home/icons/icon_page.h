// "icon_page": the home screen's icons in a ring of at most ten pages laid
// out as a grid. The pages follow the finger, snap to a page or flick to the
// next, and wrap from the last page to the first. A long press enters
// editing: icons wobble, show their delete badges and can be dragged to
// another slot or page, the others making room.
//
// The user's arrangement (each page's icons in order, and the capacity of
// the grid it was made on) is kept apart from the pages shown: those are a
// reflow of it for the grid set now, so a smaller grid (another skin, a
// window, a scale) never rewrites it and the first grid shows it again
// exactly. Only adding icons and the moves of editing change it.
//
// Without a stylus the pad walks a focus mark over the icons of the page in
// view (the skin's optional "focus" picture, else a frame in "focus_color"):
// past the left or right edge the page turns, Enter taps, a long Enter
// starts editing with the icon picked up, which the pad then carries and
// Enter drops. The mark shows at the first key and goes at the first touch.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gfx/picture.h"
#include "home/icons/page_icon.h"
#include "skin/color.h"
#include "skin/element.h"
#include "ui/kinetic_scroll.h"
#include "ui/pointer_tracker.h"

namespace lv {

class IconRecordWriter;
class MultiNodeElement;
class TextElement;

class IconPage : public Element {
 public:
  static constexpr int kMaxPages = 10;
  static constexpr double kScrollSpeed = PageTurn::kTurnSpeed;  // pages per second
  static constexpr double kLongPress = 0.5;                     // seconds
  static constexpr double kIconSpeed = 800.0;                   // pixels per second
  static constexpr int kEdgeBand = 20;                          // pixels at each side that flip pages
  static constexpr uint32_t kDeleteTapMs = 500;
  // No phone grid holds a hundred icons a page: more in a file is damage.
  static constexpr int kMaxIcons = kMaxPages * 100;

  using Slot = std::unique_ptr<PageIcon>;  // null: an empty slot
  using Page = std::vector<Slot>;

  IconPage();
  ~IconPage() override;

  void set_grid(int columns, int rows, int capacity);
  // The icons held now are drawn at their slots from the next frame on,
  // without travelling there (a rebuilt page after a skin or language
  // switch simply shows them where they were).
  void place_at_slots() { place_at_slots_ = true; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int capacity() const { return capacity_; }

  // Puts the icon at the slot of a shown page, adding pages up to the page;
  // the arrangement takes it at the same place, and an arranged page over
  // its grid pushes its last icon to the first page with room. Refused
  // (false, `icon` left with the caller) behind the last slot of the last
  // possible page, or when no page could take the icon pushed out;
  // otherwise `icon` is taken.
  bool insert(int page, int slot, Slot& icon);
  bool insert(int page, int slot, Slot&& icon) { return insert(page, slot, icon); }
  // Loading: the icon goes to the end of the arranged page as it is, and
  // the pages shown follow at the next set_grid or frame. Refused outside
  // the ring or past kMaxIcons.
  bool append(int page, Slot& icon);

  // The arrangement, page by page (what pages.db keeps), and the capacity
  // of the grid it was made on (0 until a grid or a saved one is known).
  using Arrangement = std::vector<std::vector<PageIcon*>>;
  const Arrangement& arrangement() const { return arranged_; }
  int arranged_capacity() const { return arranged_capacity_; }
  // Never below the fullest arranged page.
  void set_arranged_capacity(int capacity);

  // The last icon deleted with its badge is kept until the next delete or
  // forget_removed, so that it can be put back where it was.
  const PageIcon* removed_icon() const { return removed_.get(); }
  bool undo_remove();
  void forget_removed() { removed_.reset(); }
  void set_removed_listener(std::function<void(const PageIcon&)> listener) {
    removed_listener_ = std::move(listener);
  }
  int icon_count(int page) const;
  int page_count() const { return static_cast<int>(pages_.size()); }
  const std::vector<Page>& pages() const { return pages_; }

  int current_page() const { return page_of(turn_.position()); }
  int target_page() const { return page_of(turn_.target()); }
  double position() const { return turn_.position(); }
  double target() const { return turn_.target(); }
  void go_to_page(int page);

  bool drag_mode() const { return drag_mode_; }
  PageIcon* dragged_icon() const { return dragged_.get(); }
  void stop_drag_mode();
  // The icons are drawn by the page but are not its children, so a change
  // made to them from outside (the periodic refresh) does not reach the
  // page: this marks the page dirty when an icon changed.
  void notice_icon_changes();
  void set_portrait(bool portrait);
  bool portrait() const { return portrait_; }

  // Every icon's record as arranged, page by page, slot by slot.
  bool save(IconRecordWriter& writer) const;

  // ---- element operations ----------------------------------------------------
  void load(Properties& properties, NodeRecord record) override;
  void tick(double seconds) override;
  void draw(RenderSurface& surface, Point origin) override;
  void pointer_move(Point p) override;
  // Every icon, with where it shows; those of other pages are out of sight.
  void visit_drawn_parts(const DrawnPartVisitor& visit) const override;
  bool pointer_event(const PointerEvent& event) override;

  // ---- the keyboard focus --------------------------------------------------------
  // The focused slot of the page in view; -1 while the mark is hidden.
  int focus_slot() const { return focus_; }
  bool focus_shown() const { return focus_ >= 0; }
  // On the first icon of the page in view, unless it shows already.
  void show_focus();
  void hide_focus();
  // By grid cells: past the left or right edge the page turns (wrapping as
  // pages do) and the focus lands on the nearest cell of the same row; past
  // the top or bottom row it stays. An icon carried in editing moves along.
  void move_focus(int columns, int rows);
  // The pad and Enter; other keys are left to the caller. Shows the mark
  // first when it is hidden.
  bool key_event(const KeyEvent& event) override;
  // Whether the focused icon was picked up by the keys (editing).
  bool carrying() const { return carrying_; }

  // Rows of a fixed height (design pixels; 0: the page's height shared out),
  // so that a small screen's last row stays clear of the page dots.
  void set_row_height(int height);
  // The band the page dots take at the bottom, in design pixels.
  int dots_band() const;
  int cell_width() const { return columns_ > 0 ? width() / columns_ : 0; }
  int cell_height() const {
    if (rows_ <= 0) return 0;
    return row_height_ > 0 ? std::min(row_height_ << scale_shift_, height() / rows_) : height() / rows_;
  }

 private:
  struct Dot {
    Element* dot = nullptr;
    MultiNodeElement* state = nullptr;
  };
  int page_of(double value) const;
  // Whether any of the page can show: the page at the position and, while
  // the position is between two, the next; every page while editing (icons
  // travel between them).
  bool page_in_view(int page) const;
  Point slot_position(int slot) const;
  // The slot under a point of the element, on the target page.
  int slot_at(Point local) const;
  // Where an icon sits now relative to the element, before wobble and wrap.
  double icon_x(int page, const PageIcon& icon) const;
  PageIcon* icon_at(Point local, int* page_out = nullptr, int* slot_out = nullptr) const;
  void send_to_captured(PointerEvent event);
  void cancel_captured();
  void enter_drag_mode();
  void pick_up(Point local);
  void remove_empty_slots();
  void make_room(Point local);
  void drop();
  // Somewhere on the pages for an icon a refused drop gave back.
  void put_back(Slot& icon);
  // Moves the offset towards a point by at most `step` pixels; true if it moved.
  static bool approach(PageIcon& icon, double x, double y, double step);
  bool place_spilled(Slot& spilled, int from_page);
  // The shown pages only (editing): the icon or an empty slot at the slot,
  // a full page pushing its last slot out.
  bool place(int page, int slot, Slot& icon);
  // Where the slot of a shown page stands in the arrangement.
  void arranged_place(int page, int slot, int& arranged_page, int& index) const;
  // An arranged page over its grid gives its last icon to the first page
  // with room, else to a new page; false when no page can take it.
  bool spill_arranged(int page);
  // The shown pages again from the arrangement and the grid.
  void show_arrangement();
  // Editing ends: its moves become the arrangement.
  void commit_edits();
  void remove_icon(int page, int slot);
  // The cells the focus may rest on in the page: its icons, and while an
  // icon is carried the slot after them.
  int focus_cells(int page) const;
  // The nearest cell of the page to (column, row).
  int nearest_cell(int page, int column, int row) const;
  void clamp_focus();
  // The carried icon follows the focus and the others make room.
  void carry_to_focus();
  void press_focused();
  void pick_up_focused();
  void draw_focus(RenderSurface& surface, Point origin);

  // Where each shown page begins in the arrangement.
  struct Origin {
    int page = 0, index = 0;
  };

  std::vector<Page> pages_;  // as shown
  std::vector<Origin> origins_;
  Arrangement arranged_;
  int arranged_capacity_ = 0;
  std::vector<Slot> unplaced_;  // appended, not shown yet
  Arrangement edit_start_;      // the pages shown when editing began
  Slot removed_;
  int removed_page_ = 0, removed_slot_ = 0, removed_arranged_page_ = 0, removed_index_ = 0;
  std::function<void(const PageIcon&)> removed_listener_;
  int columns_ = 4, rows_ = 5, capacity_ = 18;
  PageTurn turn_;
  bool drag_mode_ = false;
  bool place_at_slots_ = false;
  Slot dragged_;
  int dragged_from_page_ = 0, dragged_from_slot_ = 0;
  int64_t frame_ = 0;
  PageIcon* captured_icon_ = nullptr;
  bool edge_armed_ = true;
  bool delete_tap_ = false;
  Point delete_tap_point_;
  uint32_t delete_tap_time_ = 0;
  bool portrait_ = true;
  Point finger_;  // the last pointer position, relative to the element
  PointerTracker tracker_;
  Element* bottom_panel_ = nullptr;
  std::array<Dot, kMaxPages> dots_{};
  Point skin_border_max_;
  int row_height_ = 0;
  int scale_shift_ = 0;
  int focus_ = -1;
  double enter_held_ = -1.0;  // seconds Enter is down on the focus; -1: up
  bool carrying_ = false;
  PictureView focus_picture_;
  const RowOp* focus_op_ = nullptr;
  Color focus_color_{255, 204, 51, 255};
};

}  // namespace lv
