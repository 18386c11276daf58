/*
 * Keeps the shell chrome's state in one process-wide ShellUi guarded by its mutex: menu bars keyed
 * by their owner, the taskbar, input-panel button and start-icon flags, and whether the panel is
 * up. create_menu_bar registers the classes on first use and records each new bar; bar_proc sets
 * or clears that bar's soft-key override bits and drops its entry when the bar is destroyed;
 * soft_key_taker reads those bits. input_panel_info derives every rectangle from the profile's
 * screen size and dpi. show_input_panel changes the flag under the lock, then announces and paints
 * after releasing it.
 */
#include "platform/window/shell_ui.h"

#include <map>
#include <mutex>

#include "platform/profile.h"
#include "platform/window/input_panel.h"

namespace platform {
namespace {

constexpr char16_t kBarClass[] = u"menu_worker";
constexpr char16_t kSipPrefClass[] = u"SIPPREF";
constexpr int kBarHeightAt96 = 26;
constexpr int kTaskbarHeightAt96 = 26;
constexpr int kPanelHeightAt96 = 80;

struct Bar {
  WindowHandle window = 0;
  uint32_t overridden = 0;  // bit 0: soft key 1, bit 1: soft key 2
};

struct ShellUi {
  std::mutex mutex;
  std::map<WindowHandle, Bar> bars;  // by owner
  bool taskbar = true;
  bool sip_button = true;
  bool start_icon = true;
  bool panel = false;
  bool classes = false;
};

ShellUi& shell_ui() {
  static ShellUi ui;
  return ui;
}

// Densities below 96 dpi count as 96, so the chrome never shrinks. At 192 dpi, 26 becomes 26 * 192
// / 96 = 52.
int scaled(int pixels_at_96) {
  return pixels_at_96 * std::max(current_profile().dpi, 96) / 96;
}

// 0 for any other key, which callers treat as not being a soft key.
uint32_t soft_key_bit(uint32_t virtual_key) {
  return virtual_key == soft_key_1 ? 1u : virtual_key == soft_key_2 ? 2u : 0u;
}

// lparam carries the mask in its low 16 bits and the values in its high 16. Only a mask containing
// key_override_no_default changes anything: 0x00010001 sets the key's bit and 0x00000001 clears
// it. Bars are keyed by owner, so the loop finds the entry by its window.
LResult bar_proc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  if (message == menu_bar_override_key) {
    const uint32_t bit = soft_key_bit(static_cast<uint32_t>(wparam));
    if (!bit) return 0;
    const uint32_t mask = static_cast<uint32_t>(lparam) & 0xFFFF;
    const uint32_t values = (static_cast<uint32_t>(lparam) >> 16) & 0xFFFF;
    if (!(mask & key_override_no_default)) return 1;
    ShellUi& ui = shell_ui();
    std::lock_guard lock(ui.mutex);
    for (auto& [owner, bar] : ui.bars) {
      if (bar.window != window) continue;
      if (values & key_override_no_default)
        bar.overridden |= bit;
      else
        bar.overridden &= ~bit;
    }
    return 1;
  }
  if (message == msg::destroy) {
    ShellUi& ui = shell_ui();
    std::lock_guard lock(ui.mutex);
    std::erase_if(ui.bars, [&](const auto& entry) { return entry.second.window == window; });
  }
  return default_window_proc(window, message, wparam, lparam);
}

// The flag is set under the lock before registering, so a second caller returns at once; the
// registration itself runs after the lock is released.
void ensure_classes() {
  ShellUi& ui = shell_ui();
  {
    std::lock_guard lock(ui.mutex);
    if (ui.classes) return;
    ui.classes = true;
  }
  WindowClass bar;
  bar.name = kBarClass;
  bar.procedure = bar_proc;
  register_class(bar);
  WindowClass sip;
  sip.name = kSipPrefClass;
  sip.procedure = default_window_proc;
  register_class(sip);
}

// top_level_windows lists the windows of every live process, so each visible one is told, not only
// this process's.
void announce_panel_change() {
  for (const TopLevelWindow& w : top_level_windows())
    if (w.visible) post_message(w.window, msg::setting_change, setting_input_panel, 0);
}

}  // namespace

