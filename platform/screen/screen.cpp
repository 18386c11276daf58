/*
 * Holds the process's one screen: an RGB565 pixel buffer guarded by one mutex and shown through a
 * backend, either a desktop window or headless. take_display_options strips the display flags from
 * the arguments. configure_display then powers the phone on as the chosen profile and resets the
 * screen to that size with a backend. Drawing goes through blit_to_window or DeviceContext, which
 * copy pixels in, clipped, and then present the buffer. read_screen and screenshot_reply read it
 * back. Creating the screen registers this process as having one.
 */
#include "platform/screen/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/phone/phone.h"
#include "platform/profile.h"
#include "platform/screen/desktop_keys.h"
#include "platform/window/clip_region.h"
#include "platform/window/input_panel.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"

namespace platform {
namespace {

class HeadlessBackend : public ScreenBackend {
 public:
  // Frames are dropped here, but the screen's buffer still keeps them for reads and screenshots.
  const char* name() const override { return "headless"; }
  void show(const uint16_t*, int, int, size_t) override {}
};

// The lock for the screen's pixels, size, dark flag and backend. It is not recursive, so a method
// must release it before calling present.
std::mutex screen_mutex;

// Accepts one or two digits only, so stoi cannot throw. "09" gives 9, while 0 and 10 to 99 are
// rejected. A rejected value is still left in zoom, but the caller then fails.
bool parse_zoom(const std::string& text, int& zoom) {
  if (text.empty() || text.size() > 2 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  zoom = std::stoi(text);
  return zoom >= 1 && zoom <= 8;
}

}  // namespace

std::unique_ptr<ScreenBackend> make_headless_backend() {
  return std::make_unique<HeadlessBackend>();
}

// ---- options ------------------------------------------------------------------------

bool take_display_options(std::vector<std::string>& args, DisplayOptions& options, std::string& error) {
  // Display flags are removed from args, and all other arguments keep their order. value_of
  // returns -1 when a flag lacks its value, 1 for "--zoom 3" or "--zoom=3", and 0 otherwise. A
  // repeated flag overwrites the earlier one.
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value_of = [&](const std::string& flag, std::string& value) -> int {
      if (a == flag) {
        if (i + 1 >= args.size()) {
          error = flag + " needs a value";
          return -1;
        }
        value = args[++i];
        return 1;
      }
      if (a.rfind(flag + "=", 0) == 0) {
        value = a.substr(flag.size() + 1);
        return 1;
      }
      return 0;
    };
    std::string value;
    if (a == "--headless") {
      options.headless = true;
      continue;
    }
    int found = value_of("--profile", value);
    if (found < 0) return false;
    if (found) {
      if (!find_device_profile(value)) {
        error = "unknown profile '" + value + "' (lumivale-ctl profiles lists them)";
        return false;
      }
      options.profile = value;
      continue;
    }
    found = value_of("--zoom", value);
    if (found < 0) return false;
    if (found) {
      if (!parse_zoom(value, options.zoom)) {
        error = "--zoom takes a whole number from 1 to 8";
        return false;
      }
      continue;
    }
    rest.push_back(a);
  }
  args = std::move(rest);
  return true;
}

const char* display_options_help() {
  return "  --profile NAME   the kind of device: pocketpc (default), vga, landscape, smartphone, legacy;\n"
         "                   by display hardware: rawfb, gamedisplay, gameinfo, strongarm, xscale,\n"
         "                   graphicschip, slowvram (lumivale-ctl profiles describes them)\n"
         "  --headless       no desktop window; the screen stays in memory (also without a display)\n"
         "  --zoom N         desktop window zoom, 1-8 (default: 2 below 320 pixels wide, else 1)\n";
}

const char* desktop_key_help() {
  // Built once. Backticks are dropped, and the host column is padded to 36 characters, or followed
  // by two spaces when longer.
  static const std::string text = [] {
    std::string out = "Desktop window: the mouse is the stylus; the keyboard is the phone's keypad:\n";
    for (const DesktopKeyRow& row : desktop_key_rows()) {
      std::string host;
      for (const char c : row.host)
        if (c != '`') host += c;
      std::string line = "  " + host;
      line += line.size() < 36 ? std::string(36 - line.size(), ' ') : "  ";
      for (const char c : row.phone)
        if (c != '`') line += c;
      out += line + "\n";
    }
    return out + "Closing the desktop window asks the program's windows to close.\n";
  }();
  return text.c_str();
}

// An empty profile keeps the current one. A desktop window that cannot be made falls back to
// headless with a notice, so only an unknown profile returns false.
bool configure_display(const DisplayOptions& options, std::string* error) {
  if (!options.profile.empty()) {
    const DeviceProfile* p = find_device_profile(options.profile);
    if (!p) {
      if (error) *error = "unknown profile '" + options.profile + "'";
      return false;
    }
    set_current_profile(*p);
  }
  // The phone switches on as this model, or this program joins it as it is
  // (its screen may be turned).
  phone::power_on(DeviceProfile(current_profile()));
  const DeviceProfile& profile = current_profile();
  std::unique_ptr<ScreenBackend> backend;
  if (!options.headless) {
    std::string why;
    backend = make_desktop_backend(profile, options.zoom, &why);
    if (!backend) std::fprintf(stderr, "lumivale: no desktop window (%s); running headless\n", why.c_str());
  }
  if (!backend) backend = make_headless_backend();
  // The size comes from the profile after power_on, and reset clears the picture to black.
  Screen::instance().reset(profile.screen_width, profile.screen_height, std::move(backend));
  return true;
}

// ---- the screen -------------------------------------------------------------------------

Screen::Screen() {
  const DeviceProfile& p = current_profile();
  width_ = p.screen_width;
  height_ = p.screen_height;
  pixels_.assign(static_cast<size_t>(width_) * height_, 0);
  backend_ = make_headless_backend();
}

// note_screen runs once, on the first call, registering this process as one with a screen.
Screen& Screen::instance() {
  static Screen* screen = [] {
    auto* s = new Screen;  // lives until the process ends; backends may run threads
    detail::note_screen();
    return s;
  }();
  return *screen;
}

void Screen::reset(int width, int height, std::unique_ptr<ScreenBackend> backend) {
  std::lock_guard lock(screen_mutex);
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width_) * height_, 0);
  backend_ = std::move(backend);
}

