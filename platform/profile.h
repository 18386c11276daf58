// Device profiles: what kind of phone the simulated device is (screen, dpi,
// orientation, edition, system version, maker text, language, emergency
// numbers), and the system queries through which programs read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Edition { pocket_pc, smartphone };

// The way the phone's display hardware lets a program reach its framebuffer
// (platform/display/): only the screen's device context, a raw framebuffer
// escape, the game display library, the game-information escape, an LCD
// controller of the processor, a graphics chip, or slow video memory behind
// the game display library.
enum class DisplayHardware {
  gdi_only,
  raw_framebuffer,
  game_display,
  game_info,
  strong_arm_lcd,
  xscale_lcd,
  graphics_chip,
  slow_video_memory
};

struct DeviceProfile {
  std::string name;  // "pocketpc", "vga", "landscape", "smartphone"
  std::string description;
  int screen_width = 240;  // pixels, as the screen is currently turned
  int screen_height = 320;
  int dpi = 96;
  int orientation = 0;  // 0-3: quarter turns from the panel's native orientation
  Edition edition = Edition::pocket_pc;
  int os_major = 5;
  int os_minor = 2;
  int os_build = 1235;
  std::u16string oem_info;        // maker and model text
  uint16_t ui_language = 0x0409;  // language id of the user interface
  std::vector<std::u16string> emergency_numbers;
  // The phone around the screen (platform/phone/).
  uint32_t total_physical_memory = 64u << 20;  // bytes
  uint32_t total_virtual_memory = 32u << 20;   // a process's address space
  bool bluetooth_state_value = true;  // the Bluetooth stack publishes "Bluetooth" under System\State\Hardware
  bool bluetooth_tray = true;         // the Bluetooth tray program runs
  bool sound_functions = true;        // "aygshell.dll" has "SndGetSound" and "SndSetSound"
  bool messaging_api = true;          // the messaging service (platform/programs/messaging.h)
  // The display hardware (platform/display/).
  DisplayHardware display_hardware = DisplayHardware::gdi_only;
  int panel_orientation = 0;            // 0-3: how the framebuffer's rows lie on the screen
  int framebuffer_pitch = 0;            // bytes per framebuffer row; 0: just the pixels
  bool game_display_dram = false;       // the game display library hands out a memory buffer it copies itself
  bool game_display_half_size = false;  // it reports half the screen's sides, as an old one on a VGA screen
  bool dma_library = false;             // "gxdma.dll" copies a memory buffer into video memory
  uint32_t processor_id = 0x41129200;   // the processor's main identification register
  bool display_settings = true;         // "coredll.dll" has "ChangeDisplaySettingsEx"
  bool shell_full_screen = true;        // "aygshell.dll" has "SHFullScreen"
  bool display_settings_shifted = false;  // its orientation codes are one step off (see display_settings.h)
};

// The bundled profiles; the first is the default.
std::span<const DeviceProfile> device_profiles();
// The profile named `name` (without regard to case), or null.
const DeviceProfile* find_device_profile(std::string_view name);

// The profile of this process's device: set by configure_display (screen.h),
// else $LUMIVALE_PROFILE, else the default.
const DeviceProfile& current_profile();
// Replaces the current profile (before windows exist; tests use it).
void set_current_profile(const DeviceProfile& profile);

// ---- system queries -------------------------------------------------------------

enum class Metric {
  screen_width,
  screen_height,
  icon_width,
  icon_height,
  small_icon_width,
  small_icon_height
};
int system_metric(Metric metric);

// Device-context capabilities of the screen.
enum class Caps {
  horizontal_resolution,
  vertical_resolution,
  bits_per_pixel,
  logical_pixels_x,
  logical_pixels_y
};
int screen_caps(Caps what);

// "PocketPC" or "SmartPhone".
std::u16string platform_type();
std::u16string oem_info();
struct OsVersion {
  int major = 0;
  int minor = 0;
  int build = 0;
};
OsVersion os_version();
uint16_t user_interface_language();

// The emergency numbers as a list of strings, each followed by a NUL, the
// list ending in a second NUL. False when it does not fit `bytes`.
bool emergency_number_list(char16_t* buffer, size_t bytes);

// The display orientation (0-3) as this process's screen is turned.
// set_display_orientation turns the device's screen (every process hears of
// it through msg::setting_change, see platform/phone/system.h); false for
// an orientation outside 0-3.
int display_orientation();
bool set_display_orientation(int orientation);

// The area of the screen not covered by the taskbar and input panel.
struct WorkArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};
WorkArea work_area();

}  // namespace platform
