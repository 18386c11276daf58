// "vlist": a vertical list of which only the visible items exist as
// elements. A provider makes items on demand from their index; the content
// scrolls kinetically under the finger with springy edges, a keyboard cursor
// glides from item to item as a highlight picture, and activation goes back to
// the provider. Menus and most screens are built on it.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "gfx/picture.h"
#include "skin/element.h"
#include "ui/kinetic_scroll.h"
#include "ui/pointer_tracker.h"

namespace lv {

class ListElement;

// An element the list shows for one index. It is laid out in its own
// coordinates (its top-left at 0, 0) and placed by the list when drawn.
class ListItem : public Element {
 public:
  // Called whenever the item is given its index: when it is made and when
  // the list refreshes it (`again` set).
  virtual void bind(ListElement& list, bool again);

  // -1 until bound, and again once the item is marked for removal.
  int index() const { return index_; }
  // The keyboard cursor only rests on items that are stops.
  bool cursor_stop() const { return cursor_stop_; }
  void set_cursor_stop(bool stop) { cursor_stop_ = stop; }

 private:
  friend class ListElement;
  int index_ = -1;
  bool cursor_stop_ = true;
};

class ListProvider {
 public:
  virtual ~ListProvider() = default;
  virtual void item_activated(ListElement& list, int index) = 0;
  // A new item for the index, or null when the index no longer exists (the
  // list then shrinks by one).
  virtual std::unique_ptr<ListItem> create_item(ListElement& list, int index) = 0;
};

class ListElement : public Element {
 public:
  static constexpr double kMaxFlingSpeed = KineticScroll::kMaxFlingSpeed;  // pixels per second
  static constexpr double kCursorStep = 200.0;                             // cursor speed per key press
  static constexpr double kCursorMinSpeed = 50.0;                          // the cursor brakes down to this
  static constexpr double kResizeSpeed = 200.0;                            // items grow and shrink this fast
  static constexpr double kSettleSpeed = KineticScroll::kSettleSpeed;      // onto its edge

  ListElement();
  ~ListElement() override;

  void load(Properties& properties, NodeRecord record) override;
  void shown_changed(bool shown) override;
  void tick(double seconds) override;
  void draw(RenderSurface& surface, Point origin) override;
  void layout_x() override;
  void layout_y() override;
  void measure_height(Measure& range) override;
  void pointer_move(Point p) override;
  bool pointer_event(const PointerEvent& event) override;
  bool key_event(const KeyEvent& event) override;

  // Not owned. Resets the list with its current count.
  void set_provider(ListProvider* provider);
  ListProvider* provider() const { return provider_; }
  // Drops every item and starts at the top with `count` items.
  void reset(int count);
  // Starts over with the item at the top (ignored while an item is pressed).
  void scroll_to(int index);
  // The provider's data lost the index: its item shrinks away, the items
  // after it move up one index.
  void remove_index(int index);
  // Binds the live item(s) again.
  void refresh(int index);
  void refresh_all();
  // The item shown with "#vlist_selected"; -1 for none.
  void set_selected(int index);
  int selected() const { return selected_; }

  int count() const { return count_; }
  int before() const { return before_; }
  int next() const { return next_; }
  double scroll() const { return scroll_; }
  void set_scroll(double scroll);
  double velocity() const { return kinetic_.velocity(); }
  void set_velocity(double velocity) { kinetic_.set_velocity(velocity); }
  int content_height() const { return content_; }
  double cursor() const { return cursor_; }
  double cursor_speed() const { return cursor_speed_; }
  bool grows() const { return grow_; }
  int scroll_border_min() const { return border_top_; }
  int scroll_border_max() const { return border_bottom_; }
  const PointerTracker& tracker() const { return tracker_; }

  // The live items, top to bottom, with the height each takes now.
  // The live items, where the list draws them.
  void visit_drawn_parts(const DrawnPartVisitor& visit) const override;
  size_t live_count() const { return live_.size(); }
  ListItem& live_item(size_t i) const { return *live_[i].item; }
  double live_height(size_t i) const { return live_[i].height; }
  // The live item with the index, or null.
  ListItem* item_at_index(int index) const;
  // The live item under a point in root coordinates, or null.
  ListItem* item_at(Point p) const;
  ListItem* pressed_item() const { return pressed_; }

  // The highlight's top and height in root coordinates at a cursor position;
  // false when there is no stop to place it by.
  bool highlight_rect(double cursor, double& top, double& height) const;

 private:
  struct Live {
    std::unique_ptr<ListItem> item;
    double height = 0.0;  // animated towards the item's laid-out height
    int extent() const { return static_cast<int>(height); }
  };
  struct Stop {
    int index;
    double top;
    double height;
  };

  double viewport() const;
  // The space left below the last item above the bottom border; positive
  // when the content is pulled up beyond its end.
  double gap_below() const;
  // How far the content is pulled past its start and end borders.
  Overshoot overshoot() const;
  bool start_shown() const { return before_ == -1; }
  bool end_shown() const { return next_ == count_; }

  void fill_window();
  void prepend_while_room();
  bool take_item(int index, bool at_front);
  void bind_item(ListItem& item, bool again);
  void apply_visuals(ListItem& item) const;
  void apply_all_visuals() const;
  void drop_front();
  void drop_back();
  void clear_items();

  void on_press(const PointerEvent& event);
  void on_move(const PointerEvent& event);
  void on_release(const PointerEvent& event);
  PointerEvent in_item(const PointerEvent& event, const ListItem& item) const;
  int item_top(const ListItem& item) const;
  // Forgets the pressed item; one that took the pointer itself is sent a
  // cancelled release.
  void cancel_press();

  void tick_heights(double seconds);
  void apply_friction_and_springs(double seconds);
  void glide(double seconds);
  std::vector<Stop> stops() const;
  double cursor_from_top(double top) const;
  // The first and last stops of which a pixel lies between the borders.
  int first_visible_stop() const;
  int last_visible_stop() const;

  ListProvider* provider_ = nullptr;
  std::deque<Live> live_;
  int count_ = 0;
  int before_ = -1;
  int next_ = 0;
  double scroll_ = 0.0;
  KineticScroll kinetic_;
  int content_ = 0;
  double cursor_ = -1.0;
  double cursor_speed_ = 0.0;
  int selected_ = -1;
  ListItem* pressed_ = nullptr;
  bool pressed_took_pointer_ = false;
  PointerTracker tracker_;
  int previous_height_ = 0;
  bool refill_after_layout_ = false;

  int border_top_ = 0;
  int border_bottom_ = 0;
  bool grow_ = false;
  PictureView highlight_;
  const RowOp* highlight_op_ = &copy_op();
};

}  // namespace lv
