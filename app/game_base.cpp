/*
 * Owns the main window and its message handling: the constructor makes the scheduler, registers
 * the window class whose procedure is window_proc, creates a full-screen window and starts the
 * frame timer, and the destructor undoes these. window_proc turns messages into calls on the
 * application and its listener: pointer messages become PointerEvents, a release being delivered
 * when capture changes. Keys go through on_key_message, and copied data carries tree requests,
 * reload requests and command-line hand-overs, the last two acted on from posted messages.
 * DrawingMode switches between windowed and display-layer drawing, with the loop's frame timer
 * running while drawing windowed or under an edit overlay. An active overlay edit may get a native
 * Edit child window, kept in step by sync_edit_window.
 */
#include "app/game_base.h"

#include <algorithm>

#include "app/application.h"
#include "app/inspector.h"
#include "app/single_instance.h"
#include "app/tree_request.h"
#include "base/fatal.h"
#include "base/frame_target.h"
#include "base/log.h"
#include "base/registry.h"
#include "base/reload_request.h"
#include "base/scheduler_window.h"
#include "base/tree_request.h"
#include "gfx/drivers/frame_recording.h"
#include "gfx/drivers/screen_display_layer.h"
#include "gfx/platform_rect.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/profile.h"
#include "platform/screen/screen.h"
#include "platform/window/shell_ui.h"
#include "ui/edit_overlay.h"

namespace lv {
namespace {

namespace msg = platform::msg;

// setting_change parameters that can change the screen's metrics.
constexpr platform::WParam kSettingReset = 0x3002;
constexpr platform::WParam kSettingWorkArea = 0x002F;
constexpr platform::WParam kSettingInputPanel = 0x00E0;
// command notification: the edit control's contents changed.
constexpr uint32_t kEditChanged = 0x0300;

// Edit control styles and messages of the device's "Edit" class.
constexpr uint32_t kEditMultiLine = 0x0004;
constexpr uint32_t kEditAutoVScroll = 0x0040;
constexpr uint32_t kEditAutoHScroll = 0x0080;
constexpr uint32_t kEditSetSelection = 0x00B1;
constexpr uint32_t kEditSetPasswordChar = 0x00CC;

// The native edit holds CRLF line ends and the overlay edit plain "\n": "a\r\nb" becomes "a\nb".
std::u16string without_carriage_returns(std::u16string text) {
  std::erase(text, u'\r');
  return text;
}

// The reverse direction: "a\nb" becomes "a\r\nb".
std::u16string with_crlf(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == u'\n') out += u'\r';
    out += c;
  }
  return out;
}

}  // namespace

GameBase::GameBase(Application& application, std::u16string name)
    : application_(application),
      name_(std::move(name)),
      drawing_(&open_screen_display_layer),
      loop_(application, drawing_) {
  // A second GameBase goes to fatal_report before the slot is claimed.
  if (instance_) fatal_report(u"Application::Application", u"instance != 0");
  instance_ = this;
  unblock_main_loop();
  // The device has no COM library to initialise.
  class_name_ = std::u16string(kClassPrefix) + name_;
  scheduler_ = std::make_unique<CActiveScheduler>(make_scheduler_window(class_name_));
  loop_.start_recording();

  log() << platform::tick_count() << u" GameBase 0\n";
  log() << platform::tick_count() << u" GameBase 1\n";
  platform::WindowClass window_class;
  window_class.name = class_name_;
  window_class.procedure = [this](platform::WindowHandle w, uint32_t m, platform::WParam wp,
                                  platform::LParam lp) { return window_proc(w, m, wp, lp); };
  window_class.style = 0x0003;  // redraw on horizontal and vertical size change
  log() << platform::tick_count() << u" GameBase 2\n";
  // Without the class no window is made, and the rest of the constructor is skipped, including
  // releasing the instance mutex and starting the timer; the destructor still releases it.
  if (!platform::register_class(window_class)) return;

  log() << platform::tick_count() << u" GameBase 3\n";
  chrome_.read_screen();
  log() << platform::tick_count() << u" GameBase 4\n";
  platform::CreateParams params;
  params.class_name = class_name_;
  params.title = name_;
  params.style = platform::style_visible | platform::style_clip_children;
  // The window starts at the full screen size; the create message applies the layout that fits it.
  params.rect = {0, 0, screen().screen_width, screen().screen_height};
  main_window_ = platform::create_window(params);
  // The create message already stored the handle while create_window ran; this also stores 0 when
  // creation failed.
  loop_.set_window(main_window_);
  log() << platform::tick_count() << u" GameBase 5\n";
  if (main_window_) {
    platform::set_focus(main_window_);
    // A failure is only logged, and the home key then never arrives as a hot key.
    if (!platform::register_hot_key(main_window_, kHomeHotKeyId, 0, platform::vk::phone_home))
      log() << u"GameBase home key taken\n";
  }

  release_instance_mutex();
  if (main_window_) {
    loop_.start_frame_timer();
    set_stop_window(main_window_);
    platform::set_inspector_target(main_window_, kInspectorMessage);
  }
}

