// The system functions the display layer looks up at run time, with their
// replacements on devices that lack them: the all-keys mode, the full-screen
// call and the display-settings function (with the models' remapping of
// orientation codes).
#pragma once

#include <cstdint>

#include "platform/display/display_hardware.h"
#include "platform/window/window.h"

namespace lv {

void set_all_keys_mode(bool on);
// Without the shell's function the "HHTaskBar" window is shown or hidden.
void set_full_screen_mode(platform::WindowHandle window, uint32_t flags);
// The device's orientation (0-3) as the display-settings function reports
// it; 0 when the query fails.
int query_device_orientation();
// False when the device refuses the change.
bool change_device_orientation(int orientation);

// The function the display layer calls for display settings: the device's
// own, wrapped on models whose codes are shifted, or a replacement that
// fails every query and refuses every change.
platform::display::ChangeDisplaySettingsEx display_settings_function();
// The models' wrapper over `real` (tests call it directly).
long remapped_display_settings(platform::display::ChangeDisplaySettingsEx real,
                               platform::display::DevMode* mode, uint32_t flags);
void forget_system_functions();  // tests change the device's profile

}  // namespace lv
