/*
 * Holds the bundled device profiles and the one profile in force for this process, and answers
 * system queries from it. The table is built once, on first use. The current profile is a heap
 * copy, chosen lazily under a mutex from $LUMIVALE_PROFILE or the first table entry.
 * set_current_profile overwrites that copy in place, so references returned by current_profile
 * keep pointing at the same object. Every query below reads current_profile().
 */
#include "platform/profile.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/diag.h"
#include "platform/display/display_profiles.h"
#include "platform/model_profiles.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Fields not set here keep the defaults declared in DeviceProfile (240x320, 96 dpi, orientation 0,
// version 5.2 build 1235). The five built-in profiles are filled before the display and model
// lists are added.
std::vector<DeviceProfile> make_profiles() {
  std::vector<DeviceProfile> p(5);
  p[0].name = "pocketpc";
  p[0].description = "Pocket PC, 240x320 portrait, 96 dpi; Bluetooth state value and tray";
  p[0].oem_info = u"Lumivale Reference Pocket PC";
  p[0].emergency_numbers = {u"112", u"911"};

  p[1].name = "vga";
  p[1].description = "Pocket PC, 480x640 portrait, 192 dpi; Bluetooth state value, no tray";
  p[1].screen_width = 480;
  p[1].screen_height = 640;
  p[1].dpi = 192;
  p[1].os_build = 19202;
  p[1].oem_info = u"Lumivale Reference VGA";
  p[1].emergency_numbers = {u"112", u"911"};
  p[1].total_physical_memory = 128u << 20;
  p[1].bluetooth_tray = false;  // the stack publishes its state; no tray program

  p[2].name = "landscape";
  p[2].description = "Pocket PC with a landscape panel, 320x240, 96 dpi; Bluetooth tray only";
  p[2].screen_width = 320;
  p[2].screen_height = 240;
  p[2].oem_info = u"Lumivale Reference Landscape";
  p[2].emergency_numbers = {u"112", u"911"};
  p[2].bluetooth_state_value = false;  // only the tray program knows the radio

  p[3].name = "smartphone";
  p[3].description =
      "Smartphone with keypad, 176x220, 96 dpi; no Bluetooth state or tray, no sound functions";
  p[3].screen_width = 176;
  p[3].screen_height = 220;
  p[3].edition = Edition::smartphone;
  p[3].os_build = 1236;
  p[3].oem_info = u"Lumivale Reference Smartphone";
  p[3].emergency_numbers = {u"112", u"999"};
  p[3].total_physical_memory = 32u << 20;
  p[3].bluetooth_state_value = false;  // neither: only the utility library knows the radio
  p[3].bluetooth_tray = false;
  p[3].sound_functions = false;

  p[4].name = "legacy";
  p[4].description = "Palm-size PC, 240x320, system version 2.11, no messaging service";
  p[4].os_major = 2;
  p[4].os_minor = 11;
  p[4].os_build = 350;
  p[4].oem_info = u"Lumivale Reference Palm-size PC";
  p[4].emergency_numbers = {u"112", u"911"};
  p[4].messaging_api = false;
  add_display_profiles(p);
  add_model_profiles(p);
  return p;
}

const std::vector<DeviceProfile>& profiles() {
  // Function-local static, built on first call. Pointers into it stay valid for the life of the
  // process.
  static const std::vector<DeviceProfile> all = make_profiles();
  return all;
}

std::mutex profile_mutex;
DeviceProfile* chosen = nullptr;

}  // namespace

std::span<const DeviceProfile> device_profiles() {
  return profiles();
}

const DeviceProfile* find_device_profile(std::string_view name) {
  for (const auto& p : profiles()) {
    // Both names go through UTF-16 so the comparison ignores case. The first match wins if a name
    // repeats.
    if (iequals(from_utf8(p.name), from_utf8(std::string(name)))) return &p;
  }
  return nullptr;
}

