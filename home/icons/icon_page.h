// "icon_page": the home screen's icons in a ring of at most ten pages laid
// out as a grid. The pages follow the finger, snap to a page or flick to the
// next, and wrap from the last page to the first. A long press enters
// editing: icons wobble, show their delete badges and can be dragged to
// another slot or page, the others making room.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "home/icons/page_icon.h"
#include "skin/element.h"
#include "ui/pointer_tracker.h"

namespace lv {

class IconRecordWriter;
class MultiNodeElement;
class TextElement;

class IconPage : public Element {
 public:
  static constexpr int kMaxPages = 10;
  static constexpr double kScrollSpeed = 4.0;  // pages per second
  static constexpr double kLongPress = 0.5;    // seconds
  static constexpr double kIconSpeed = 800.0;  // pixels per second
  static constexpr int kEdgeBand = 20;         // pixels at each side that flip pages
  static constexpr uint32_t kDeleteTapMs = 500;

  using Slot = std::unique_ptr<PageIcon>;  // null: an empty slot
  using Page = std::vector<Slot>;

  IconPage();
  ~IconPage() override;

  void set_grid(int columns, int rows, int capacity);
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int capacity() const { return capacity_; }

  // Puts the icon (null: an empty slot) at the slot, adding pages up to the
  // page. Refused (false, `icon` left with the caller) behind the last slot
  // of the last possible page, or when no page could take the slot pushed
  // out; otherwise `icon` is taken.
  bool insert(int page, int slot, Slot& icon);
  bool insert(int page, int slot, Slot&& icon) { return insert(page, slot, icon); }
  int icon_count(int page) const;
  int page_count() const { return static_cast<int>(pages_.size()); }
  const std::vector<Page>& pages() const { return pages_; }

  int current_page() const { return page_of(position_); }
  int target_page() const { return page_of(target_); }
  double position() const { return position_; }
  double target() const { return target_; }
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

  // Every icon's record, page by page, slot by slot.
  bool save(IconRecordWriter& writer) const;

  // ---- element operations ----------------------------------------------------
  void load(Properties& properties, NodeRecord record) override;
  void tick(double seconds) override;
  void draw(RenderSurface& surface, Point origin) override;
  void pointer_move(Point p) override;
  // Every icon, with where it shows; those of other pages are out of sight.
  void visit_drawn_parts(const DrawnPartVisitor& visit) const override;
  bool pointer_event(const PointerEvent& event) override;

  int cell_width() const { return columns_ > 0 ? width() / columns_ : 0; }
  int cell_height() const { return rows_ > 0 ? height() / rows_ : 0; }

 private:
  struct Dot {
    Element* dot = nullptr;
    MultiNodeElement* state = nullptr;
  };
  int page_of(double value) const;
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

  std::vector<Page> pages_;
  int columns_ = 4, rows_ = 5, capacity_ = 18;
  double position_ = 0.0, target_ = 0.0;
  bool drag_mode_ = false;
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
};

}  // namespace lv
