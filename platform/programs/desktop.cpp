#include "platform/programs/desktop.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/diag.h"
#include "platform/host_process.h"
#include "platform/mutex.h"
#include "platform/phone/phone.h"
#include "platform/phone/phone_notice.h"
#include "platform/phone/phone_state.h"
#include "platform/profile.h"
#include "platform/programs/shell_helpers.h"
#include "platform/programs/task_windows.h"
#include "platform/screen/screen.h"
#include "platform/shell.h"
#include "platform/text/text.h"
#include "platform/window/window.h"
#include "platform/window/window_ipc.h"

namespace platform {
namespace {

constexpr uint64_t kWatchTimer = 1;
constexpr uint32_t kWatchIntervalMs = 1000;
constexpr char16_t kDesktopMutex[] = u"DesktopExplorerWindow.shell";

// The desktop's window and what it shows.
struct Desktop {
  struct Row {
    Rect rect;
    WindowHandle window = 0;
  };
  WindowHandle window = 0;
  std::unique_ptr<HelperWatch> watch;
  std::unique_ptr<Font> title_font;
  std::unique_ptr<Font> row_font;
  std::vector<TaskWindow> tasks;  // as last drawn
  std::vector<Row> rows;
};

Desktop* desktop = nullptr;

int scaled(int pixels) {
  return pixels * std::max(current_profile().dpi, 96) / 96;
}

// The programs' windows the task list shows: every task but the desktop.
std::vector<TaskWindow> listed_tasks() {
  std::vector<TaskWindow> out;
  for (auto& t : task_windows())
    if (t.class_name != kDesktopClass) out.push_back(std::move(t));
  return out;
}

bool same_tasks(const std::vector<TaskWindow>& a, const std::vector<TaskWindow>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TaskWindow& x, const TaskWindow& y) {
    return x.window == y.window && x.title == y.title;
  });
}

void fill(std::vector<uint16_t>& pixels, int width, const Rect& r, uint16_t colour) {
  const int height = static_cast<int>(pixels.size()) / std::max(width, 1);
  for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y)
    std::fill(pixels.begin() + static_cast<ptrdiff_t>(y) * width + std::max(r.left, 0),
              pixels.begin() + static_cast<ptrdiff_t>(y) * width + std::min(r.right, width), colour);
}

void paint(Desktop& d) {
  const Rect area = client_rect(d.window);
  if (area.empty()) return;
  const int width = area.width(), height = area.height();
  std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, kDesktopBackground);
  const PixelBuffer buffer{pixels.data(), static_cast<size_t>(width) * 2, width, height};
  const PixelRect all{0, 0, width, height};
  const TextColor white{255, 255, 255};
  const int margin = scaled(6);
  // The taskbar along the top, as over a program drawn in a window.
  const int bar = scaled(kDesktopBarHeight);
  fill(pixels, width, {0, 0, width, bar - 1}, kShellBarColour);
  fill(pixels, width, {0, bar - 1, width, bar}, kShellBarEdge);
  draw_text(buffer, all, d.title_font.get(), u"Start", {margin, 0, width - margin, bar - 1},
            {TextHAlign::left, TextVAlign::center, true, false}, white);
  // The task list: one row per program window, a tap brings it back.
  int y = bar + margin;
  const int line = scaled(20);
  draw_text(
      buffer, all, d.title_font.get(), d.tasks.empty() ? u"No programs are running" : u"Running programs",
      {margin, y, width - margin, y + line}, {TextHAlign::left, TextVAlign::center, true, false}, white);
  y += line + margin;
  d.rows.clear();
  const int row_height = scaled(kDesktopRowHeight);
  for (const TaskWindow& t : d.tasks) {
    if (y + row_height > height) break;
    const Rect row{margin, y, width - margin, y + row_height - scaled(2)};
    fill(pixels, width, row, kDesktopRow);
    draw_text(buffer, all, d.row_font.get(), t.title,
              {row.left + margin, row.top, row.right - margin, row.bottom},
              {TextHAlign::left, TextVAlign::center, true, false}, white);
    d.rows.push_back({row, t.window});
    y += row_height;
  }
  blit_to_window(d.window, 0, 0, pixels.data(), static_cast<size_t>(width) * 2, width, height);
}