GameBase::~GameBase() {
  // Message routing to the window ends before the timer stops and the windows go. The main window
  // is destroyed before its class is unregistered, and the scheduler is reset after both.
  set_stop_window(0);
  platform::set_inspector_target(0, 0);
  loop_.stop_frame_timer();
  destroy_edit_windows();
  chrome_.destroy_soft_key_bar();
  loop_.stop_recording();
  hand_overs_.clear();
  drawing_.close();
  if (main_window_ && platform::is_window(main_window_)) platform::destroy_window(main_window_);
  main_window_ = 0;
  loop_.set_window(0);
  platform::unregister_class(class_name_);
  scheduler_.reset();
  release_instance_mutex();
  instance_ = nullptr;
}

PointerEvent GameBase::pointer_at(int x, int y) const {
  PointerEvent event;
  event.x = x;
  event.y = y;
  event.time = platform::message_time();
  // A recording runs at 25 frames a second whatever the real pace; the
  // pointer's time stamps are slowed to match.
  if (loop_.recorder()) event.time = static_cast<uint32_t>(event.time * 0.16);
  return event;
}

platform::LResult GameBase::window_proc(platform::WindowHandle window, uint32_t message,
                                        platform::WParam wparam, platform::LParam lparam) {
  switch (message) {
    case msg::create:
      // Arrives from inside create_window, before it returns, so the handle is stored here for the
      // soft-key bar and the layout.
      main_window_ = window;
      loop_.set_window(window);
      chrome_.create_soft_key_bar(window);
      apply_layout();
      break;
    case msg::destroy:
      // Only the main window's destruction ends the message loop.
      if (window == main_window_) platform::post_quit_message(0);
      break;
    case msg::activate:
      if (wparam == platform::activate_inactive) {
        loop_.set_inactive(true);
        application_.listener().on_deactivate();
      } else {
        // The layout is applied before the loop resumes and the listener hears of the activation.
        apply_layout();
        loop_.set_inactive(false);
        unblock_main_loop();
        application_.listener().on_activate();
      }
      break;
    case msg::paint:
      paint();
      break;
    case msg::close:
      if (application_.listener().can_close()) platform::destroy_window(window);
      // Returns without the default procedure, so the window is destroyed only when the listener
      // allows it, and the listener's on_window_message never sees this message.
      return 0;
    case msg::setting_change:
      if (wparam == kSettingReset || wparam == kSettingWorkArea || wparam == kSettingInputPanel)
        resolution_changed();
      break;
    case msg::copy_data:
      on_copy_data(reinterpret_cast<const platform::CopyData*>(lparam));
      // Answered directly; neither the listener nor the default procedure sees copied data.
      return 1;
    case kHandOverMessage:
      on_hand_over();
      break;
    case kReloadMessage:
      application_.listener().on_reload_request(static_cast<ReloadKind>(wparam));
      break;
    case kInspectorMessage: {
      const platform::Point at = platform::inspector_point(lparam);
      answer_inspector(application_, static_cast<platform::InspectorEvent>(wparam), {at.x, at.y});
      break;
    }
    case msg::help:
      application_.listener().on_help();
      break;
    case msg::key_down:
    case msg::key_up:
    case msg::hot_key:
    case msg::character:
      on_key_message(message, wparam, lparam);
      break;
    case msg::command:
      // The notification code is the high word of wparam; only a change in the current native edit
      // is copied back, without carriage returns.
      if ((wparam >> 16) == kEditChanged && active_edit_ && edit_window_ &&
          static_cast<platform::WindowHandle>(lparam) == edit_window_)
        active_edit_->set_edit_text(without_carriage_returns(platform::window_text(edit_window_)));
      break;
    case msg::timer:
      if (wparam == kFrameTimerId) loop_.on_frame_timer();
      break;
    case msg::pointer_move: {
      unblock_main_loop();
      const PointerEvent event = pointer_at(platform::pointer_x(lparam), platform::pointer_y(lparam));
      if (FrameRecorder* recorder = loop_.recorder()) recorder->pointer_moved(event.x, event.y);
      application_.pointer_move(event);
      break;
    }
    case msg::pointer_down: {
      // Marks that no release has been seen yet, so a capture change before any release is
      // reported as cancelled.
      last_up_x_ = kNoPointerUp;
      last_up_y_ = kNoPointerUp;
      // Capture keeps moves and the release coming when the pointer leaves the window.
      platform::set_capture(window);
      unblock_main_loop();
      PointerEvent event = pointer_at(platform::pointer_x(lparam), platform::pointer_y(lparam));
      event.down = true;
      if (FrameRecorder* recorder = loop_.recorder()) recorder->pointer_pressed(event.x, event.y);
      application_.pointer_event(event);
      break;
    }
    case msg::pointer_up:
      last_up_x_ = platform::pointer_x(lparam);
      last_up_y_ = platform::pointer_y(lparam);
      if (FrameRecorder* recorder = loop_.recorder()) recorder->pointer_released(last_up_x_, last_up_y_);
      // The release reaches the forms from the capture-changed message.
      platform::release_capture();
      break;
    case msg::capture_changed: {
      PointerEvent event = pointer_at(last_up_x_, last_up_y_);
      // Example: a release at (10, 20) releases capture, and this message then sends a
      // non-cancelled event at (10, 20) with down false. If capture is lost before any release,
      // both coordinates are still kNoPointerUp and the event is cancelled.
      event.cancelled = last_up_x_ == kNoPointerUp && last_up_y_ == kNoPointerUp;
      application_.pointer_event(event);
      break;
    }
    default:
      break;
  }
  // The listener sees each main-window message after the cases above, except close and copied
  // data, which returned early.
  if (window == main_window_) application_.listener().on_window_message(message, wparam, lparam);
  return platform::default_window_proc(window, message, wparam, lparam);
}

