// The input panel's keyboard: drawn over the bottom of the screen while the
// panel is up, on top of every window, and typing the key under a tap into
// the focus window as characters.
#pragma once

#include <optional>

#include "platform/window/window.h"

namespace platform {

// The character of the key at a screen point of the raised panel: letters,
// digits, space, backspace (8), return ("\r"); nothing outside a key or while
// the panel is down.
std::optional<char16_t> input_panel_key_at(Point screen);
// Draws the keyboard into the panel's rectangle of the screen and presents it.
void paint_input_panel();

namespace detail {
// A stylus event of the device: true when the panel took it (a press on a key
// types it; the rest of that stroke is the panel's too).
bool input_panel_takes(int action, Point screen);
}  // namespace detail

}  // namespace platform
