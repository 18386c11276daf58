/*
 * Ties a window to one video driver and runs the frame cycle. Create detects candidate drivers,
 * subclasses the window and keeps the last candidate that initializes. initialise wraps that
 * driver in a RotationDriver when the requested orientation differs, and adds a memory back buffer
 * when the program must not draw into the driver's bitmap. A frame is begin_frame, drawing into
 * back_buffer, set_update_rect, then present, which copies the update rectangle and releases the
 * lock. The subclassed window procedure turns keys and pointer positions into the display's
 * orientation, and it suspends or resumes on activation.
 */
#include "gfx/drivers/display.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

#include "base/log.h"
#include "gfx/drivers/rotation_driver.h"
#include "gfx/drivers/system_functions.h"
#include "gfx/drivers/video_detect.h"
#include "platform/keys.h"
#include "platform/profile.h"
#include "platform/window/shell_ui.h"

namespace lv {
namespace {

namespace msg = platform::msg;

// Applied at initialise and resume; kFullScreenOff is applied at suspend.
constexpr uint32_t kFullScreenOn = platform::full_screen_hide_taskbar |
                                   platform::full_screen_hide_sip_button |
                                   platform::full_screen_hide_start_icon;
constexpr uint32_t kFullScreenOff = platform::full_screen_show_taskbar |
                                    platform::full_screen_show_sip_button |
                                    platform::full_screen_show_start_icon;

// The windows subclassed by a display; a fixed table, as the device's own
// display layer has.
constexpr size_t kMaxSubclassed = 16;
// Guards the subclassed table. A Display holds a slot from a successful subclass until
// remove_subclass.
std::mutex subclass_mutex;
std::array<Display*, kMaxSubclassed> subclassed{};

int even_down(int v) {
  return v & ~1;
}
int even_up(int v) {
  return (v + 1) & ~1;
}

}  // namespace

// Example: with turns 1 and width 240, the point (10,20) becomes (240-20-1, 10) = (219,10). Any
// turns outside 1 to 3, negative ones included, return the point unchanged.
platform::Point turned_pointer(int turns, int width, int height, platform::Point p) {
  switch (turns) {
    case 1:
      return {width - p.y - 1, p.x};
    case 2:
      return {width - p.x - 1, height - p.y - 1};
    case 3:
      return {p.y, height - p.x - 1};
    default:
      return p;
  }
}

// Steps through left, up, right, down by turns places, and negative turns wrap. For example, turns
// -1 on left gives index (0+3)%4 = 3, which is down. Keys outside the cycle pass through.
uint32_t turned_arrow_key(int turns, uint32_t virtual_key) {
  namespace vk = platform::vk;
  static constexpr std::array<uint32_t, 4> cycle{vk::left, vk::up, vk::right, vk::down};
  const auto at = std::find(cycle.begin(), cycle.end(), virtual_key);
  if (at == cycle.end()) return virtual_key;
  const auto index = static_cast<size_t>(at - cycle.begin());
  return cycle[(index + static_cast<size_t>((turns % 4 + 4) % 4)) % 4];
}

// swap_effect 0 is replaced by discard before anything else, so parameters is changed even when
// creation fails. Creation fails when no candidate accepts the requested orientation.
std::unique_ptr<Display> Display::Create(platform::WindowHandle window, DisplayParameters& parameters) {
  if (parameters.swap_effect == 0) parameters.swap_effect = kSwapDiscard;
  if (!platform::is_window(window)) return nullptr;
  VideoInfo info;
  VideoDetect::DetectDrivers(info, window);
  if (info.candidates.empty() || !info.accepts(parameters.orientation)) {
    log() << u"Display::Create no driver for orientation " << parameters.orientation << u"\n";
    return nullptr;
  }
  std::unique_ptr<Display> display(new Display(window));
  if (!display->subclass()) return nullptr;
  // The last found is the most direct way to the screen; GDI, found first,
  // is the last resort.
  std::unique_ptr<VideoDriver> chosen;
  DriverId chosen_id = DriverId::gdi;
  // A driver whose initialize fails is dropped, and the next earlier candidate is tried.
  for (auto id = info.candidates.rbegin(); id != info.candidates.rend() && !chosen; ++id) {
    std::unique_ptr<VideoDriver> driver = CreateDriver(*id);
    if (driver && driver->initialize(window, parameters, info)) {
      chosen = std::move(driver);
      chosen_id = *id;
    }
  }
  // On failure the returned null destroys the Display, whose destructor removes the subclass.
  if (!chosen || !display->initialise(parameters, std::move(chosen))) return nullptr;
  log() << u"Display::Create driver " << static_cast<int>(chosen_id) << u" orientation "
        << display->orientation_ << u" turned " << (display->rotated_ ? 1 : 0) << u"\n";
  return display;
}

// Like Create, but with a given driver and no detection, so initialize gets an empty VideoInfo.
std::unique_ptr<Display> Display::create_with(platform::WindowHandle window, DisplayParameters& parameters,
                                              std::unique_ptr<VideoDriver> driver) {
  if (parameters.swap_effect == 0) parameters.swap_effect = kSwapDiscard;
  if (!driver || !platform::is_window(window)) return nullptr;
  std::unique_ptr<Display> display(new Display(window));
  if (!display->subclass()) return nullptr;
  if (!driver->initialize(window, parameters, VideoInfo{})) return nullptr;
  if (!display->initialise(parameters, std::move(driver))) return nullptr;
  return display;
}

bool Display::initialise(DisplayParameters& parameters, std::unique_ptr<VideoDriver> driver) {
  // An orientation below kAnyOrientation is a demand. If the driver's own orientation differs,
  // RotationDriver wraps it, and width, height and orientation are then read from the wrapper.
  if (parameters.orientation < kAnyOrientation && parameters.orientation != driver->orientation()) {
    auto turned = std::make_unique<RotationDriver>(std::move(driver));
    if (!turned->initialize(window_, parameters, VideoInfo{})) return false;
    driver = std::move(turned);
    rotated_ = true;
  }
  width_ = driver->width();
  height_ = driver->height();
  orientation_ = driver->orientation();
  const BufferKind kind = driver->buffer_kind();
  // A direct buffer always gets a memory back buffer, and so does the copy swap effect unless the
  // driver keeps its buffer. Otherwise swap_effect_ is the number of the BufferKind.
  if (kind == BufferKind::direct || (parameters.swap_effect == kSwapCopy && kind != BufferKind::kept)) {
    // The program draws in memory; present copies into the driver's bitmap.
    back_buffer_ = MemoryBitmap::create({width_, height_});
    if (!back_buffer_) return false;
    swap_effect_ = kSwapCopy;
  } else {
    swap_effect_ = static_cast<int>(kind);
  }
  driver_ = std::move(driver);
  set_update_rect_whole();
  set_all_keys_mode(true);
  set_full_screen_mode(window_, kFullScreenOn);
  // Written back so the caller learns the size, orientation and swap effect actually in use.
  parameters.width = width_;
  parameters.height = height_;
  parameters.orientation = orientation_;
  parameters.swap_effect = swap_effect_;
  return true;
}

// driver_ is set only just before all-keys mode is turned on in initialise, so the mode is turned
// off only if it was turned on.
Display::~Display() {
  if (driver_) set_all_keys_mode(false);
  remove_subclass();
  back_buffer_.reset();
  driver_.reset();
}

// Takes a free slot under the mutex and fails once all 16 are used. The lambda captures this, so
// the destructor must remove the subclass. If set_window_proc returns null, no slot is taken.
bool Display::subclass() {
  std::lock_guard lock(subclass_mutex);
  const auto slot = std::find(subclassed.begin(), subclassed.end(), nullptr);
  if (slot == subclassed.end()) {
    log() << u"Display: too many subclassed windows\n";
    return false;
  }
  previous_ =
      platform::set_window_proc(window_, [this](platform::WindowHandle w, uint32_t m, platform::WParam wp,
                                                platform::LParam lp) { return on_message(w, m, wp, lp); });
  if (!previous_) return false;
  *slot = this;
  subclassed_ = true;
  return true;
}

void Display::remove_subclass() {
  // Cleared first, so a second call does nothing. The old procedure is restored only while the
  // window still exists.
  if (!subclassed_) return;
  subclassed_ = false;
  if (platform::is_window(window_)) platform::set_window_proc(window_, previous_);
  std::lock_guard lock(subclass_mutex);
  std::replace(subclassed.begin(), subclassed.end(), this, static_cast<Display*>(nullptr));
}

// The device orientation is queried on first need and kept until a setting change resets it to -1.
int Display::turns() {
  if (device_orientation_ < 0) device_orientation_ = query_device_orientation();
  return quarter_turns(device_orientation_, orientation_);
}

// Every message except destroy is passed on to the previous procedure, after any change made here:
// keys and pointer positions are turned into the display's orientation.
platform::LResult Display::on_message(platform::WindowHandle window, uint32_t message,
                                      platform::WParam wparam, platform::LParam lparam) {
  switch (message) {
    case msg::activate:
      if (wparam == platform::activate_inactive)
        suspend();
      else
        resume();
      break;
    case msg::paint:
      if (driver_) driver_->repaint();
      break;
    case msg::setting_change:
      device_orientation_ = -1;
      break;
    case msg::key_down:
    case msg::key_up:
      wparam = turned_arrow_key(turns(), static_cast<uint32_t>(wparam));
      break;
    case msg::pointer_move:
    case msg::pointer_down:
    case msg::pointer_up: {
      const platform::Point p = turned_pointer(turns(), width_, height_,
                                               {platform::pointer_x(lparam), platform::pointer_y(lparam)});
      lparam = platform::pointer_lparam(p.x, p.y);
      break;
    }
    case msg::destroy: {
      // The window goes: its procedure is given back before it hears of it.
      const platform::WindowProc previous = previous_;
      remove_subclass();
      return previous ? previous(window, message, wparam, lparam) : 0;
    }
    default:
      break;
  }
  return previous_ ? previous_(window, message, wparam, lparam) : 0;
}

// Locks the driver at most once per frame, and repeated calls keep the same lock. Returns false
// while suspended or when the lock fails.
bool Display::begin_frame() {
  if (suspended_ || !driver_) return false;
  if (!locked_) locked_ = driver_->lock();
  return locked_ != nullptr;
}

// Null outside a frame. Otherwise it is the memory back buffer when there is one, else the
// driver's own bitmap.
Bitmap* Display::back_buffer() {
  if (!locked_) return nullptr;
  return back_buffer_ ? back_buffer_.get() : locked_;
}

// Example on a 240x320 display: the rectangle {3,-2,10,5} clips to left 3, top 0, right 13, bottom
// 3, then rounds to left 2, right 14, bottom 4, giving {2,0,12,4}. An empty result is passed to
// the driver as a zero rectangle.
void Display::set_update_rect(const Rect& rect) {
  int left = std::max(rect.x, 0);
  int top = std::max(rect.y, 0);
  // Edges in 64 bits: a caller's rectangle may reach past the int range.
  int right = static_cast<int>(std::min<int64_t>(int64_t{rect.x} + rect.width, width_));
  int bottom = static_cast<int>(std::min<int64_t>(int64_t{rect.y} + rect.height, height_));
  if (right <= left || bottom <= top) {
    update_ = {};
  } else {
    // Even edges let copies move whole 32-bit words; an odd screen side
    // keeps the rounded edge on the screen.
    left = even_down(left);
    top = even_down(top);
    right = std::min(even_up(right), width_);
    bottom = std::min(even_up(bottom), height_);
    update_ = {left, top, right - left, bottom - top};
  }
  if (driver_) driver_->set_update_rect(update_);
}

// Copies only the update rectangle, using one memcpy when it spans full rows and both pitches
// match. A rectangle that does not fit the locked bitmap is not copied. The driver is presented
// and the lock dropped either way.
void Display::present(int flags) {
  if (!locked_ || suspended_) return;
  if (back_buffer_) {
    if (flags & kPresentWait) driver_->wait();
    const Rect& r = update_;
    const bool fits = r.x + r.width <= locked_->width() && r.y + r.height <= locked_->height();
    if (fits && r.width > 0 && r.height > 0) {
      const size_t bytes = static_cast<size_t>(r.width) * sizeof(Pixel);
      if (r.x == 0 && r.width == width_ && back_buffer_->pitch() == locked_->pitch()) {
        std::memcpy(locked_->row(r.y), back_buffer_->row(r.y),
                    static_cast<size_t>(back_buffer_->pitch()) * static_cast<size_t>(r.height));
      } else {
        for (int y = r.y; y < r.y + r.height; ++y)
          std::memcpy(locked_->row(y) + r.x, back_buffer_->row(y) + r.x, bytes);
      }
    }
  }
  driver_->unlock_and_present(flags);
  locked_ = nullptr;
}

// suspend and resume act only on a change of state, so repeated activation messages do not touch
// full-screen mode or the driver twice.
void Display::suspend() {
  if (suspended_) return;
  suspended_ = true;
  set_full_screen_mode(window_, kFullScreenOff);
  if (driver_) driver_->suspend();
}

void Display::resume() {
  if (!suspended_) return;
  suspended_ = false;
  set_full_screen_mode(window_, kFullScreenOn);
  if (driver_) driver_->resume();
}

}  // namespace lv
