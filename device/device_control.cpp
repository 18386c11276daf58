/*
 * Switches the phone's Bluetooth radio, sound profile and screen orientation, reads the profile
 * and orientation back, and suspends the device. Bluetooth is asked first of the tray window
 * through a registered message with a timeout, then of the utility library's mode function. Both
 * profile calls share one cached pair of sound functions, which is looked up again whenever the
 * current device's serial changes. A device without these functions reads as silent and ignores
 * sets. Orientation is read by a test query of the display settings and written by a reset call.
 */
#include "device/device_control.h"

#include <cstdint>
#include <memory>

#include "base/log.h"
#include "platform/device.h"
#include "platform/library.h"
#include "platform/phone/bluetooth.h"
#include "platform/phone/sound.h"
#include "platform/phone/system.h"
#include "platform/window/window.h"

namespace lv {
namespace {

// The shell extension library's sound functions, looked up once per phone;
// either may be missing.
struct SoundFunctions {
  uint64_t device = 0;
  platform::SndGetSoundFunction get = nullptr;
  platform::SndSetSoundFunction set = nullptr;
};

// The cache is a function-local static. A serial that differs from the stored one (0 when there is
// no current device) resets both pointers before the lookup, so a failed load leaves them null.
const SoundFunctions& sound_functions() {
  static SoundFunctions functions;
  platform::Device* device = platform::Device::current();
  const uint64_t serial = device ? device->serial() : 0;
  if (functions.device != serial) {
    functions = SoundFunctions{serial};
    if (const auto library = platform::Library::load(u"aygshell.dll")) {
      functions.get = reinterpret_cast<platform::SndGetSoundFunction>(library->find("SndGetSound"));
      functions.set = reinterpret_cast<platform::SndSetSoundFunction>(library->find("SndSetSound"));
    }
  }
  return functions;
}

}  // namespace

bool set_bluetooth(bool on) {
  const uint32_t message =
      platform::register_window_message(on ? platform::kTrayRadioOn : platform::kTrayRadioOff);
  // When no tray window exists, the library is asked directly.
  if (const platform::WindowHandle tray = platform::find_window(platform::kBluetoothTrayClass)) {
    // A tray that hangs must not hold the home screen: the library switches.
    if (const auto answer = platform::send_message_timeout(tray, message, 0, 0, kTrayAnswerMs))
      return *answer != 0;
    log() << u"Bluetooth tray did not answer\n";
  }
  const auto library = platform::Library::load(u"bthutil.dll");
  const auto set_mode =
      library ? reinterpret_cast<platform::BthSetModeFunction>(library->find("BthSetMode")) : nullptr;
  if (set_mode) set_mode(on ? platform::bth_connectable : platform::bth_power_off);
  // Returns true even when the library or BthSetMode cannot be found.
  return true;
}

int get_profile() {
  const SoundFunctions& sound = sound_functions();
  if (!sound.get) return kProfileSilent;
  platform::SoundFileInfo info;
  sound.get(platform::snd_event_all, &info);
  log() << u"SndGetSound " << info.type << u"\n";
  // Maps the sound type to the launcher's numbering; any type other than 3 or 2 reads as ring.
  switch (info.type) {
    case 3:
      return kProfileSilent;  // none
    case 2:
      return kProfileVibrate;  // vibrate
    default:
      return kProfileRing;
  }
}

void set_profile(int profile) {
  const SoundFunctions& sound = sound_functions();
  if (!sound.set) return;
  platform::SoundFileInfo info;
  switch (profile) {
    case kProfileRing:
      info.type = 0;
      break;
    case kProfileVibrate:
      info.type = 2;
      break;
    case kProfileSilent:
      info.type = 3;
      break;
    default:
      return;
  }
  sound.set(platform::snd_event_all, &info, platform::snd_no_ui);
}

int display_orientation() {
  platform::DisplayMode mode;
  mode.fields = platform::dm_display_query_orientation;
  // On any result but success the orientation reads as 0.
  if (platform::change_display_settings(&mode, platform::cds_test) != platform::disp_change_successful)
    return 0;
  switch (mode.display_orientation) {
    case platform::dmdo_90:
      return 1;
    case platform::dmdo_180:
      return 2;
    case platform::dmdo_270:
      return 3;
    default:
      return 0;
  }
}

void set_display_orientation(int degrees) {
  platform::DisplayMode mode;
  mode.fields = platform::dm_display_orientation;
  // Only 0, 90 and 270 map to a mode; 180 and any other value return before the settings call.
  switch (degrees) {
    case 0:
      mode.display_orientation = platform::dmdo_0;
      break;
    case 90:
      mode.display_orientation = platform::dmdo_90;
      break;
    case 270:
      mode.display_orientation = platform::dmdo_270;
      break;
    default:
      return;
  }
  platform::change_display_settings(&mode, platform::cds_reset);
}

void suspend_device() {
  platform::set_system_power_state(u"", platform::power_state_suspend, platform::power_force);
}

}  // namespace lv
