// The lock screen: a controller over the main form's "lockpanel" (a clock
// "time", the date "monthyear", the "slider" dragged to the end of its track
// to unlock, and the hint "text"). Each lock and unlock is announced to other
// programs as one byte (16 locked, 17 unlocked) on the device's message
// queue "NELM/Lumivale".
#pragma once

#include <cstdint>

#include "base/events.h"
#include "ui/button_element.h"

namespace lv {

class Properties;
class TextElement;

// What locking asks of the rest of the main form.
class LockHost {
 public:
  // Before the panel shows or hides: hide the drag hint and capture the
  // hardware keys while locked (the application's game input).
  virtual void on_lock_changing(bool locked) = 0;
  // After: end icon dragging, tell the open screens (the `locking` event),
  // show page 0, disable (locked) or enable the pages, close the popup menu,
  // and in windowed mode show the taskbar exactly when unlocked.
  virtual void on_lock_changed(bool locked) = 0;

 protected:
  ~LockHost() = default;
};

class LockScreen final : public ButtonListener {
 public:
  static constexpr uint8_t kLockedMessage = 16;
  static constexpr uint8_t kUnlockedMessage = 17;
  static constexpr int kSpringStep = 10;  // pixels per frame back towards the start

  // `root` is the main form's root; the panel and its parts are required
  // (a missing one throws the node-not-found error).
  LockScreen(LockHost& host, Properties& properties, Element& root);

  // Finds the parts again after the skin was rebuilt; the panel starts hidden.
  void bind(Element& root);

  // Locks (shows the panel, captures the keys) or unlocks; with the lock
  // screen disabled only the message goes out.
  void lock(bool on);
  bool locked() const;
  bool enabled() const { return enabled_; }
  void set_enabled(bool on) { enabled_ = on; }

  // The start word "lockup" and the lock-state notice.
  void on_lock_state_changed();
  // "time" and "monthyear" from the clock, while the panel shows.
  void refresh_lock_texts();
  // The per-frame step: a released slider travels back to its start.
  void tick();
  // The keypad unlock of phones without a stylus: the left soft key, then
  // "*" (the hint says so in between); any other key starts over.
  void key_event(const KeyEvent& event);
  bool key_unlock_armed() const { return armed_; }
  // A phone without a stylus: the hint names the keys instead of the slider.
  void set_keypad_hint(bool on);

  // Writes one byte to the lock queue; false when it could not be written.
  static bool post_lock_message(uint8_t message);

  Element& panel() const { return *panel_; }
  ButtonElement& slider() const { return *slider_; }
  int32_t slider_x() const { return current_x_; }
  int32_t slider_start() const { return start_x_; }

  // ---- ButtonListener ---------------------------------------------------------
  bool on_click(ButtonElement&, Point) override { return true; }
  Point on_drag(ButtonElement& button, Point position, Point delta) override;

 private:
  void move_slider(int32_t x);
  // The root coordinate of an element's left edge.
  static int32_t root_x(const Element& element);

  LockHost& host_;
  Properties& properties_;
  Element* root_ = nullptr;
  Element* panel_ = nullptr;
  TextElement* time_ = nullptr;
  TextElement* month_year_ = nullptr;
  ButtonElement* slider_ = nullptr;
  TextElement* text_ = nullptr;
  bool enabled_ = true;
  int32_t start_x_ = 0;
  int32_t current_x_ = 0;
  bool armed_ = false;  // the left soft key was pressed
  bool keypad_hint_ = false;
  void show_hint();
};

}  // namespace lv
