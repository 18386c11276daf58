/*
 * Fills a DisplayConfig from the device's current screen metrics.
 */
#include "base/display_config.h"

#include "platform/profile.h"

namespace lv {

DisplayConfig current_display_config() {
  DisplayConfig config;
  config.screen_width = platform::screen_caps(platform::Caps::horizontal_resolution);
  config.screen_height = platform::screen_caps(platform::Caps::vertical_resolution);
  // The client area is the whole screen; client_x and client_y stay 0.
  config.client_width = config.screen_width;
  config.client_height = config.screen_height;
  config.dpi = platform::screen_caps(platform::Caps::logical_pixels_y);
  config.orientation = platform::display_orientation();
  // For example, 192 dpi gives shift 1, so skins draw at twice their size.
  config.scale_shift = scale_shift_for_dpi(config.dpi);
  return config;
}

}  // namespace lv
