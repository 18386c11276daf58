/*
 * Gives the scheduler a hidden pop-up window whose procedure feeds it two messages: the ready
 * message runs the ready objects and the kTimerId timer checks the timers. The window class is
 * registered under the prefixed name on construction and unregistered on destruction; post_ready,
 * the timer calls and wait_ready all address that one window.
 */
#include "base/scheduler_window.h"

#include "platform/clock.h"
#include "platform/window/window.h"

namespace lv {
namespace {

platform::LResult scheduler_proc(platform::WindowHandle window, uint32_t message, platform::WParam wparam,
                                 platform::LParam lparam) {
  CActiveScheduler* scheduler = CActiveScheduler::instance();
  // Before or after a scheduler instance exists, both messages fall through to the default
  // procedure.
  if (scheduler && message == CActiveScheduler::kReadyMessage) {
    scheduler->process_actives();
    return 0;
  }
  // Other timer ids of this window go to the default procedure.
  if (scheduler && message == platform::msg::timer && wparam == CActiveScheduler::kTimerId) {
    scheduler->check_timers();
    return 0;
  }
  return platform::default_window_proc(window, message, wparam, lparam);
}

class HiddenSchedulerWindow final : public SchedulerWindow {
 public:
  explicit HiddenSchedulerWindow(const std::u16string& class_name) : class_name_(u"CActive" + class_name) {
    platform::register_class({class_name_, scheduler_proc, 0});
    platform::CreateParams params;
    params.class_name = class_name_;
    params.title = class_name_;
    params.style = platform::style_popup;  // hidden
    window_ = platform::create_window(params);
  }
  ~HiddenSchedulerWindow() override {
    // window_ stays 0 when creation failed, so only a created window is destroyed; the class is
    // unregistered after the window is gone.
    if (window_) platform::destroy_window(window_);
    platform::unregister_class(class_name_);
  }
  void post_ready() override { platform::post_message(window_, CActiveScheduler::kReadyMessage); }
  void start_timer(uint32_t milliseconds) override {
    platform::set_timer(window_, CActiveScheduler::kTimerId, milliseconds);
  }
  void stop_timer() override { platform::kill_timer(window_, CActiveScheduler::kTimerId); }
  void wait_ready() override {
    platform::Message message;
    // Waits only for the ready message of this window; the message taken here is not passed to
    // scheduler_proc by this method.
    platform::get_message(message, window_, CActiveScheduler::kReadyMessage, CActiveScheduler::kReadyMessage);
  }
  uint32_t now() override { return platform::tick_count(); }

 private:
  std::u16string class_name_;
  platform::WindowHandle window_ = 0;
};

}  // namespace

std::unique_ptr<SchedulerWindow> make_scheduler_window(const std::u16string& class_name) {
  return std::make_unique<HiddenSchedulerWindow>(class_name);
}

}  // namespace lv
