// The main window and everything that touches the platform's windowing: the
// window class and window, the window procedure, the main loop, the choice
// between the display layer and the window's back buffer, the layout of the
// client area, the native text-edit overlay and pointer capture.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/active.h"
#include "base/display_config.h"
#include "base/events.h"
#include "base/loop_block.h"
#include "gfx/drivers/display_layer.h"
#include "gfx/drivers/frame_recorder.h"
#include "gfx/geometry.h"
#include "platform/window/window.h"

namespace lv {

class Application;
class OverlayEdit;

class GameBase {
 public:
  static constexpr uint64_t kFrameTimerId = 2;
  static constexpr uint32_t kFrameTimerMs = 40;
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
  void run();
  // Runs pending messages without waiting, then one frame if time passed.
  void pump();
  // After each message of the main loop: a frame timer stopped while the
  // forms slept starts again when something woke them (input, a timer's
  // refresh, a notice from the device).
  void after_message();
  // Whether the 40 ms frame timer of windowed drawing runs.
  bool frame_timer_running() const { return frame_timer_running_; }
  void frame(bool only_if_time_passed);

  void bring_to_front();
  void minimise();
  // The next frame that reaches the screen logs "<tick count> frame <label>"
  // (start-up measurements read it).
  void log_next_frame(std::u16string label) { next_frame_label_ = std::move(label); }
  void set_game_input(bool on);
  void set_windowed(bool taskbar_shown);
  // Display-layer drawing for `orientation`. When the display refuses it (a
  // screen whose sides are not multiples of 16, turned), the frames are
  // drawn in the window as windowed mode with the taskbar hidden draws them.
  void open_display(int orientation);
  // Windowed only because the display layer refused the screen: not the
  // user's choice, and the next open_display tries the display again.
  bool display_refused() const { return display_refused_; }
  // The area the forms are drawn in, in screen pixels.
  Rect client_rect() const;
  void apply_layout();
  void resolution_changed();
  void set_soft_key_bar_visible(bool visible) { soft_key_bar_visible_ = visible; }
  bool is_windowed() const { return windowed_; }
  OverlayEdit* active_edit() const { return active_edit_; }
  void set_active_edit(OverlayEdit* edit, bool create_window);
  void block_loop() { block_main_loop(); }
  bool is_blocked() const { return main_loop_blocked(); }
  bool is_inactive() const { return inactive_; }
  bool has_display() const { return display_ != nullptr; }
  // The display layer comes from the device's video drivers; tests open a
  // fake one, or none (null: frames are only drawn in windowed mode).
  void set_display_layer_opener(DisplayLayerOpener opener) { display_opener_ = opener; }
  bool is_recording() const { return recorder_ != nullptr; }

  platform::WindowHandle main_window() const { return main_window_; }
  const DisplayConfig& screen() const { return screen_; }
  const std::u16string& class_name() const { return class_name_; }
  CActiveScheduler& scheduler() { return *scheduler_; }

  platform::LResult window_proc(platform::WindowHandle window, uint32_t message, platform::WParam wparam,
                                platform::LParam lparam);

 private:
  PointerEvent pointer_at(int x, int y) const;
  double take_elapsed(uint32_t now);
  void paint();
  void frame_shown();
  void on_copy_data(const platform::CopyData* data);
  void on_hand_over();
  void on_key_message(uint32_t message, platform::WParam wparam, platform::LParam lparam);
  void close_display();
  void fall_back_to_window();
  std::unique_ptr<DisplayLayer> open_display_layer();
  void start_frame_timer();
  void stop_frame_timer();
  void take_screen_picture();
  void close_game_input_unless_wanted();
  void destroy_edit_windows();
  void sync_edit_window(bool edit_changed);
  bool input_panel_shown() const;
  void create_soft_key_bar();
  // Along the bottom edge, or below the screen where it is out of sight.
  void move_soft_key_bar(bool on_screen);
  void store_sip_preference();

  static inline GameBase* instance_ = nullptr;

  Application& application_;
  std::u16string name_;
  std::u16string class_name_;
  std::unique_ptr<CActiveScheduler> scheduler_;
  platform::WindowHandle main_window_ = 0;
  platform::WindowHandle edit_window_ = 0;
  platform::WindowHandle sip_pref_window_ = 0;
  bool inactive_ = false;
  bool frame_timer_running_ = false;
  bool frame_timer_slept_ = false;  // stopped because the forms slept
  int last_up_x_ = kNoPointerUp;
  int last_up_y_ = kNoPointerUp;
  OverlayEdit* active_edit_ = nullptr;
  Rect edit_rect_;
  bool sip_preference_ = false;
  platform::WindowHandle soft_key_bar_ = 0;
  int soft_key_bar_height_ = 0;  // 0: the device gave no soft-key bar
  uint32_t last_frame_tick_ = 0;
  std::u16string next_frame_label_;  // logged with the tick count when the next frame shows
  DisplayLayerOpener display_opener_;
  std::unique_ptr<DisplayLayer> display_;
  bool windowed_ = true;
  bool display_refused_ = false;
  bool taskbar_shown_ = true;
  bool game_input_ = true;
  DisplayParameters display_parameters_;
  std::vector<uint16_t> back_buffer_;
  int back_buffer_width_ = 0;
  int back_buffer_height_ = 0;
  std::deque<std::u16string> hand_overs_;
  DisplayConfig screen_;
  bool soft_key_bar_visible_ = true;
  std::unique_ptr<FrameRecorder> recorder_;  // null: not recording
};

}  // namespace lv
