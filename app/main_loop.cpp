#include "app/main_loop.h"

#include <algorithm>

#include "app/application.h"
#include "app/drawing_mode.h"
#include "base/log.h"
#include "base/loop_block.h"
#include "gfx/drivers/frame_recording.h"
#include "platform/clock.h"

namespace lv {

namespace msg = platform::msg;

MainLoop::MainLoop(Application& application, const DrawingMode& drawing)
    : application_(application), drawing_(drawing), last_frame_tick_(platform::tick_count()) {}

MainLoop::~MainLoop() = default;

void MainLoop::start_recording() {
  recorder_ = start_program_recording();
}

double MainLoop::take_elapsed(uint32_t now) {
  // Unsigned difference: right across the tick count's wrap.
  const double elapsed = static_cast<double>(now - last_frame_tick_) * 0.001;
  last_frame_tick_ = now;
  return std::clamp(elapsed, 0.001, 0.1);
}

void MainLoop::run() {
  if (!window_) return;  // nothing could ever end the loop
  for (;;) {
    platform::Message message;
    if (inactive_ || main_loop_blocked() || !drawing_.display()) {
      if (!platform::get_message(message)) return;
    } else if (!platform::peek_message(message)) {
      frame(false);
      if (!application_.asleep() || application_.needs_redraw(false)) {
        platform::wait_message(10);  // the pause between frames; a message ends it early
        continue;
      }
      // Nothing moves: the phone sleeps until the next message or timer
      // instead of waking every 10 ms for frames that draw nothing.
      if (!platform::get_message(message) || message.message == msg::quit) return;
      take_elapsed(platform::tick_count());  // the time asleep is no animation step
    } else if (message.message == msg::quit) {
      return;
    }
    platform::translate_message(message);
    platform::dispatch_message(message);
    after_message();
  }
}

void MainLoop::pump() {
  platform::Message message;
  while (platform::peek_message(message)) {
    if (message.message == msg::quit) {
      // Leaves the quit message for the main loop.
      platform::post_quit_message(static_cast<int>(message.wparam));
      return;
    }
    platform::translate_message(message);
    platform::dispatch_message(message);
    after_message();
    if (message.message == msg::timer && message.wparam == kFrameTimerId && message.window == window_) break;
  }
  frame(true);
}

void MainLoop::frame(bool only_if_time_passed) {
  const uint32_t now = platform::tick_count();
  if (only_if_time_passed && now == last_frame_tick_) return;
  double elapsed = take_elapsed(now);
  DisplayLayer* display = drawing_.display();
  if (recorder_) {
    elapsed = 0.04;
    // The frame as it was presented, with the indicator on it.
    if (display && display->begin_frame()) recorder_->record(display->back_buffer());
  }
  application_.tick(elapsed);
  if (!application_.needs_redraw(true)) return;
  // The tick may have changed the drawing mode.
  display = drawing_.display();
  if (!display || !display->begin_frame()) return;
  application_.render_frame(display->back_buffer());
  if (recorder_) application_.set_redraw();
  display->present();
  frame_shown();
}

void MainLoop::on_frame_timer() {
  if (inactive_ || main_loop_blocked() || drawing_.display()) return;
  application_.tick(take_elapsed(platform::tick_count()));
  if (application_.needs_redraw(true)) {
    platform::invalidate_window(window_, false);
  } else if (application_.asleep()) {
    // Nothing moves: no more frames until something wakes the forms.
    stop_frame_timer();
    frame_timer_slept_ = true;
  }
}

void MainLoop::frame_shown() {
  if (next_frame_label_.empty()) return;
  log() << platform::tick_count() << u" frame " << next_frame_label_ << u"\n";
  next_frame_label_.clear();
}

void MainLoop::start_frame_timer() {
  frame_timer_slept_ = false;
  if (!window_) return;
  platform::set_timer(window_, kFrameTimerId, kFrameTimerMs);
  frame_timer_running_ = true;
}

void MainLoop::stop_frame_timer() {
  frame_timer_slept_ = false;
  if (!window_) return;
  platform::kill_timer(window_, kFrameTimerId);
  frame_timer_running_ = false;
}

void MainLoop::after_message() {
  if (!frame_timer_slept_ || drawing_.display()) return;
  if (application_.needs_redraw(false) || !application_.asleep()) {
    // The time asleep is no animation step.
    take_elapsed(platform::tick_count());
    start_frame_timer();
  }
}

}  // namespace lv
