/*
 * Plays one recorded event on the device. Pointer, key and typed-text events go to the platform
 * injectors, and phone events go to `run_phone`. Mark, screenshot and tree events first wait for
 * the screen to stop changing through `settled_screen`, then write NAME.png or NAME.txt in the
 * output directory.
 */
#include "tools/input_player.h"

#include <chrono>
#include <thread>

#include "platform/png.h"
#include "platform/unicode.h"
#include "platform/window/edit_control.h"
#include "tools/ctl.h"
#include "tools/host_file.h"

namespace ctl {

bool settled_screen(platform::ScreenPicture& out, std::string& error, int limit_ms) {
  using namespace std::chrono_literals;
  // Input is taken on arrival and drawn a frame or more later: give it time
  // to start changing the screen, then wait for three equal pictures in a row.
  std::this_thread::sleep_for(200ms);
  if (!platform::capture_screen(out, &error)) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
  int equal = 0;
  // `equal` counts captures that match the one before, so 2 means three equal pictures; any change
  // resets it to 0. When the time runs out, the last capture is returned with true, settled or
  // not.
  while (equal < 2 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(100ms);
    platform::ScreenPicture next;
    if (!platform::capture_screen(next, &error)) return false;
    const bool same = next.width == out.width && next.height == out.height && next.pixels == out.pixels;
    equal = same ? equal + 1 : 0;
    // Each new picture becomes the reference, so a slow change is seen between neighbours rather
    // than against the first capture.
    out = std::move(next);
  }
  return true;
}

bool InputPlayer::play(const rec::Event& e, std::string& error) {
  switch (e.kind) {
    case rec::EventKind::pointer:
      return platform::inject_pointer(e.action, e.x, e.y, &error);
    case rec::EventKind::key:
      return platform::inject_key(e.virtual_key, e.down, &error);
    case rec::EventKind::type:
      return platform::type_on_input_panel(platform::from_utf8(e.text), &error);
    case rec::EventKind::phone:
      // Any nonzero result from `run_phone` becomes this one generic error.
      if (run_phone(e.words, true) != 0) {
        error = "the phone did not take the event";
        return false;
      }
      return true;
    case rec::EventKind::mark:
    case rec::EventKind::screenshot: {
      // A mark goes on to the screenshot path only when marks were asked for; otherwise it
      // succeeds without touching the screen.
      if (e.kind == rec::EventKind::mark && !take_marks_) return true;
      platform::ScreenPicture picture;
      if (!settled_screen(picture, error)) return false;
      const std::string file = output_dir_ + "/" + e.text + ".png";
      // The row stride is width × 2 bytes because RGB565 pixels are 16 bits; a 240-pixel-wide
      // picture has 480-byte rows.
      if (!platform::write_png_rgb565(file, picture.pixels.data(), picture.width, picture.height,
                                      static_cast<size_t>(picture.width) * 2, &error))
        return false;
      return true;
    }
    case rec::EventKind::tree: {
      platform::ScreenPicture picture;
      std::string tree;
      // The tree is fetched only after the screen has settled, so animations under way are over
      // when it is taken.
      if (!settled_screen(picture, error) || !fetch_tree(false, tree, error)) return false;
      return write_host_file_whole(output_dir_ + "/" + e.text + ".txt", tree, error);
    }
  }
  // Reached only for a kind value outside the cases above.
  return false;
}

}  // namespace ctl
