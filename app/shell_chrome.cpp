/*
 * Places the main window and the shell's bars on the screen. It keeps a cached screen
 * configuration, the soft-key bar window with its height, and the taskbar and bar flags.
 * client_rect derives the forms' area from these and from the input panel's current state, and
 * apply_layout moves the window and the bar to match. For that reason the screen and the flags
 * must be set before apply_layout runs. The input-panel preference is read from the registry at
 * construction and written again whenever the bar is hidden.
 */
#include "app/shell_chrome.h"

#include "app/application.h"
#include "base/registry.h"
#include "platform/profile.h"
#include "platform/window/shell_ui.h"

namespace lv {
namespace {

bool input_panel_shown() {
  return platform::input_panel_info().shown;
}

}  // namespace

ShellChrome::ShellChrome() {
  reg_read_bool(kFrameKey, u"SIPPreference", sip_preference_);
}

ShellChrome::~ShellChrome() {
  destroy_soft_key_bar();
}

bool ShellChrome::update_screen() {
  const DisplayConfig fresh = current_display_config();
  // Only the metrics are compared; when they match, screen_ is left unchanged.
  if (fresh.same_metrics(screen_)) return false;
  screen_ = fresh;
  return true;
}

void ShellChrome::create_soft_key_bar(platform::WindowHandle owner) {
  platform::MenuBarParams params;
  params.owner = owner;
  params.flags = platform::menu_bar_empty;
  // A smartphone or an OS major version above 4 gets the two-button bar; any other device gets the
  // one-button bar.
  params.resource_id = Application::is_smartphone() || platform::os_version().major > 4
                           ? platform::menu_bar_two_buttons
                           : platform::menu_bar_one_button;
  soft_key_bar_ = platform::create_menu_bar(params);
  // If creation fails, the height keeps its earlier value. On a first creation that value is 0, so
  // layouts reserve no room for a bar.
  if (!soft_key_bar_) return;
  // The same override flags go into both the high and the low 16 bits of the lparam.
  constexpr platform::LParam kOverride =
      ((platform::key_override_no_default | platform::key_override_notify) << 16) |
      platform::key_override_no_default | platform::key_override_notify;
  platform::send_message(soft_key_bar_, platform::menu_bar_override_key, platform::soft_key_1, kOverride);
  platform::send_message(soft_key_bar_, platform::menu_bar_override_key, platform::soft_key_2, kOverride);
  soft_key_bar_height_ = platform::window_rect(soft_key_bar_).height();
}

void ShellChrome::destroy_soft_key_bar() {
  if (soft_key_bar_ && platform::is_window(soft_key_bar_)) platform::destroy_window(soft_key_bar_);
  // The handle is cleared in every case, so a later call does nothing.
  soft_key_bar_ = 0;
}

void ShellChrome::move_soft_key_bar(bool on_screen) {
  if (!soft_key_bar_) return;
  // On a 320-pixel-high screen with a 26-pixel bar, the bar's top is 294 when shown and 320 when
  // hidden, just below the visible area.
  const int top = on_screen ? screen_.screen_height - soft_key_bar_height_ : screen_.screen_height;
  platform::move_window(soft_key_bar_, 0, top, screen_.screen_width, soft_key_bar_height_, on_screen);
}

Rect ShellChrome::client_rect() const {
  int bottom_margin = soft_key_bar_visible_ ? soft_key_bar_height_ : 0;
  // On a non-smartphone with the input panel up, the bottom margin is the space below the panel's
  // visible desktop, and it replaces the bar height.
  if (!Application::is_smartphone() && input_panel_shown())
    bottom_margin = screen_.screen_height - platform::input_panel_info().visible_desktop.bottom;
  // The taskbar's room at the top is taken as the soft-key bar's height. On a 240x320 screen with
  // a 26-pixel bar, both bars shown and no panel, the result is {0, 26, 240, 268}.
  const int y = taskbar_shown_ ? soft_key_bar_height_ : 0;
  return {0, y, screen_.screen_width, screen_.screen_height - bottom_margin - y};
}

void ShellChrome::store_sip_preference() {
  sip_preference_ = input_panel_shown();
  reg_write_dword(kFrameKey, u"SIPPreference", sip_preference_ ? 1 : 0);
}

void ShellChrome::apply_layout(platform::WindowHandle window, bool full_screen) {
  if (full_screen) {
    platform::move_window(window, 0, 0, screen_.screen_width, screen_.screen_height, true);
    platform::set_full_screen(window,
                              platform::full_screen_hide_taskbar | platform::full_screen_hide_sip_button);
    move_soft_key_bar(false);
    return;
  }
  const Rect client = client_rect();
  const int bottom = soft_key_bar_visible_ ? static_cast<int>(client.bottom()) : screen_.screen_height;
  platform::move_window(window, client.x, client.y, client.width, bottom - client.y, true);
  const uint32_t taskbar =
      taskbar_shown_ ? platform::full_screen_show_taskbar : platform::full_screen_hide_taskbar;
  if (!soft_key_bar_visible_) {
    platform::set_full_screen(window, taskbar | platform::full_screen_hide_sip_button);
    move_soft_key_bar(false);
    // The preference is stored before the panel is hidden, so it records whether the panel was
    // showing.
    store_sip_preference();
    platform::show_input_panel(false);
  } else {
    platform::set_full_screen(window, taskbar | platform::full_screen_show_sip_button);
    move_soft_key_bar(true);
  }
}

}  // namespace lv
