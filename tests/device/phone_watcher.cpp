// lumivale-phone-watcher: a program for the tests of the phone's console. It
// runs on a device like the launcher does (a screen of a profile, a window in
// front, the launcher document with a tick every 100 ms) and prints, on each
// tick, every reader whose answer changed ("tick NAME VALUE"), and what its
// window hears: "activate 0|1", "screen WxH" on a display reset, "key_down VK",
// "pointer_down X Y". "ready" follows the first tick.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "device/device_control.h"
#include "device/system_state.h"
#include "home/document.h"
#include "platform/device.h"
#include "platform/profile.h"
#include "platform/screen/screen.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "platform/window/window.h"

namespace {

// The id of the window's one timer. The procedure does not check the id, because no other timer is
// set.
constexpr uint64_t kTickTimer = 1;

void say(const std::string& line) {
  // Each line is flushed at once, so a test reading the pipe sees it without waiting for the
  // buffer to fill.
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string two_places(double v) {
  char text[32];
  // Always two places: 0.4 prints as "0.40" and 2.55 as "2.55".
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// Reads every state reader, as an icon would on a tick.
class Watcher : public lv::DocumentListener {
 public:
  // The watcher listens for its whole lifetime and removes itself from the document when it is
  // destroyed.
  explicit Watcher(lv::Document& document) : document_(document) { document_.add_listener(this); }
  ~Watcher() override { document_.remove_listener(this); }

  void on_document_refresh(const lv::DocumentEvent& event) override {
    // Only tick events are read; the document's other refreshes are ignored.
    if (!event.has(lv::DocumentEvent::tick)) return;
    const auto [level, flags] = lv::battery_status();
    const auto [physical, virtual_memory] = lv::memory_usage();
    // A std::map keeps the names sorted, so the lines of one tick come in name order.
    const std::map<std::string, std::string> now = {
        {"unread_email_count", std::to_string(lv::unread_email_count())},
        {"unread_sms_count", std::to_string(lv::unread_sms_count())},
        {"unread_im_count", std::to_string(lv::unread_im_count())},
        {"active_task_count", std::to_string(lv::active_task_count())},
        {"missed_call_count", std::to_string(lv::missed_call_count())},
        {"operator_name", platform::to_utf8(lv::operator_name(u"(none)"))},
        {"signal_strength", two_places(lv::signal_strength())},
        {"wifi_on", lv::wifi_on() ? "true" : "false"},
        {"bluetooth_on", lv::bluetooth_on() ? "true" : "false"},
        {"cradled", lv::cradled() ? "true" : "false"},
        {"alarm_set", lv::alarm_set() ? "true" : "false"},
        {"battery_status", two_places(level) + " " + std::to_string(flags)},
        {"memory_usage", two_places(physical) + " " + two_places(virtual_memory)},
        {"get_profile", std::to_string(lv::get_profile())},
        {"display_orientation", std::to_string(lv::display_orientation())},
    };
    for (const auto& [name, value] : now) {
      const auto it = last_.find(name);
      // A name missing from last_ is printed too, so the first tick prints every reader.
      if (it == last_.end() || it->second != value) say("tick " + name + " " + value);
    }
    last_ = now;
    // "ready" is printed once, after the first tick's lines. Everything a test reads after it is a
    // change.
    if (!ready_) {
      ready_ = true;
      say("ready");
    }
  }

 private:
  lv::Document& document_;
  std::map<std::string, std::string> last_;
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> device_flag;
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::DisplayOptions display;
  // Headless unless --desktop is given. Bad display options exit with 2, and a failed device open,
  // display setup or window creation exits with 1.
  display.headless = true;
  std::string error;
  if (!platform::take_display_options(args, display, error)) {
    std::fprintf(stderr, "lumivale-phone-watcher: %s\n", error.c_str());
    return 2;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help") {
      std::puts("Usage: lumivale-phone-watcher --device DIR [--profile NAME] [--desktop]");
      return 0;
    }
    if (args[i] == "--desktop") display.headless = false;  // a desktop window when there is a display
    // --device without a following value is ignored and leaves device_flag empty.
    if (args[i] == "--device" && i + 1 < args.size()) device_flag = args[++i];
  }
  auto device = platform::Device::open(platform::resolve_device_root(device_flag),
                                       platform::default_device_image(), &error);
  if (!device) {
    std::fprintf(stderr, "lumivale-phone-watcher: %s\n", error.c_str());
    return 1;
  }
  // The device becomes current, and the module name is set, before the display is configured and
  // any reader runs.
  platform::Device::set_current(device.get());
  platform::set_module_file_name(u"\\Windows\\PhoneWatcher.exe");
  if (!platform::configure_display(display, &error)) return 1;

  lv::Document document;
  Watcher watcher(document);
  platform::WindowClass window_class;
  window_class.name = u"PhoneWatcher";
  // A timer message becomes a tick broadcast to the document and returns 0 without the default
  // procedure. The other messages handled here print a line and still pass on to the default
  // procedure.
  window_class.procedure = [&](platform::WindowHandle window, uint32_t message, platform::WParam wparam,
                               platform::LParam lparam) -> platform::LResult {
    namespace msg = platform::msg;
    switch (message) {
      case msg::timer: {
        lv::DocumentEvent event;
        event.set(lv::DocumentEvent::tick);
        document.broadcast(event);
        return 0;
      }
      case msg::activate:
        // Any activation other than activate_inactive prints 1.
        say("activate " + std::to_string(wparam == platform::activate_inactive ? 0 : 1));
        break;
      case msg::setting_change:
        // Prints both the screen's resolution metrics and the process's Screen size, so a test
        // sees that both turned.
        say("screen " + std::to_string(platform::screen_caps(platform::Caps::horizontal_resolution)) + "x" +
            std::to_string(platform::screen_caps(platform::Caps::vertical_resolution)) + " " +
            std::to_string(platform::Screen::instance().width()) + "x" +
            std::to_string(platform::Screen::instance().height()));
        break;
      case msg::key_down:
        say("key_down " + std::to_string(wparam));
        break;
      case msg::pointer_down:
        say("pointer_down " + std::to_string(platform::pointer_x(lparam)) + " " +
            std::to_string(platform::pointer_y(lparam)));
        break;
      case msg::destroy:
        // Destroying the window posts quit, which ends the message loop and makes main return 0.
        platform::post_quit_message(0);
        break;
      default:
        break;
    }
    return platform::default_window_proc(window, message, wparam, lparam);
  };
  platform::register_class(window_class);
  platform::CreateParams params;
  params.class_name = u"PhoneWatcher";
  params.title = u"Phone watcher";
  params.style = platform::style_visible;
  // The window covers the whole screen as it is at start.
  params.rect = {0, 0, platform::Screen::instance().width(), platform::Screen::instance().height()};
  const platform::WindowHandle window = platform::create_window(params);
  if (!window) return 1;
  // Ticks come every 100 ms.
  platform::set_timer(window, kTickTimer, 100);
  platform::Message m;
  while (platform::get_message(m)) {
    platform::translate_message(m);
    platform::dispatch_message(m);
  }
  return 0;
}