void GameBase::on_copy_data(const platform::CopyData* data) {
  if (data && data->tag == kTreeRequestTag) {
    answer_tree_request(application_, *data);
    return;
  }
  if (data && data->tag == kReloadRequestTag) {
    std::u16string_view text;
    // The size is in bytes, so the length in characters is half of it.
    if (data->data) text = {static_cast<const char16_t*>(data->data), data->size / sizeof(char16_t)};
    // Posted, so the listener reloads from the message queue rather than inside the sender's call.
    platform::post_message(main_window_, kReloadMessage, static_cast<uint64_t>(reload_kind_of(text)));
    return;
  }
  // Only tag 0 carries a command line; other tags are ignored.
  if (!data || data->tag != 0) return;
  std::u16string text;
  if (data->data && data->size >= sizeof(char16_t)) {
    const auto* chars = static_cast<const char16_t*>(data->data);
    // Example: a size of 7 bytes gives 3 characters.
    text.assign(chars, data->size / sizeof(char16_t));  // an odd last byte is dropped
  }
  // The sender's marker for an empty command line becomes an empty string.
  if (text == kCommandLineEmpty) text.clear();
  hand_overs_.push_back(std::move(text));
  // Acted on later, so that the sending process is released first.
  platform::post_message(main_window_, kHandOverMessage);
}

void GameBase::on_hand_over() {
  // Each posted message takes one queued command line, oldest first; with the queue empty it does
  // nothing.
  if (hand_overs_.empty()) return;
  const std::u16string command_line = std::move(hand_overs_.front());
  hand_overs_.pop_front();
  application_.listener().on_other_instance_started(command_line);
}

