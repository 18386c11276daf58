// The frame's display layer on the device's video drivers: the program
// installs it, and the frame's display-layer mode then draws into the
// display's back buffer.
#pragma once

#include <memory>

#include "app/display_layer.h"

namespace lv {

// A display for the window, or null when none of the drivers works.
std::unique_ptr<DisplayLayer> open_screen_display_layer(platform::WindowHandle window,
                                                        DisplayParameters& parameters);
// Makes the frame open its display layer through open_screen_display_layer.
void install_screen_display_layer();

}  // namespace lv
