// lumivale-ctl profiles, windows, tap, long, drag, key, screenshot: a running
// device driven from outside, over the window system's channel.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/keys.h"
#include "platform/png.h"
#include "platform/profile.h"
#include "platform/screen/device_input.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "tools/ctl.h"
#include "tools/ctl_elements.h"

namespace ctl {
namespace {

// Any argument is rejected through usage. Otherwise each profile becomes one tab-separated line:
// name, size as WIDTHxHEIGHT, dpi, edition and description.
int run_profiles(const std::vector<std::string>& args) {
  if (!args.empty()) return usage("profiles", "takes no arguments");
  const std::string current = platform::current_profile().name;
  for (const auto& p : platform::device_profiles()) {
    // The current profile gets a `*` right after its name, with no space ("NAME*"). Only the
    // smartphone edition prints "Smartphone"; every other edition prints "PocketPC".
    std::printf("%s%s\t%dx%d\t%d dpi\t%s\t%s\n", p.name.c_str(), p.name == current ? "*" : "", p.screen_width,
                p.screen_height, p.dpi,
                p.edition == platform::Edition::smartphone ? "Smartphone" : "PocketPC",
                p.description.c_str());
  }
  return 0;
}

int run_windows(const std::vector<std::string>& args) {
  if (!args.empty()) return usage("windows", "takes no arguments");
  for (const auto& w : platform::top_level_windows()) {
    // The handle is widened to unsigned long long so that %llu matches it whatever its width.
    // Class name and title are UTF-16 and are converted to UTF-8 for printing.
    std::printf("%llu\t%u\t%s\t%s\t%s\n", static_cast<unsigned long long>(w.window), w.process_id,
                w.visible ? "visible" : "hidden", platform::to_utf8(w.class_name).c_str(),
                platform::to_utf8(w.title).c_str());
  }
  return 0;
}

int run_tap(const std::vector<std::string>& args) {
  size_t at = 0;
  ScreenPoint p;
  std::string error;
  if (const int code = take_point(args, at, p, error))
    return code == 2 ? usage("tap", error.c_str()) : failed("tap", error);
  if (at != args.size()) return usage("tap", "takes one point: X Y, --id NAME[#N] or --text TEXT");
  // A tap is a press and a release at the same point with no pause between them. Because of the
  // short-circuit, the release is sent only after the press succeeded.
  if (!platform::inject_pointer(platform::PointerAction::down, p.x, p.y, &error) ||
      !platform::inject_pointer(platform::PointerAction::up, p.x, p.y, &error))
    return failed("tap", error);
  return 0;
}

// The optional duration after the points, in milliseconds.
bool take_duration(const std::string& command, const std::vector<std::string>& args, size_t at, int& ms,
                   std::string& error) {
  // With nothing left, ms keeps the caller's default. Exactly one leftover argument must be 0 to
  // 60000. With two or more leftovers, the second is named as unexpected: "drag 0 0 9 9 500 x"
  // reports 'x', while "drag 0 0 9 9 abc" reports that MS 'abc' is not a whole number.
  if (at == args.size()) return true;
  const auto v = at + 1 == args.size() ? whole_number(args[at], 0, 60000) : std::nullopt;
  if (!v) {
    error = at + 1 == args.size()
                ? "MS '" + args[at] + "' is not a whole number from 0 to 60000"
                : "unexpected '" + args[at + 1] + "' (try lumivale-ctl help " + command + ")";
    return false;
  }
  ms = *v;
  return true;
}

int run_long(const std::vector<std::string>& args) {
  size_t at = 0;
  ScreenPoint p;
  // The default hold is one second; an explicit MS of 0 releases at once.
  int ms = 1000;
  std::string error;
  if (const int code = take_point(args, at, p, error))
    return code == 2 ? usage("long", error.c_str()) : failed("long", error);
  if (!take_duration("long", args, at, ms, error)) return usage("long", error.c_str());
  if (!platform::inject_pointer(platform::PointerAction::down, p.x, p.y, &error))
    return failed("long", error);
  // This blocks the whole command for the hold time, so the pointer stays down between the two
  // injections.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  if (!platform::inject_pointer(platform::PointerAction::up, p.x, p.y, &error)) return failed("long", error);
  return 0;
}

int run_drag(const std::vector<std::string>& args) {
  size_t at = 0;
  ScreenPoint from, to;
  // The default drag lasts 300 ms when no MS follows the two points.
  int ms = 300;
  std::string error;
  // Each point is read in turn and `at` advances past it, so either end may be given as X Y, --id
  // or --text independently.
  for (ScreenPoint* point : {&from, &to}) {
    if (const int code = take_point(args, at, *point, error))
      return code == 2 ? usage("drag", error.c_str()) : failed("drag", error);
  }
  if (!take_duration("drag", args, at, ms, error)) return usage("drag", error.c_str());
  using platform::PointerAction;
  if (!platform::inject_pointer(PointerAction::down, from.x, from.y, &error)) return failed("drag", error);
  // There is one move per 16 ms of duration, but at least one. 300 ms gives 18 moves; anything
  // under 32 ms, 0 included, gives a single move straight to the end point.
  const int steps = std::max(1, ms / 16);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= steps; ++i) {
    // Deadlines are measured from `start`, not from the last move, so slow injections do not
    // stretch the drag. With 300 ms and 18 steps, move 1 is due at 16 ms and move 18 at 300 ms.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(ms * i / steps));
    // Integer interpolation lands exactly on `to` at i == steps. From x 0 to 100 in 18 steps, step
    // 9 gives 900/18 = 50.
    const int x = from.x + (to.x - from.x) * i / steps, y = from.y + (to.y - from.y) * i / steps;
    if (!platform::inject_pointer(PointerAction::move, x, y, &error)) return failed("drag", error);
  }
  // The release is injected at the exact destination, matching the last move.
  if (!platform::inject_pointer(PointerAction::up, to.x, to.y, &error)) return failed("drag", error);
  return 0;
}

// The names the key command takes, for the message about an unknown one.
std::string key_name_list() {
  // Names are joined by single spaces. Entries with no virtual key are skipped, since
  // virtual_key_for_name could not press them.
  std::string names;
  for (const auto& k : platform::key_names()) {
    if (!k.virtual_key) continue;
    if (!names.empty()) names += ' ';
    names += platform::to_utf8(std::u16string(k.name));
  }
  return names;
}

int run_key(const std::vector<std::string>& args) {
  // The key command takes one name and optionally one of --down or --up. With no flag, both halves
  // are sent, press first.
  if (args.empty() || args.size() > 2) return usage("key", "needs NAME [--down|--up]");
  bool down = true, up = true;
  if (args.size() == 2) {
    if (args[1] == "--down") {
      up = false;
    } else if (args[1] == "--up") {
      down = false;
    } else {
      return usage("key", "the second argument is --down or --up");
    }
  }
  // The UTF-8 argument is converted to UTF-16 for the lookup. An empty result means no key has
  // that name, and the message then lists every valid name.
  const auto key = platform::virtual_key_for_name(platform::from_utf8(args[0]));
  if (!key)
    return failed("key", "no device key has the name '" + args[0] + "'; the names are " + key_name_list());
  std::string error;
  // With --down alone the key stays pressed on the device until a later "key NAME --up".
  if (down && !platform::inject_key(*key, true, &error)) return failed("key", error);
  if (up && !platform::inject_key(*key, false, &error)) return failed("key", error);
  return 0;
}

int run_screenshot(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage("screenshot", "needs FILE.png");
  // The picture is always PNG; another name would mislabel it.
  const std::string& file = args[0];
  // Names shorter than five characters are refused, since they cannot be a base name plus ".png"
  // (".png" alone fails). Lowercasing the last four characters lets "SHOT.PNG" through.
  std::string extension = file.size() < 5 ? std::string() : file.substr(file.size() - 4);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".png")
    return usage("screenshot", ("writes PNG pictures: name the file FILE.png, not '" + file + "'").c_str());
  platform::ScreenPicture picture;
  std::string error;
  if (!platform::capture_screen(picture, &error)) return failed("screenshot", error);
  // The row stride is two bytes per pixel because the picture is RGB565. The width is widened to
  // size_t before the multiply.
  if (!platform::write_png_rgb565(file, picture.pixels.data(), picture.width, picture.height,
                                  static_cast<size_t>(picture.width) * 2, &error))
    return failed("screenshot", error);
  return 0;
}

}  // namespace

// This list must name exactly the verbs run_device_command handles, because that function treats
// any other name as screenshot.
bool is_device_command(const std::string& command) {
  return command == "profiles" || command == "windows" || command == "tap" || command == "long" ||
         command == "drag" || command == "key" || command == "screenshot";
}

int run_device_command(const std::string& command, const std::vector<std::string>& args) {
  if (command == "profiles") return run_profiles(args);
  if (command == "windows") return run_windows(args);
  if (command == "tap") return run_tap(args);
  if (command == "long") return run_long(args);
  if (command == "drag") return run_drag(args);
  if (command == "key") return run_key(args);
  // Every name not matched above lands here, so callers must check is_device_command first, as
  // main's command check does.
  return run_screenshot(args);
}

}  // namespace ctl
