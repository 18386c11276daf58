/*
 * Models the display panel's framebuffer in host memory and maps screen pixels onto it.
 * Panel::current keeps one process-wide Panel under a mutex. It rebuilds that Panel whenever the
 * current profile's name, hardware, size or orientation no longer match, so callers must fetch
 * pointers again after a profile change. The constructor swaps width and height for a turned panel
 * and places the framebuffer. screen_pixel, the strides and scan_out all translate screen
 * coordinates through native_of. For slow video memory, video_bus_access spins for the bus time of
 * each access that lands in the framebuffer.
 */
#include "platform/display/panel.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/screen/screen.h"

namespace platform::display {
namespace {

std::mutex panel_mutex;
std::unique_ptr<Panel> panel;

// Slow video memory sits where its controller decodes it: the low 19 bits
// of its address are 0x42000.
constexpr uintptr_t kSlowWindow = 0x80000;
constexpr uintptr_t kSlowOffset = 0x42000;

// Spins on the steady clock until the time is up; 1000 accesses at 200 ns each hold the caller for
// 200 microseconds.
void wait_for_bus(size_t accesses) {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::nanoseconds(static_cast<int64_t>(accesses) * Panel::kSlowAccessNanoseconds);
  while (std::chrono::steady_clock::now() < until) {
  }
}

}  // namespace

Panel& Panel::current() {
  const DeviceProfile& profile = current_profile();
  std::lock_guard lock(panel_mutex);
  if (!panel || panel->profile_name_ != profile.name || panel->hardware_ != profile.display_hardware ||
      panel->screen_width_ != profile.screen_width || panel->screen_height_ != profile.screen_height ||
      panel->orientation_ != profile.panel_orientation)
    panel.reset(new Panel(profile));
  return *panel;
}

Panel::Panel(const DeviceProfile& profile)
    : profile_name_(profile.name),
      hardware_(profile.display_hardware),
      screen_width_(profile.screen_width),
      screen_height_(profile.screen_height),
      orientation_(profile.panel_orientation & 3) {
  const bool odd = orientation_ % 2 == 1;
  width_ = odd ? screen_height_ : screen_width_;
  height_ = odd ? screen_width_ : screen_height_;
  // The pitch never drops below two bytes per native pixel. The gameinfo profile's panel, turned
  // to 320 native columns, needs 640 bytes, so its 704 stands.
  pitch_ = std::max(profile.framebuffer_pitch, width_ * 2);
  const size_t size = bytes();
  if (slow()) {
    storage_.assign(size + 2 * kSlowWindow, 0);
    const uintptr_t base = reinterpret_cast<uintptr_t>(storage_.data());
    // Rounds the address up to a multiple of 0x80000 and adds 0x42000, so the framebuffer's low 19
    // bits match the controller's window. The two extra windows of storage cover both the rounding
    // and the offset.
    const uintptr_t aligned = (base + kSlowWindow - 1) & ~(kSlowWindow - 1);
    framebuffer_ = storage_.data() + (aligned - base) + kSlowOffset;
  } else {
    storage_.assign(size, 0);
    framebuffer_ = storage_.data();
  }
}

bool Panel::contains(const void* address, size_t n) const {
  const auto* p = static_cast<const uint8_t*>(address);
  return p >= framebuffer_ && p + n <= framebuffer_ + bytes();
}

// The native pixel that shows screen pixel (x, y): the panel's rows run
// along the screen turned by its orientation.
void Panel::native_of(int x, int y, int& nx, int& ny) const {
  nx = x;
  ny = y;
  switch (orientation_) {
    case 1:
      // Example: on a 240x320 screen with orientation 1, screen pixel (0, 0) is native pixel (319,
      // 0).
      nx = screen_height_ - 1 - y;
      ny = x;
      break;
    case 2:
      nx = screen_width_ - 1 - x;
      ny = screen_height_ - 1 - y;
      break;
    case 3:
      nx = y;
      ny = screen_width_ - 1 - x;
      break;
    default:
      break;
  }
}

uint8_t* Panel::screen_pixel(int x, int y) {
  int nx = 0, ny = 0;
  native_of(x, y, nx, ny);
  return framebuffer_ + static_cast<ptrdiff_t>(ny) * pitch_ + nx * 2;
}

int Panel::x_stride() const {
  static constexpr int sign[] = {2, 0, -2, 0};
  return orientation_ % 2 == 0 ? sign[orientation_] : (orientation_ == 1 ? pitch_ : -pitch_);
}

int Panel::y_stride() const {
  switch (orientation_) {
    case 1:
      return -2;
    case 2:
      return -pitch_;
    case 3:
      return 2;
    default:
      return pitch_;
  }
}

void Panel::scan_out(const uint8_t* native, int pitch) {
  Screen& screen = Screen::instance();
  const int w = std::min(screen_width_, screen.width());
  const int h = std::min(screen_height_, screen.height());
  std::vector<uint16_t> row(static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int nx = 0, ny = 0;
      native_of(x, y, nx, ny);
      std::memcpy(&row[static_cast<size_t>(x)], native + static_cast<ptrdiff_t>(ny) * pitch + nx * 2, 2);
    }
    screen.copy_in(0, y, row.data(), row.size() * 2, w, 1, Rect{0, 0, screen.width(), screen.height()});
  }
  screen.present();
}

void video_bus_access(const void* at, size_t bytes, size_t accesses) {
  Panel& p = Panel::current();
  if (p.slow() && p.contains(at, bytes)) wait_for_bus(accesses);
}

}  // namespace platform::display