const DeviceProfile& current_profile() {
  std::lock_guard lock(profile_mutex);
  if (!chosen) {
    // The default is whatever entry ends up first in the table.
    const DeviceProfile* base = &profiles().front();
    // An empty variable counts as unset. An unknown name is logged and the default is used.
    if (const char* env = std::getenv("LUMIVALE_PROFILE"); env && *env) {
      if (const DeviceProfile* p = find_device_profile(env)) {
        base = p;
      } else {
        diag("profile", std::string("unknown profile in LUMIVALE_PROFILE: ") + env);
      }
    }
    // A copy, so set_current_profile changes it and never touches the bundled table.
    chosen = new DeviceProfile(*base);  // lives as long as the process
  }
  return *chosen;
}

void set_current_profile(const DeviceProfile& profile) {
  std::lock_guard lock(profile_mutex);
  if (chosen) {
    *chosen = profile;
  } else {
    chosen = new DeviceProfile(profile);
  }
}

int system_metric(Metric metric) {
  const DeviceProfile& p = current_profile();
  // 64-pixel icons from 192 dpi up, otherwise 32. The vga profile gets 64 and 32, the 96-dpi ones
  // get 32 and 16.
  const int icon = p.dpi > 191 ? 64 : 32;
  switch (metric) {
    case Metric::screen_width:
      return p.screen_width;
    case Metric::screen_height:
      return p.screen_height;
    case Metric::icon_width:
    case Metric::icon_height:
      return icon;
    case Metric::small_icon_width:
    case Metric::small_icon_height:
      return icon / 2;
  }
  // Reached only for a value outside the enum.
  return 0;
}

int screen_caps(Caps what) {
  const DeviceProfile& p = current_profile();
  switch (what) {
    case Caps::horizontal_resolution:
      return p.screen_width;
    case Caps::vertical_resolution:
      return p.screen_height;
    case Caps::bits_per_pixel:
      // Fixed at 16 whatever the profile says.
      return 16;
    case Caps::logical_pixels_x:
    case Caps::logical_pixels_y:
      return p.dpi;
  }
  return 0;
}

std::u16string platform_type() {
  return current_profile().edition == Edition::smartphone ? u"SmartPhone" : u"PocketPC";
}

std::u16string oem_info() {
  return current_profile().oem_info;
}

OsVersion os_version() {
  const DeviceProfile& p = current_profile();
  return {p.os_major, p.os_minor, p.os_build};
}

uint16_t user_interface_language() {
  return current_profile().ui_language;
}

bool emergency_number_list(char16_t* buffer, size_t bytes) {
  // Counts whole UTF-16 units, so an odd last byte is ignored.
  const size_t capacity = bytes / sizeof(char16_t);
  size_t at = 0;
  for (const auto& number : current_profile().emergency_numbers) {
    // Empty numbers are skipped, since their lone NUL would end the list early.
    if (number.empty()) continue;
    if (at + number.size() + 2 > capacity) return false;  // the entry, its NUL and the final NUL
    std::memcpy(buffer + at, number.data(), number.size() * sizeof(char16_t));
    at += number.size();
    buffer[at++] = 0;
  }
  // For {"112", "911"}, `at` is 8 here, and the list needs 9 units, i.e. 18 bytes. On a false
  // return the buffer may be partly written.
  if (at + 1 > capacity) return false;
  buffer[at] = 0;
  // An empty list still gets two NULs when there is room for them.
  if (at == 0 && capacity > 1) buffer[1] = 0;
  return true;
}

int display_orientation() {
  return current_profile().orientation;
}

WorkArea work_area() {
  const DeviceProfile& p = current_profile();
  // The taskbar takes the top 26 pixels (times the dpi scale) on a Pocket PC.
  const int bar = p.edition == Edition::smartphone ? 0 : 26 * p.dpi / 96;
  return {0, bar, p.screen_width, p.screen_height};
}

}  // namespace platform
