#include "platform/programs/stand_in.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/device.h"
#include "platform/keys.h"
#include "platform/programs/control_panel_applet.h"
#include "platform/programs/program_identity.h"
#include "platform/programs/program_switches.h"
#include "platform/programs/running_programs.h"
#include "platform/programs/weather_service.h"
#include "platform/screen/screen.h"
#include "platform/shell.h"
#include "platform/text/text.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"

namespace platform {
namespace {

constexpr uint64_t kWatchTimer = 1;
constexpr uint32_t kWatchIntervalMs = 500;

struct StandIn {
  std::u16string program;
  std::u16string command_line;
  ProgramIdentity identity;
  std::filesystem::path device_marker;
  std::unique_ptr<Font> title_font;
  std::unique_ptr<Font> body_font;
  std::unique_ptr<OpenedApplet> applet;  // the control panel's applet, when its command line names one
};

// Set by run_stand_in before the window is created, and cleared after the message loop or a failed
// creation; procedure and paint use it without a null check.
StandIn* self = nullptr;

// Each event is one stdout line, flushed at once so that a reader of the pipe sees it while the
// window still runs.
void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

TextColor white() {
  return {255, 255, 255};
}

// Breaks a text into pieces that fit `width` (at the character).
std::vector<std::u16string> fit_lines(const Font* font, std::u16string_view text, int width) {
  std::vector<std::u16string> lines;
  // No screen holds more than a few dozen lines, nor a line more than a few hundred characters.
  while (!text.empty() && lines.size() < 64) {
    const std::u16string_view head = text.substr(0, 512);
    const TextExtent e = font ? font->extent(head, width) : TextExtent{0, 0, static_cast<int>(head.size())};
    // At least one character is taken per line, so the loop always advances even when not one
    // character fits. Without a font the whole head of up to 512 characters is one line.
    const size_t take = std::clamp<size_t>(static_cast<size_t>(std::max(e.fit, 1)), 1, head.size());
    lines.emplace_back(text.substr(0, take));
    text.remove_prefix(take);
  }
  return lines;
}

// Draws an icon over the RGB565 pixels, blending its edges.
void draw_icon(std::vector<uint16_t>& pixels, int width, int height, int left, int top,
               const IconPicture& icon) {
  for (int y = 0; y < icon.height && top + y < height; ++y) {
    for (int x = 0; x < icon.width && left + x < width; ++x) {
      const uint32_t p = icon.argb[static_cast<size_t>(y) * icon.width + x];
      const uint32_t a = p >> 24;
      if (a == 0 || left + x < 0 || top + y < 0) continue;
      uint16_t& d = pixels[static_cast<size_t>(top + y) * width + left + x];
      // Each RGB565 channel is widened to 8 bits and mixed with the icon's colour by its alpha.
      // Example: with a == 128, icon red 255 over red 0 gives 255*128/255 = 128, which is stored
      // as 128 >> 3 = 16.
      const uint32_t dr = (d >> 11) << 3, dg = ((d >> 5) & 0x3F) << 2, db = (d & 0x1F) << 3;
      const uint32_t r = (((p >> 16) & 0xFF) * a + dr * (255 - a)) / 255;
      const uint32_t g = (((p >> 8) & 0xFF) * a + dg * (255 - a)) / 255;
      const uint32_t b = ((p & 0xFF) * a + db * (255 - a)) / 255;
      d = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
    }
  }
}

// The control panel opens the applet its command line names; a bad
// reference leaves its own screen, and the reason goes to the program log.
void open_applet(StandIn& stand_in) {
  // Only the control panel's program file opens an applet. A command line of only spaces and tabs
  // opens nothing and logs nothing.
  if (program_file_key(stand_in.program) != u"ctlpnl.exe") return;
  const std::u16string& line = stand_in.command_line;
  if (line.find_first_not_of(u" \t") == std::u16string::npos) return;
  const auto reference = parse_applet_reference(line);
  // why keeps this text when the line does not parse; otherwise it is handed to OpenedApplet::open
  // to receive its reason.
  std::string why = "not an applet reference (LIBRARY,INDEX)";
  if (reference) stand_in.applet = OpenedApplet::open(*reference, &why);
  if (!stand_in.applet) {
    say("applet " + to_utf8(line) + " not opened: " + why);
    return;
  }
  // The title is changed before run_stand_in creates the window, so the window's caption shows the
  // applet's name too.
  stand_in.identity.title = stand_in.applet->name();
  say("applet " + to_utf8(line) + " opened: " + to_utf8(stand_in.applet->name()));
}

void paint(WindowHandle window) {
  const Rect r = client_rect(window);
  if (r.empty()) return;
  const size_t stride = static_cast<size_t>(r.width()) * 2;
  std::vector<uint16_t> pixels(static_cast<size_t>(r.width()) * r.height(), self->identity.background);
  PixelBuffer buffer{pixels.data(), stride, r.width(), r.height()};
  const PixelRect all{0, 0, r.width(), r.height()};
  const int margin = 6;
  // A darker band holds the title.
  const int band = self->title_font ? self->title_font->metrics().height + 2 * margin : 28;
  for (int y = 0; y < std::min(band, r.height()); ++y)
    for (int x = 0; x < r.width(); ++x)
      pixels[static_cast<size_t>(y) * r.width() + x] = (self->identity.background >> 1) & 0x7BEF;
  draw_text(buffer, all, self->title_font.get(), self->identity.title, {margin, 0, r.width() - margin, band},
            {TextHAlign::left, TextVAlign::center, true, false}, white());
  const int line_height = self->body_font ? self->body_font->metrics().height : 14;
  int y = band + margin;
  if (self->applet && self->applet->icon()) {
    draw_icon(pixels, r.width(), r.height(), margin, y, *self->applet->icon());
    y += self->applet->icon()->height + margin;
  }
  auto line = [&](std::u16string_view text) {
    for (const auto& piece : fit_lines(self->body_font.get(), text, r.width() - 2 * margin)) {
      if (y >= r.height()) break;  // a long command line ends at the screen's edge
      draw_text(buffer, all, self->body_font.get(), piece, {margin, y, r.width() - margin, y + line_height},
                {}, white());
      y += line_height;
    }
  };
  if (self->applet) {
    line(self->applet->name());
    line(self->applet->info());
    y += margin;
  }
  line(self->program);
  y += margin;
  line(u"Command line:");
  line(self->command_line.empty() ? u"(none)" : self->command_line);
  // The hint goes on the screen's last line, unless the text above already reached past it; then
  // it follows one margin below.
  y = std::max(y + margin, r.height() - line_height - margin);
  line(u"Back or End: home screen");
  blit_to_window(window, 0, 0, pixels.data(), stride, r.width(), r.height());
}

LResult procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case msg::paint:
      paint(window);
      validate_window(window);
      return 0;
    case msg::activate:
      say(wparam == activate_inactive ? "inactive" : "active");
      if (wparam != activate_inactive) invalidate_window(window);
      return 0;
    case msg::key_down:
      // None of these keys ends the process; the window only moves behind the others.
      if (wparam == vk::back || wparam == vk::escape || wparam == vk::end_call) {
        say("back");
        send_to_back(window);
      }
      return 0;
    case msg::timer:
      // The device was removed (a test ended): nothing is left to run on.
      if (wparam == kWatchTimer && !std::filesystem::exists(self->device_marker)) ::_exit(0);
      return 0;
    case msg::close:
      // When the program's switch ignores a close, the window stays. Otherwise destroying it
      // brings msg::destroy, whose quit message ends the loop in run_stand_in.
      if (ignores_close(self->program)) {
        say("close ignored");
        return 0;
      }
      say("close");
      destroy_window(window);
      return 0;
    case msg::destroy:
      post_quit_message(0);
      return 0;
    default:
      return default_window_proc(window, message, wparam, lparam);
  }
}