LResult desktop_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  Desktop* d = desktop;
  switch (message) {
    case msg::close:
      return 0;  // the shell's desktop stays
    case msg::timer:
      if (wparam == kWatchTimer && d) {
        if (d->watch->should_end()) {
          destroy_window(window);
          return 0;
        }
        // The list follows the programs that come and go.
        auto tasks = listed_tasks();
        if (!same_tasks(tasks, d->tasks)) {
          d->tasks = std::move(tasks);
          invalidate_window(window);
        }
      }
      return 0;
    case msg::activate:
      if (d && wparam != activate_inactive) {
        d->tasks = listed_tasks();
        invalidate_window(window);
      }
      return 0;
    case msg::setting_change: {
      // The phone turned its screen: the desktop covers it again.
      const Screen& screen = Screen::instance();
      move_window(window, 0, 0, screen.width(), screen.height());
      return 0;
    }
    case msg::paint:
      if (d) paint(*d);
      validate_window(window);
      return 0;
    case msg::pointer_up:
      if (d) {
        const Point at{pointer_x(lparam), pointer_y(lparam)};
        for (const auto& row : d->rows)
          if (row.rect.contains(at)) {
            switch_to_window(row.window);
            break;
          }
      }
      return 0;
    case msg::destroy:
      post_quit_message(0);
      return 0;
    default:
      return default_window_proc(window, message, wparam, lparam);
  }
}

}  // namespace

bool desktop_running() {
  // Its window is made hidden and shown a moment later: up once it shows.
  const WindowHandle window = find_window(kDesktopClass);
  return window && is_window_visible(window);
}

bool ensure_desktop() {
  Device* device = Device::current();
  if (!device || find_window(kDesktopClass)) return true;
  const std::filesystem::path program = helper_program("lumivale-desktop", "LUMIVALE_DESKTOP");
  if (program.empty()) {
    diag("shell", "the desktop program lumivale-desktop is not there");
    return false;
  }
  // Handed to init: the shell belongs to nobody who would have to reap it.
  std::string error;
  HostLaunch launch;
  launch.argv = {program.string(), "--device", device->root().string()};
  if (start_host_process(launch, &error)) return true;
  diag("shell", "the desktop program " + error);
  return false;
}

int run_desktop() {
  Device* device = Device::current();
  if (!device) return 1;
  set_module_file_name(kDesktopProgram);
  // One desktop per device: the mutex is held for the life of the process.
  auto mutex = NamedMutex::open(kDesktopMutex);
  if (!mutex || !mutex->wait(0)) return 0;
  mark_helper_process();
  if (!register_class({kDesktopClass, desktop_procedure, 0})) return 1;
  // The phone's model as it is now, turned as its screen is.
  const PhoneState phone = read_phone_state();
  set_current_profile(phone::model());
  if (phone.orientation != current_profile().orientation)
    set_current_profile(phone::turned_profile(current_profile(), phone.orientation));
  const Screen& screen = Screen::instance();
  Desktop state;
  state.watch = std::make_unique<HelperWatch>(device->system_dir() / "device.created");
  LogFont title;
  title.height = -scaled(13);
  title.weight = kWeightBold;
  LogFont row;
  row.height = -scaled(12);
  state.title_font = Font::create(title);
  state.row_font = Font::create(row);
  CreateParams params;
  params.class_name = kDesktopClass;
  params.title = kDesktopTitle;
  params.rect = {0, 0, screen.width(), screen.height()};
  // Made hidden and shown without activation: the desktop lies behind the
  // programs and never takes the front from one (a program minimised gives
  // it the front, window.h).
  const WindowHandle window = create_window(params);
  if (!window) return 1;
  state.window = window;
  state.tasks = listed_tasks();
  desktop = &state;
  show_window(window, Show::show_no_activate);
  set_timer(window, kWatchTimer, kWatchIntervalMs);
  Message m;
  while (get_message(m)) dispatch_message(m);
  desktop = nullptr;
  mutex->release();
  std::error_code ec;
  if (!std::filesystem::exists(device->system_dir() / "device.created", ec)) {
    // The window system's folders came back in the removed device; they go
    // again with the desktop, when nothing else is in them.
    mutex.reset();
    detail::unregister();
    const std::filesystem::path run = device->system_dir() / "run";
    std::filesystem::remove_all(run / "mutex", ec);
    for (const char* file : {"foreground", "foreground.lock"}) std::filesystem::remove(run / file, ec);
    for (const auto& dir : {run, device->system_dir(), device->root()}) std::filesystem::remove(dir, ec);
  }
  return 0;
}

}  // namespace platform
