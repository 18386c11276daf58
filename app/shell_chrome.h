// The shell's parts around the program's window: the soft-key bar below it,
// the taskbar above it and the input panel, and so the rectangle the forms
// are drawn in when they are drawn in the window.
#pragma once

#include "base/display_config.h"
#include "gfx/geometry.h"
#include "platform/window/window.h"

namespace lv {

class ShellChrome {
 public:
  // Reads the input panel's last state.
  ShellChrome();
  ~ShellChrome();
  ShellChrome(const ShellChrome&) = delete;
  ShellChrome& operator=(const ShellChrome&) = delete;

  const DisplayConfig& screen() const { return screen_; }
  void read_screen() { screen_ = current_display_config(); }
  // Reads the screen's configuration again; true when its metrics changed.
  bool update_screen();

  // The bar only gives the shell something to show: the program draws its
  // own soft-key labels and takes both soft keys through the override.
  void create_soft_key_bar(platform::WindowHandle owner);
  void destroy_soft_key_bar();
  void set_soft_key_bar_visible(bool visible) { soft_key_bar_visible_ = visible; }
  void set_taskbar_shown(bool shown) { taskbar_shown_ = shown; }

  // The forms' area in the window, in screen pixels: below the taskbar when
  // it shows, above the soft-key bar or the input panel.
  Rect client_rect() const;
  // Places the window and the bars: over the whole screen with both bars
  // hidden for display-layer drawing, else around client_rect.
  void apply_layout(platform::WindowHandle window, bool full_screen);

  // Whether the input panel shows now, kept for the next text edit.
  void store_sip_preference();
  bool sip_preference() const { return sip_preference_; }

 private:
  // Along the bottom edge, or below the screen where it is out of sight.
  void move_soft_key_bar(bool on_screen);

  DisplayConfig screen_;
  platform::WindowHandle soft_key_bar_ = 0;
  int soft_key_bar_height_ = 0;  // 0: the device gave no soft-key bar
  bool soft_key_bar_visible_ = true;
  bool taskbar_shown_ = true;
  bool sip_preference_ = false;
};

}  // namespace lv
