// The main loop and its pacing. With the display layer the loop draws a
// frame whenever no message waits (10 ms apart while anything moves) and
// sleeps in the message queue while the forms sleep; windowed drawing is
// paced by the window's 40 ms frame timer, stopped while the forms sleep and
// started again by the first message that wakes them. While the program is
// inactive or the loop is blocked (a started program in front) only messages
// run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/drivers/frame_recorder.h"
#include "platform/window/window.h"

namespace lv {

class Application;
class DrawingMode;

class MainLoop {
 public:
  static constexpr uint64_t kFrameTimerId = 2;
  static constexpr uint32_t kFrameTimerMs = 40;

  MainLoop(Application& application, const DrawingMode& drawing);
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // The window whose messages end the loop and whose timer paces it.
  void set_window(platform::WindowHandle window) { window_ = window; }
  void set_inactive(bool inactive) { inactive_ = inactive; }
  bool inactive() const { return inactive_; }

  // Until the quit message.
  void run();
  // Runs pending messages without waiting, then one frame if time passed.
  void pump();
  // After each message: a frame timer stopped while the forms slept starts
  // again when something woke them (input, a timer's refresh, a notice from
  // the device).
  void after_message();
  // One display-layer frame.
  void frame(bool only_if_time_passed);
  // The frame timer fired: a windowed frame is asked of the window.
  void on_frame_timer();
  void start_frame_timer();
  void stop_frame_timer();
  bool frame_timer_running() const { return frame_timer_running_; }

  // The next frame that reaches the screen logs "<tick count> frame <label>".
  void log_next_frame(std::u16string label) { next_frame_label_ = std::move(label); }
  void frame_shown();

  // Frames are recorded while the trigger picture exists at start.
  void start_recording();
  // Writes the archive's directory.
  void stop_recording() { recorder_.reset(); }
  FrameRecorder* recorder() const { return recorder_.get(); }

 private:
  // Seconds since the last frame, at least 1 ms and at most 0.1 s.
  double take_elapsed(uint32_t now);

  Application& application_;
  const DrawingMode& drawing_;
  platform::WindowHandle window_ = 0;
  bool inactive_ = false;
  bool frame_timer_running_ = false;
  bool frame_timer_slept_ = false;  // stopped because the forms slept
  uint32_t last_frame_tick_ = 0;
  std::u16string next_frame_label_;
  std::unique_ptr<FrameRecorder> recorder_;  // null: not recording
};

}  // namespace lv
