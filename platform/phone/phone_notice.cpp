/*
 * Carries phone changes between processes. announce_change sends each other live process a
 * phone_changed request and queues the same change for this one. In every process,
 * detail::phone_changed then re-reads the phone state, turns its profile and screen, and refreshes
 * activation. Also here are turned_profile, the Bluetooth state value, and starting the tray as a
 * separate host process.
 */
#include "platform/phone/phone_notice.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/device.h"
#include "platform/diag.h"
#include "platform/host_process.h"
#include "platform/phone/phone_state.h"
#include "platform/phone/state_values.h"
#include "platform/registry.h"
#include "platform/screen/screen.h"
#include "platform/window/window_ipc.h"
#include "platform/window/window_state.h"

namespace platform::phone {

DeviceProfile turned_profile(const DeviceProfile& profile, int orientation) {
  DeviceProfile turned = profile;
  // Width and height swap only when the parity of quarter turns changes. Going from 0 to 1 swaps
  // them; going from 0 to 2 keeps them.
  if ((profile.orientation & 1) != (orientation & 1)) std::swap(turned.screen_width, turned.screen_height);
  turned.orientation = orientation;
  return turned;
}

void announce_change() {
  using namespace detail;
  for (const auto& p : live_processes()) {
    // This process is skipped here and handled by queue_phone_change. The others are called one at
    // a time.
    if (p.pid == this_process()) continue;
    Request r;
    r.kind = RequestKind::phone_changed;
    call(p.pid, r, 500);
  }
  queue_phone_change();
}

void publish_bluetooth_value(const DeviceProfile& model, int mode) {
  Device* device = Device::current();
  if (!device) return;
  const state_value::Value& at = state_value::kBluetooth;
  // For a model without the value it is deleted, so a value left by an earlier model does not
  // remain.
  if (!model.bluetooth_state_value) {
    device->registry().delete_value(at.root, at.key, at.name);
    return;
  }
  // Any mode other than off sets 1, and discoverable adds 2. Mode 0 gives 0, 1 gives 1, and 2
  // gives 3.
  const uint32_t value = (mode != 0 ? 1u : 0u) | (mode == 2 ? 2u : 0u);
  device->registry().set(at.root, at.key, at.name, RegValue::dword(value));
}

bool start_tray_program() {
  Device* device = Device::current();
  const std::filesystem::path program = helper_program("lumivale-bttray", "LUMIVALE_BTTRAY");
  if (!device || program.empty()) {
    diag("phone", "the Bluetooth tray program lumivale-bttray is not there");
    return false;
  }
  // Handed to init: the tray belongs to nobody who would have to reap it.
  std::string error;
  HostLaunch launch;
  // The tray is given this device's root, so it opens the same device.
  launch.argv = {program.string(), "--device", device->root().string()};
  if (start_host_process(launch, &error)) return true;
  diag("phone", "the Bluetooth tray program " + error);
  return false;
}

}  // namespace platform::phone

namespace platform::detail {
namespace {
// The setting_change parameter of a display reset.
constexpr WParam kSettingReset = 0x3002;
}  // namespace

void phone_changed() {
  const PhoneState phone = read_phone_state();
  bool screen = false;
  {
    // The screen flag is read under the window state's mutex.
    std::lock_guard lock(state().mutex);
    screen = state().screen;
  }
  const DeviceProfile& profile = current_profile();
  // The stored orientation is compared with this process's own profile, so a repeated announcement
  // does nothing.
  if (phone.orientation != profile.orientation) {
    const DeviceProfile turned = phone::turned_profile(profile, phone.orientation);
    set_current_profile(turned);
    // Only a process with a screen turns it. Its own top-level windows are sent a setting_change
    // with kSettingReset.
    if (screen) Screen::instance().turn(turned.screen_width, turned.screen_height);
    for (const auto& w : top_level_windows())
      if (w.process_id == this_process()) post_message(w.window, msg::setting_change, kSettingReset, 0);
  }
  // Darkness follows sleep. Activation is recomputed on every change because sleeping takes it
  // from the front program.
  if (screen) Screen::instance().set_dark(phone.asleep);
  refresh_activation();
}

}  // namespace platform::detail