WindowHandle create_menu_bar(const MenuBarParams& params) {
  if (params.resource_id != menu_bar_one_button && params.resource_id != menu_bar_two_buttons) return 0;
  // An owner can have only one bar; a second request gets 0.
  if (!is_window(params.owner) || menu_bar_of(params.owner)) return 0;
  ensure_classes();
  const DeviceProfile& profile = current_profile();
  const int height = scaled(kBarHeightAt96);
  CreateParams create;
  create.class_name = kBarClass;
  create.style = style_visible | style_popup;
  create.owner = params.owner;
  create.rect = {0, profile.screen_height - height, profile.screen_width, profile.screen_height};
  const WindowHandle window = create_window(create);
  if (!window) return 0;
  ShellUi& ui = shell_ui();
  std::lock_guard lock(ui.mutex);
  ui.bars[params.owner] = Bar{window, 0};
  return window;
}

WindowHandle menu_bar_of(WindowHandle owner) {
  ShellUi& ui = shell_ui();
  std::lock_guard lock(ui.mutex);
  const auto it = ui.bars.find(owner);
  return it == ui.bars.end() ? 0 : it->second.window;
}

// The window is only checked for existence, while the flags change state shared by all windows.
// Show flags are applied after hide flags, so 0x0003 leaves the taskbar shown.
bool set_full_screen(WindowHandle window, uint32_t flags) {
  if (!is_window(window)) return false;
  ShellUi& ui = shell_ui();
  std::lock_guard lock(ui.mutex);
  if (flags & full_screen_hide_taskbar) ui.taskbar = false;
  if (flags & full_screen_show_taskbar) ui.taskbar = true;
  if (flags & full_screen_hide_sip_button) ui.sip_button = false;
  if (flags & full_screen_show_sip_button) ui.sip_button = true;
  if (flags & full_screen_hide_start_icon) ui.start_icon = false;
  if (flags & full_screen_show_start_icon) ui.start_icon = true;
  return true;
}

bool start_icon_shown() {
  ShellUi& ui = shell_ui();
  std::lock_guard lock(ui.mutex);
  return ui.start_icon;
}

bool taskbar_shown() {
  ShellUi& ui = shell_ui();
  std::lock_guard lock(ui.mutex);
  return ui.taskbar;
}

bool sip_button_shown() {
  ShellUi& ui = shell_ui();
  std::lock_guard lock(ui.mutex);
  return ui.sip_button;
}

// At 96 dpi on a 240x320 screen: bar 26, bottom 294, and a visible desktop of {0, 26, 240, 294};
// with the panel up, the panel is {0, 214, 240, 294} and the desktop ends at 214.
InputPanelInfo input_panel_info() {
  const DeviceProfile& profile = current_profile();
  InputPanelInfo info;
  {
    ShellUi& ui = shell_ui();
    std::lock_guard lock(ui.mutex);
    info.shown = ui.panel;
  }
  const int bar = scaled(kBarHeightAt96);
  const int bottom = profile.screen_height - bar;
  info.visible_desktop = {0, scaled(kTaskbarHeightAt96), profile.screen_width, bottom};
  if (info.shown) {
    info.panel = {0, bottom - scaled(kPanelHeightAt96), profile.screen_width, bottom};
    info.visible_desktop.bottom = info.panel.top;
  }
  return info;
}

// Asking for the current state returns true with no announcement. Only raising the panel paints
// it.
bool show_input_panel(bool shown) {
  if (current_profile().edition == Edition::smartphone) return false;
  ShellUi& ui = shell_ui();
  {
    std::lock_guard lock(ui.mutex);
    if (ui.panel == shown) return true;
    ui.panel = shown;
  }
  announce_panel_change();
  if (shown) paint_input_panel();
  return true;
}

void init_shell_controls() {
  ensure_classes();
}

namespace detail {

WindowHandle soft_key_taker(WindowHandle active, uint32_t virtual_key) {
  const uint32_t bit = soft_key_bit(virtual_key);
  if (!bit || !active) return 0;
  ShellUi& ui = shell_ui();
  std::lock_guard lock(ui.mutex);
  const auto it = ui.bars.find(active);
  if (it == ui.bars.end() || (it->second.overridden & bit)) return 0;
  return it->second.window;
}

// Only raises the panel, never lowers it. A top-level window has no parent, so its focus changes
// do nothing here.
void focus_moved(WindowHandle window) {
  const WindowHandle parent = window ? parent_window(window) : 0;
  if (!parent) return;
  for (const WindowHandle sibling : child_windows(parent)) {
    if (sibling != window && window_class_name(sibling) == kSipPrefClass) {
      show_input_panel(true);
      return;
    }
  }
}

// The classes flag is left set, so the classes stay registered; the bar windows are forgotten but
// not destroyed.
void reset_shell_ui() {
  ShellUi& ui = shell_ui();
  std::lock_guard lock(ui.mutex);
  ui.bars.clear();
  ui.taskbar = ui.sip_button = ui.start_icon = true;
  ui.panel = false;
}

}  // namespace detail
}  // namespace platform