// The weather daemon's work: the weather its service reports (what
// lumivale-ctl weather set) published for the weather icon.
int run_weather_daemon() {
  const bool ok = publish_weather(read_weather());
  say(ok ? "weather written" : "weather not written");
  return ok ? 0 : 1;
}

}  // namespace

void send_to_back(WindowHandle window) {
  using namespace detail;
  WindowHandle after = 0;
  {
    ForegroundList list;
    auto& entries = list.entries();
    // Erasing and then appending puts the window last in the activation order exactly once, even
    // if it was not listed before.
    std::erase(entries, window);
    entries.push_back(window);
    list.save();
    // The list's scope ends before any other process is told about the change.
    after = device_foreground(entries, live_processes());
  }
  // Only a front window owned by another process triggers the notification; activation is
  // refreshed in every case.
  if (process_of(after) != this_process()) notify_foreground_changed(process_of(after));
  refresh_activation();
}

int run_stand_in(std::u16string_view program, std::u16string_view command_line) {
  Device* device = Device::current();
  if (!device) return 1;
  set_module_file_name(std::u16string(program));
  // The run is recorded first, so the weather daemon and a run whose window fails are recorded
  // too.
  record_program_run(
      {static_cast<uint32_t>(::getpid()), std::u16string(program), std::u16string(command_line)});
  StandIn stand_in;
  stand_in.program = std::u16string(program);
  stand_in.command_line = std::u16string(command_line);
  stand_in.identity = identify_program(program, command_line);
  stand_in.device_marker = device->system_dir() / "device.created";
  // Any program identified as having no window runs the weather work and returns before fonts,
  // window or self are set up.
  if (!stand_in.identity.has_window) return run_weather_daemon();
  open_applet(stand_in);
  // self must point at stand_in before create_window, because procedure reads it for any message
  // the window receives.
  self = &stand_in;
  LogFont title;
  title.height = -14;
  title.weight = kWeightBold;
  LogFont body;
  body.height = -11;
  stand_in.title_font = Font::create(title);
  stand_in.body_font = Font::create(body);

  const std::u16string class_name = stand_in.identity.class_name;
  register_class({class_name, procedure, 0});
  const Screen& screen = Screen::instance();
  CreateParams params;
  params.class_name = class_name;
  params.title = stand_in.identity.title;
  params.style = style_visible;
  params.rect = {0, 0, screen.width(), screen.height()};
  const WindowHandle window = create_window(params);
  if (!window) {
    self = nullptr;
    return 1;
  }
  set_timer(window, kWatchTimer, kWatchIntervalMs);
  say("ready " + std::to_string(window) + " " + to_utf8(class_name));
  Message m;
  // The loop ends on the quit message posted at msg::destroy. self is cleared afterwards because
  // stand_in lives only in this call.
  while (get_message(m)) {
    translate_message(m);
    dispatch_message(m);
  }
  self = nullptr;
  return 0;
}

}  // namespace platform