const char* Screen::backend_name() const {
  return backend_ ? backend_->name() : "none";
}

// source_stride is in bytes. For example, x = -10, width 50 and a clip from 0 to 240 give left 0
// and right 40. Each row then starts 10 pixels into the source, at left - x.
void Screen::copy_in(int x, int y, const uint16_t* source, size_t source_stride, int width, int height,
                     const Rect& clip) {
  if (!source || width <= 0 || height <= 0) return;
  const int left = std::max({x, clip.left, 0});
  const int top = std::max({y, clip.top, 0});
  const int right = std::min({x + width, clip.right, width_});
  const int bottom = std::min({y + height, clip.bottom, height_});
  if (right <= left || bottom <= top) return;
  std::lock_guard lock(screen_mutex);
  for (int row = top; row < bottom; ++row) {
    const auto* from = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(source) +
                                                         static_cast<size_t>(row - y) * source_stride) +
                       (left - x);
    std::memcpy(&pixels_[static_cast<size_t>(row) * width_ + left], from,
                static_cast<size_t>(right - left) * 2);
  }
}

// Everything outside the window rectangle gets the bar colour, except the rows directly above and
// below it, which get edge. For a window with rows 26 to 294, those are rows 25 and 294. Rows
// inside the window are filled only in their left and right margins.
void Screen::paint_shell_bars(const Rect& window, uint16_t colour, uint16_t edge) {
  std::lock_guard lock(screen_mutex);
  const int left = std::clamp(window.left, 0, width_), right = std::clamp(window.right, left, width_);
  const int top = std::clamp(window.top, 0, height_), bottom = std::clamp(window.bottom, top, height_);
  for (int row = 0; row < height_; ++row) {
    uint16_t* line = &pixels_[static_cast<size_t>(row) * width_];
    if (row < top || row >= bottom) {
      const bool beside = row == top - 1 || row == bottom;  // the bars' edges along the window
      std::fill(line, line + width_, beside ? edge : colour);
    } else {
      std::fill(line, line + left, colour);
      std::fill(line + right, line + width_, colour);
    }
  }
}

// presents_ counts even without a backend. While dark, a black frame is shown but pixels_ is kept,
// so leaving dark shows the picture again.
void Screen::present() {
  std::lock_guard lock(screen_mutex);
  ++presents_;
  if (!backend_) return;
  if (dark_) {
    const std::vector<uint16_t> black(pixels_.size(), 0);
    backend_->show(black.data(), width_, height_, stride());
  } else {
    backend_->show(pixels_.data(), width_, height_, stride());
  }
}

void Screen::show_inspector_overlay(InspectorOverlay overlay) {
  std::lock_guard lock(screen_mutex);
  if (backend_) backend_->show_overlay(std::move(overlay));
}

// A new size discards the picture. present runs after the block because it takes the same lock.
void Screen::turn(int width, int height) {
  {
    std::lock_guard lock(screen_mutex);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
  }
  present();
}

void Screen::set_dark(bool dark) {
  {
    std::lock_guard lock(screen_mutex);
    if (dark == dark_) return;
    dark_ = dark;
  }
  present();
}

// The headless backend takes over, so later presents still have a target.
void Screen::close_backend() {
  std::lock_guard lock(screen_mutex);
  backend_ = make_headless_backend();
}

