// lumivale-window-helper: a tiny program of the device for the window
// system's process tests. It makes one window and reports on standard output,
// one line each, what its window receives.
//
//   lumivale-window-helper --device DIR [--class C] [--title T] [--hotkey VK]
//       [--all-keys]                   a window that reports and pumps messages
//   lumivale-window-helper --device DIR --hold-mutex NAME
//                                      owns the mutex until killed
//   lumivale-window-helper --device DIR --copydata CLASS TEXT
//   lumivale-window-helper --device DIR --send-user CLASS N
//                                      sends to the first window of CLASS, prints the result
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/mutex.h"
#include "platform/screen/screen.h"
#include "platform/unicode.h"
#include "platform/window/window.h"

namespace {

using namespace platform;

// RGB565 value painted over the whole client area; the first tap switches it for good.
uint16_t fill = 0x001F;  // blue until tapped, then red

// Flushing after each line matters because standard output is a pipe and would otherwise be
// buffered, leaving the test waiting on lines still held back.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// Reports each message of interest as one line of text; the word first, then decimal numbers.
LResult procedure(WindowHandle w, uint32_t m, WParam wp, LParam lp) {
  switch (m) {
    case msg::activate:
      say("activate " + std::to_string(wp));
      return 0;
    case msg::pointer_down:
      // Capture keeps moves and the release coming to this window even when the pointer leaves it.
      set_capture(w);
      fill = 0xF800;
      invalidate_window(w);
      say("pointer_down " + std::to_string(pointer_x(lp)) + " " + std::to_string(pointer_y(lp)));
      return 0;
    case msg::pointer_move:
      say("pointer_move " + std::to_string(pointer_x(lp)) + " " + std::to_string(pointer_y(lp)));
      return 0;
    case msg::pointer_up:
      say("pointer_up " + std::to_string(pointer_x(lp)) + " " + std::to_string(pointer_y(lp)));
      release_capture();
      return 0;
    case msg::capture_changed:
      say("capture_changed");
      return 0;
    case msg::key_down:
    case msg::key_up:
      // Prints the top two bits of lParam: a held key's repeat shows 1, a key-up shows 3.
      say(std::string(m == msg::key_down ? "key_down " : "key_up ") + std::to_string(wp) + " " +
          std::to_string((lp >> 30) & 3));
      return 0;
    case msg::character:
      say("char " + std::to_string(wp));
      return 0;
    case msg::hot_key:
      say("hotkey " + std::to_string(wp) + " " + std::to_string(lp));
      return 0;
    case msg::copy_data: {
      const auto* data = reinterpret_cast<const CopyData*>(lp);
      // The size is in bytes, so it is halved to get the count of UTF-16 units.
      const std::u16string text(static_cast<const char16_t*>(data->data), data->size / 2);
      say("copydata " + std::to_string(data->tag) + " " + to_utf8(text));
      // Returning 1 is the reply that the sender receives.
      return 1;
    }
    case msg::user + 1:
      // A computable reply lets the test see that answers cross processes; 21 comes back as 42.
      return static_cast<LResult>(wp * 2);
    case msg::paint: {
      const Rect r = client_rect(w);
      std::vector<uint16_t> pixels(static_cast<size_t>(r.width()) * r.height(), fill);
      blit_to_window(w, 0, 0, pixels.data(), static_cast<size_t>(r.width()) * 2, r.width(), r.height());
      // Validating stops the same paint from being requested again.
      validate_window(w);
      return 0;
    }
    case msg::close:
      say("close");
      // Destroying the window leads to msg::destroy, whose quit message ends the loop in main with
      // exit code 0.
      destroy_window(w);
      return 0;
    case msg::destroy:
      post_quit_message(0);
      return 0;
    default:
      return default_window_proc(w, m, wp, lp);
  }
}

// Removes the flag and its value from args and returns the value, so whatever is left can be read
// by position; a flag with no following argument is not matched and the fallback comes back.
std::string value(std::vector<std::string>& args, const std::string& flag, const std::string& fallback = {}) {
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == flag) {
      std::string v = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i + 2));
      return v;
    }
  }
  return fallback;
}

// Removes a valueless flag so that it cannot later be taken for a positional argument.
bool flag(std::vector<std::string>& args, const std::string& name) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == name) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --device is taken out first; a missing one exits with 2, a device that fails to open with 1.
  const std::string root = value(args, "--device");
  if (root.empty()) {
    std::fprintf(stderr, "window-helper: --device DIR is needed\n");
    return 2;
  }
  std::string error;
  auto device = Device::open(root, default_device_image(), &error);
  if (!device) {
    std::fprintf(stderr, "window-helper: %s\n", error.c_str());
    return 1;
  }
  Device::set_current(device.get());

  // Holds the mutex until the test kills the process; "existed" tells whether another process had
  // already opened it.
  if (const std::string name = value(args, "--hold-mutex"); !name.empty()) {
    bool existed = false;
    auto mutex = NamedMutex::open(from_utf8(name), &existed);
    if (!mutex || !mutex->wait()) return 1;
    say(std::string("locked ") + (existed ? "existed" : "new"));
    for (;;) pause();
  }
  if (const std::string cls = value(args, "--copydata"); !cls.empty()) {
    // After --copydata and its class are removed, args[0] is the text; with none, an empty text is
    // sent.
    const std::u16string text = from_utf8(args.empty() ? "" : args[0]);
    const WindowHandle target = find_window(from_utf8(cls));
    if (!target) return 1;
    CopyData data{0, static_cast<uint32_t>(text.size() * 2), text.data()};
    say("result " + std::to_string(send_message(target, msg::copy_data, 0, reinterpret_cast<LParam>(&data))));
    return 0;
  }
  if (const std::string cls = value(args, "--send-user"); !cls.empty()) {
    const WindowHandle target = find_window(from_utf8(cls));
    // The number is the first argument left; the reply goes out as "result N".
    if (!target || args.empty()) return 1;
    say("result " + std::to_string(send_message(target, msg::user + 1, std::stoull(args[0]))));
    return 0;
  }

  DisplayOptions display;
  // Headless unless --desktop was given, in which case the desktop backend is used.
  display.headless = !flag(args, "--desktop");
  if (!configure_display(display, &error)) return 1;
  const std::u16string cls = from_utf8(value(args, "--class", "HelperClass"));
  const std::u16string title = from_utf8(value(args, "--title", "Helper"));
  const std::string hotkey = value(args, "--hotkey");
  const bool all = flag(args, "--all-keys");
  register_class({cls, procedure, 0});
  const Screen& screen = Screen::instance();
  CreateParams params;
  params.class_name = cls;
  params.title = title;
  params.style = style_visible;
  params.rect = {0, 0, screen.width(), screen.height()};
  const WindowHandle window = create_window(params);
  if (!window) return 1;
  if (!hotkey.empty() &&
      !register_hot_key(window, 7, mod_key_up, static_cast<uint32_t>(std::stoul(hotkey, nullptr, 0))))
    say("hotkey refused");
  if (all) set_all_keys(true);
  // The test reads the window handle and the backend name from this line, so it must come after
  // the window exists and before the loop.
  say("ready " + std::to_string(window) + " " + Screen::instance().backend_name());
  Message m;
  while (get_message(m)) {
    translate_message(m);
    dispatch_message(m);
  }
  return 0;
}
