// The frame's display layer on the device's video drivers: the frame's
// display-layer mode draws into the display's back buffer.
#pragma once

#include <memory>

#include "gfx/drivers/display_layer.h"

namespace lv {

// A display for the window, or null when none of the drivers works.
std::unique_ptr<DisplayLayer> open_screen_display_layer(platform::WindowHandle window,
                                                        DisplayParameters& parameters);

}  // namespace lv