void GameBase::on_key_message(uint32_t message, platform::WParam wparam, platform::LParam lparam) {
  const uint32_t key_data = static_cast<uint32_t>(lparam);
  auto name_of = [](int code) { return key_name(code).value_or(u""); };
  if (message == msg::key_down || message == msg::key_up) {
    unblock_main_loop();
    const bool down = message == msg::key_down;
    KeyEvent event;
    event.code = key_code_from_virtual_key(static_cast<uint32_t>(wparam));
    event.down = down;
    // A release is always first. A press is first only when the key was not already down, so
    // auto-repeated presses have first false.
    event.first = !down || (lparam & platform::key_data_previous_down) == 0;
    log() << (down ? u"WM_KEYDOWN = " : u"WM_KEYUP = ") << wparam << u"(" << name_of(event.code) << u")"
          << u" lParam=" << key_data << u" ticks=" << platform::tick_count() << u"\n";
    // A key the listener consumes never reaches the emergency check or the forms.
    if (application_.listener().on_key(event)) return;
    application_.key_event(event);
  } else if (message == msg::hot_key && wparam == static_cast<platform::WParam>(kHomeHotKeyId)) {
    log() << u"WM_HOTKEY home lParam=" << key_data << u"\n";
    // Acts on the press only, not on the release.
    if ((key_data & platform::mod_key_up) == 0) bring_to_front();
  } else if (message == msg::hot_key) {
    KeyEvent event;
    // A hot key's virtual key sits in the high word of lparam.
    event.code = key_code_from_virtual_key((key_data >> 16) & 0xFFFF);
    event.down = (key_data & platform::mod_key_up) == 0;
    event.first = true;
    log() << u"WM_HOTKEY = " << wparam << u"(" << name_of(event.code) << u")" << u" lParam=" << key_data
          << u" ticks=" << platform::tick_count() << u"\n";
    application_.key_event(event);  // hot keys do not ask the listener
  } else {
    const char16_t c = static_cast<char16_t>(wparam);
    log() << u"WM_CHAR=" << c << u" lParam=" << key_data << u" ticks=" << platform::tick_count() << u"\n";
    // Control characters (0x1F and below) are dropped; each other character becomes its own
    // CharEvent.
    if (c > 0x1F) application_.text_input(CharEvent{std::u16string(1, c)});
  }
}

void GameBase::paint() {
  drawing_.paint(main_window_, [this](const FrameTarget& target) { application_.render_frame(target); });
  // Tells the loop the frame reached the window.
  loop_.frame_shown();
}

void GameBase::bring_to_front() {
  // A hidden window stays hidden.
  if (!main_window_ || !platform::is_window_visible(main_window_)) return;
  platform::show_window(main_window_, platform::Show::show);
  platform::set_foreground_window(main_window_);
}

void GameBase::minimise() {
  if (main_window_) platform::show_window(main_window_, platform::Show::minimize);
}

void GameBase::set_game_input(bool on) {
  drawing_.set_game_input(on);
}

void GameBase::set_windowed(bool taskbar_shown) {
  // The taskbar setting applies even under an edit overlay, which later returns to windowed
  // drawing.
  chrome_.set_taskbar_shown(taskbar_shown);
  if (!drawing_.choose_windowed()) return;  // after the text edit
  application_.set_redraw();
  loop_.start_frame_timer();
  apply_layout();
}

void GameBase::open_display(int orientation) {
  if (!drawing_.choose_display(orientation)) return;
  application_.set_redraw();
  // A refused display falls back to windowed drawing paced by the timer.
  if (!drawing_.open_display(main_window_)) {
    fall_back_to_window();
    return;
  }
  if (application_.form_stack().empty()) take_screen_picture();
  // The main loop draws display-layer frames, so the timer stops.
  loop_.stop_frame_timer();
  apply_layout();
}

// Without a display layer no frame would follow the last one: the window's
// timer draws them instead.
void GameBase::fall_back_to_window() {
  log() << u"GameBase: no display layer, drawing in the window\n";
  // The order matters: choose_windowed, run by set_windowed, clears the refused flag, so the mark
  // must follow it.
  set_windowed(false);
  drawing_.mark_display_refused();
}

// With an empty form stack the screen as it was (the shell, another
// program) becomes the picture the first overlay dims.
void GameBase::take_screen_picture() {
  // Called only after the display opened, so display() is set.
  const int width = drawing_.display()->width();
  const int height = drawing_.display()->height();
  if (width <= 0 || height <= 0) return;
  const size_t stride = frame_stride(width);
  std::vector<uint16_t> picture(stride / sizeof(uint16_t) * static_cast<size_t>(height));
  // When the screen cannot be read, the stack gets no picture.
  if (!platform::read_screen({0, 0, width, height}, picture.data(), stride)) return;
  // The stack copies what it keeps, since the buffer is local.
  application_.form_stack().take_screen_picture({picture.data(), width, height, stride});
}

