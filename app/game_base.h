// The main window: the window class and window, the window procedure (keys,
// pointer with capture, hand-over, activation, paint, timers) and the native
// text-edit overlay's windows. The main loop (main_loop.h), the drawing mode
// (drawing_mode.h) and the shell's bars around the window (shell_chrome.h)
// are its parts; it forwards to them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/drawing_mode.h"
#include "app/main_loop.h"
#include "app/shell_chrome.h"
#include "base/active.h"
#include "base/display_config.h"
#include "base/events.h"
#include "base/loop_block.h"
#include "gfx/drivers/display_layer.h"
#include "gfx/geometry.h"
#include "platform/window/window.h"

namespace lv {

class Application;
class OverlayEdit;

class GameBase {
 public:
  static constexpr uint64_t kFrameTimerId = MainLoop::kFrameTimerId;
  static constexpr uint32_t kFrameTimerMs = MainLoop::kFrameTimerMs;
  // The phone's home key, a hot key of the main window: it brings the
  // program back to the front from wherever the phone is (after Minimize).
  static constexpr int kHomeHotKeyId = 0x484D;

  // A second GameBase ends the process through the fatal report.
  GameBase(Application& application, std::u16string name);
  ~GameBase();
  GameBase(const GameBase&) = delete;
  GameBase& operator=(const GameBase&) = delete;

  static GameBase* instance() { return instance_; }

  // The main loop, until the quit message.
  void run() { loop_.run(); }
  // Runs pending messages without waiting, then one frame if time passed.
  void pump() { loop_.pump(); }
  // After each message of the main loop: a frame timer stopped while the
  // forms slept starts again when something woke them (input, a timer's
  // refresh, a notice from the device).
  void after_message() { loop_.after_message(); }
  // Whether the 40 ms frame timer of windowed drawing runs.
  bool frame_timer_running() const { return loop_.frame_timer_running(); }
  void frame(bool only_if_time_passed) { loop_.frame(only_if_time_passed); }

  void bring_to_front();
  void minimise();
  // The next frame that reaches the screen logs "<tick count> frame <label>"
  // (start-up measurements read it).
  void log_next_frame(std::u16string label) { loop_.log_next_frame(std::move(label)); }
  void set_game_input(bool on);
  void set_windowed(bool taskbar_shown);
  // Display-layer drawing for `orientation`. When the display refuses it (a
  // screen whose sides are not multiples of 16, turned), the frames are
  // drawn in the window as windowed mode with the taskbar hidden draws them.
  void open_display(int orientation);
  // Windowed only because the display layer refused the screen: not the
  // user's choice, and the next open_display tries the display again.
  bool display_refused() const { return drawing_.display_refused(); }
  // The area the forms are drawn in, in screen pixels.
  Rect client_rect() const;
  void apply_layout();
  void resolution_changed();
  void set_soft_key_bar_visible(bool visible) { chrome_.set_soft_key_bar_visible(visible); }
  bool is_windowed() const { return drawing_.windowed(); }
  OverlayEdit* active_edit() const { return active_edit_; }
  void set_active_edit(OverlayEdit* edit, bool create_window);
  void block_loop() { block_main_loop(); }
  bool is_blocked() const { return main_loop_blocked(); }
  bool is_inactive() const { return loop_.inactive(); }
  bool has_display() const { return drawing_.display() != nullptr; }
  // The display layer comes from the device's video drivers; tests open a
  // fake one, or none (null: frames are only drawn in windowed mode).
  void set_display_layer_opener(DisplayLayerOpener opener) { drawing_.set_opener(opener); }
  bool is_recording() const { return loop_.recorder() != nullptr; }

  platform::WindowHandle main_window() const { return main_window_; }
  const DisplayConfig& screen() const { return chrome_.screen(); }
  const std::u16string& class_name() const { return class_name_; }
  CActiveScheduler& scheduler() { return *scheduler_; }

  platform::LResult window_proc(platform::WindowHandle window, uint32_t message, platform::WParam wparam,
                                platform::LParam lparam);

 private:
  PointerEvent pointer_at(int x, int y) const;
  void paint();
  void on_copy_data(const platform::CopyData* data);
  void on_hand_over();
  void on_key_message(uint32_t message, platform::WParam wparam, platform::LParam lparam);
  void fall_back_to_window();
  void take_screen_picture();
  void destroy_edit_windows();
  void sync_edit_window(bool edit_changed);

  static inline GameBase* instance_ = nullptr;

  Application& application_;
  std::u16string name_;
  std::u16string class_name_;
  std::unique_ptr<CActiveScheduler> scheduler_;
  ShellChrome chrome_;
  DrawingMode drawing_;
  MainLoop loop_;
  platform::WindowHandle main_window_ = 0;
  platform::WindowHandle edit_window_ = 0;
  platform::WindowHandle sip_pref_window_ = 0;
  int last_up_x_ = kNoPointerUp;
  int last_up_y_ = kNoPointerUp;
  OverlayEdit* active_edit_ = nullptr;
  Rect edit_rect_;
  std::deque<std::u16string> hand_overs_;
};

}  // namespace lv