namespace {

// A program's own window across the screen's width but not its height (the
// windowed drawing mode), the first time it is painted at that place.
bool needs_shell_bars(WindowHandle window, const Rect& area, const Screen& screen) {
  // Remembers the last window and area painted, so the bars are painted once for each new window
  // or new place. Only an unparented, unowned window that spans the full width but not the full
  // height qualifies.
  static std::mutex last_mutex;
  static WindowHandle last_window = 0;
  static Rect last_area;
  if (parent_window(window) || owner_window(window)) return false;
  if (area.left > 0 || area.right < screen.width() || (area.top <= 0 && area.bottom >= screen.height()))
    return false;
  std::lock_guard lock(last_mutex);
  if (window == last_window && area == last_area) return false;
  last_window = window;
  last_area = area;
  return true;
}

}  // namespace

bool blit_to_window(WindowHandle window, int x, int y, const uint16_t* source, size_t source_stride,
                    int width, int height) {
  // Only windows of this process can be drawn here.
  if (detail::process_of(window) != detail::this_process() || !is_window(window)) return false;
  const Rect area = window_rect(window);
  Screen& screen = Screen::instance();
  if (needs_shell_bars(window, area, screen)) {
    // This process shows the shell's bars above and below its window; the
    // screen holds nothing of another process there. Its other windows in
    // front are painted again over them.
    screen.paint_shell_bars(area, kShellBarColour, kShellBarEdge);
    // The raised input panel lies below the window too; the bars must not
    // leave an empty block in its place.
    paint_input_panel();
    for (const TopLevelWindow& other : top_level_windows())
      if (other.window != window && other.visible && other.process_id == detail::this_process())
        invalidate_window(other.window);
  }
  // Visible child controls keep their own pixels.
  for (const Rect& part : paint_region(window))
    screen.copy_in(area.left + x, area.top + y, source, source_stride, width, height, part);
  // Presented once, after every visible part of the window has been copied.
  screen.present();
  return true;
}

// The area must lie wholly on the screen. destination_stride is in bytes.
bool read_screen(const Rect& area, uint16_t* destination, size_t destination_stride) {
  Screen& screen = Screen::instance();
  if (!destination || area.empty() || area.left < 0 || area.top < 0 || area.right > screen.width() ||
      area.bottom > screen.height())
    return false;
  std::lock_guard lock(screen_mutex);
  for (int row = area.top; row < area.bottom; ++row) {
    std::memcpy(
        reinterpret_cast<uint8_t*>(destination) + static_cast<size_t>(row - area.top) * destination_stride,
        screen.pixels() + static_cast<size_t>(row) * screen.width() + area.left,
        static_cast<size_t>(area.width()) * 2);
  }
  return true;
}

// Window 0 stands for the whole screen.
std::optional<DeviceContext> DeviceContext::of_screen() {
  return DeviceContext(0);
}

std::optional<DeviceContext> DeviceContext::of_window(WindowHandle window) {
  if (!window || detail::process_of(window) != detail::this_process() || !is_window(window))
    return std::nullopt;
  return DeviceContext(window);
}

int DeviceContext::caps(Caps what) const {
  return screen_caps(what);
}

// The source rectangle must lie within the picture, and stride must hold a full picture row. For a
// picture 100 wide and a width of 40, src_x may go up to 60. Writing the check as a subtraction
// keeps x + width from being formed.
bool DeviceContext::blit_565(int x, int y, int width, int height, const uint16_t* pixels, size_t stride,
                             int picture_width, int picture_height, int src_x, int src_y) const {
  if (!pixels || width <= 0 || height <= 0 || src_x < 0 || src_y < 0 || src_x > picture_width - width ||
      src_y > picture_height - height || stride < static_cast<size_t>(picture_width) * 2)
    return false;
  const uint16_t* first = reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                            static_cast<size_t>(src_y) * stride) +
                          src_x;
  // A window target goes through blit_to_window, which clips to the window and may paint shell
  // bars. The screen target is clipped only to the screen.
  if (window_) return blit_to_window(window_, x, y, first, stride, width, height);
  Screen& screen = Screen::instance();
  screen.copy_in(x, y, first, stride, width, height, Rect{0, 0, screen.width(), screen.height()});
  screen.present();
  return true;
}

namespace detail {

// ok stays false for a process without a screen. The state mutex is released before the screen
// lock is taken, so the two are never held together here. A dark screen answers with zeros.
Reply screenshot_reply() {
  Reply reply;
  {
    std::lock_guard lock(state().mutex);
    if (!state().screen) return reply;
  }
  Screen& screen = Screen::instance();
  std::lock_guard lock(screen_mutex);
  reply.ok = true;
  reply.width = screen.width();
  reply.height = screen.height();
  const auto* bytes = reinterpret_cast<const uint8_t*>(screen.pixels());
  reply.data.assign(bytes, bytes + static_cast<size_t>(screen.width()) * screen.height() * 2);
  if (screen.dark()) std::fill(reply.data.begin(), reply.data.end(), uint8_t{0});
  return reply;
}

// The flag is set before register_process and republish, so the record they publish says this
// process has a screen, and capture_screen can choose it.
void note_screen() {
  {
    std::lock_guard lock(state().mutex);
    state().screen = true;
  }
  register_process();
  republish();
}

}  // namespace detail
}  // namespace platform