Rect GameBase::client_rect() const {
  if (const DisplayLayer* display = drawing_.display()) return {0, 0, display->width(), display->height()};
  return chrome_.client_rect();
}

void GameBase::apply_layout() {
  if (main_window_) chrome_.apply_layout(main_window_, drawing_.display() != nullptr);
}

void GameBase::resolution_changed() {
  // The listener hears only when the screen's metrics really changed; the layout is always applied
  // again.
  if (chrome_.update_screen()) {
    log() << u"Application::ResolutionChanged 2\n";
    application_.listener().on_resolution_changed();
  }
  apply_layout();
}

void GameBase::destroy_edit_windows() {
  if (edit_window_ && platform::is_window(edit_window_)) platform::destroy_window(edit_window_);
  if (sip_pref_window_ && platform::is_window(sip_pref_window_)) platform::destroy_window(sip_pref_window_);
  edit_window_ = 0;
  sip_pref_window_ = 0;
}

void GameBase::set_active_edit(OverlayEdit* edit, bool create_window) {
  OverlayEdit* previous = active_edit_;
  active_edit_ = edit;
  // Windows and modes change only when an edit starts or ends; handing over from one edit to
  // another keeps them and only syncs.
  if (!previous && edit) {
    drawing_.begin_edit_overlay();
    loop_.start_frame_timer();
    apply_layout();
    if (chrome_.sip_preference()) platform::show_input_panel(true);
    if (create_window && main_window_) {
      platform::CreateParams params;
      params.class_name = u"Edit";
      params.style = platform::style_child | platform::style_visible |
                     (edit->multi_line() ? kEditMultiLine | kEditAutoVScroll : kEditAutoHScroll);
      edit_rect_ = edit->edit_rect();
      params.rect = to_platform_rect(edit_rect_);
      params.parent = main_window_;
      edit_window_ = platform::create_window(params);
      // The shell raises the input panel whenever the edit takes the focus.
      platform::init_shell_controls();
      params.class_name = u"SIPPREF";
      params.style = platform::style_child;
      params.rect = {};
      sip_pref_window_ = platform::create_window(params);
      if (edit_window_) platform::set_focus(edit_window_);
    }
  } else if (previous && !edit) {
    destroy_edit_windows();
    // The mode before the overlay may fail to reopen and fall back to windowed drawing; a reopened
    // display stops the timer, while windowed drawing keeps it.
    if (!drawing_.end_edit_overlay(main_window_))
      fall_back_to_window();
    else if (drawing_.display())
      loop_.stop_frame_timer();
    apply_layout();
    chrome_.store_sip_preference();
    platform::show_input_panel(false);
    if (main_window_) {
      platform::set_focus(main_window_);
      // The home key is registered again as a hot key once the edit ends.
      if (!platform::register_hot_key(main_window_, kHomeHotKeyId, 0, platform::vk::phone_home))
        log() << u"GameBase home key taken\n";
    }
  }
  // edit_changed is true for a new or switched edit, so its caret and password mark are set.
  if (active_edit_) sync_edit_window(previous != active_edit_);
}

void GameBase::sync_edit_window(bool edit_changed) {
  // A redraw is asked for even when no native window exists.
  application_.set_redraw();
  if (!edit_window_) return;
  const Rect rect = active_edit_->edit_rect();
  if (rect != edit_rect_) {
    platform::move_window(edit_window_, rect.x, rect.y, rect.width, rect.height, true);
    edit_rect_ = rect;
  }
  const std::u16string text = active_edit_->edit_text();
  // Compared without carriage returns, so equal text is not written again on each sync.
  if (without_carriage_returns(platform::window_text(edit_window_)) != text)
    platform::set_window_text(edit_window_, with_crlf(text));
  if (edit_changed) {
    // Putting the start and end of the selection at the text's length places the caret after the
    // last character.
    const auto end = static_cast<platform::WParam>(platform::window_text(edit_window_).size());
    platform::send_message(edit_window_, kEditSetSelection, end, static_cast<platform::LParam>(end));
    // A password edit masks its characters with '*'; 0 shows them plainly.
    platform::send_message(edit_window_, kEditSetPasswordChar, active_edit_->password() ? u'*' : 0, 0);
    platform::invalidate_window(edit_window_, true);
  }
}

}  // namespace lv
