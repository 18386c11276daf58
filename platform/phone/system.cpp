// The phone's system services over the phone's state (phone_state.h).
#include "platform/phone/system.h"

#include <mutex>
#include <optional>

#include "platform/device.h"
#include "platform/phone/phone.h"
#include "platform/phone/phone_state.h"
#include "platform/profile.h"

namespace platform {
namespace {

// Guards last_reading, which threads of this process share.
std::mutex power_mutex;
std::optional<PowerStatus> last_reading;  // this process's last battery reading

// AC power counts as online when the charging bit is set or the flag is exactly no_battery. Times
// are filled only on battery with a known level: 80% gives 28800 / 100 * 80 = 23040 seconds. The
// backup battery is always reported as high at 100%.
PowerStatus read_battery() {
  const PhoneState s = read_phone_state();
  PowerStatus out;
  out.battery_life_percent = static_cast<uint8_t>(s.battery_percent);
  out.battery_flag = static_cast<uint8_t>(s.battery_flag);
  if (s.battery_flag == battery::unknown) {
    out.ac_line_status = ac_line_unknown;
  } else {
    out.ac_line_status = (s.battery_flag & battery::charging) || s.battery_flag == battery::no_battery
                             ? ac_line_online
                             : ac_line_offline;
  }
  // A full battery lasts eight hours; what is left is its share of that.
  constexpr uint32_t kFullLife = 8 * 3600;
  if (s.battery_percent <= 100 && out.ac_line_status == ac_line_offline) {
    out.battery_full_life_time = kFullLife;
    out.battery_life_time = kFullLife / 100 * static_cast<uint32_t>(s.battery_percent);
  }
  out.backup_battery_flag = battery::high;
  out.backup_battery_life_percent = 100;
  return out;
}

// Any value outside 1 to 3 maps to the unrotated code.
uint32_t orientation_code(int quarter_turns) {
  switch (quarter_turns) {
    case 1:
      return dmdo_90;
    case 2:
      return dmdo_180;
    case 3:
      return dmdo_270;
    default:
      return dmdo_0;
  }
}

// -1 marks an unknown code, which change_display_settings rejects as a bad mode.
int quarter_turns_of(uint32_t code) {
  switch (code) {
    case dmdo_0:
      return 0;
    case dmdo_90:
      return 1;
    case dmdo_180:
      return 2;
    case dmdo_270:
      return 3;
    default:
      return -1;
  }
}

}  // namespace

// Without `update` the cached reading is returned, though the first call always reads; with no
// device it returns false and leaves `out` untouched.
bool get_power_status(PowerStatus& out, bool update) {
  if (!Device::current()) return false;
  std::lock_guard lock(power_mutex);
  if (update || !last_reading) last_reading = read_battery();
  out = *last_reading;
  return true;
}

void global_memory_status(MemoryStatus& out) {
  const DeviceProfile& model = phone::model();
  // Without a device the load is 0, so all memory reads as available; at 40% of a 32 MiB total,
  // 60% is available, and the 64-bit product keeps total * 60 from overflowing.
  const uint32_t load = static_cast<uint32_t>(Device::current() ? read_phone_state().memory_load : 0);
  out = MemoryStatus{};
  out.memory_load = load;
  out.total_physical = model.total_physical_memory;
  out.available_physical = static_cast<uint32_t>(uint64_t{model.total_physical_memory} * (100 - load) / 100);
  out.total_virtual = model.total_virtual_memory;
  out.available_virtual = static_cast<uint32_t>(uint64_t{model.total_virtual_memory} * (100 - load) / 100);
}

long change_display_settings(DisplayMode* mode, uint32_t flags) {
  if (!mode) return disp_change_bad_param;
  // Querying requires cds_test. Width and height swap when the turn count's parity differs from
  // the profile's own orientation: a 240x320 profile at orientation 0 turned once reports 320x240.
  if (mode->fields & dm_display_query_orientation) {
    if (!(flags & cds_test)) return disp_change_bad_param;
    const int turns = Device::current() ? read_phone_state().orientation : display_orientation();
    const DeviceProfile& p = current_profile();
    const bool swapped = (p.orientation & 1) != (turns & 1);
    mode->display_orientation = orientation_code(turns);
    mode->width = static_cast<uint32_t>(swapped ? p.screen_height : p.screen_width);
    mode->height = static_cast<uint32_t>(swapped ? p.screen_width : p.screen_height);
    return disp_change_successful;
  }
  if (mode->fields & dm_display_orientation) {
    const int turns = quarter_turns_of(mode->display_orientation);
    if (turns < 0) return disp_change_bad_mode;
    // With cds_test a valid orientation is only checked, not applied.
    if (flags & cds_test) return disp_change_successful;
    return phone::rotate(turns) ? disp_change_successful : disp_change_failed;
  }
  return disp_change_bad_param;
}

bool set_display_orientation(int orientation) {
  if (orientation < 0 || orientation > 3) return false;
  // Returns early only when both the live display and the stored state already have this
  // orientation; otherwise it goes through change_display_settings, whose cds_reset flag applies
  // the change.
  if (orientation == display_orientation() &&
      (!Device::current() || read_phone_state().orientation == orientation))
    return true;
  DisplayMode mode;
  mode.fields = dm_display_orientation;
  mode.display_orientation = orientation_code(orientation);
  return change_display_settings(&mode, cds_reset) == disp_change_successful;
}

// The suspend state or the name "Suspend" sleeps, and the on state or "On" wakes. The result is 0
// on success and 50 otherwise, and the options are ignored.
uint32_t set_system_power_state(std::u16string_view name, uint32_t state, uint32_t /*options*/) {
  constexpr uint32_t kNotSupported = 50;
  if (state == power_state_suspend || name == u"Suspend") return phone::sleep() ? 0 : kNotSupported;
  if (state == power_state_on || name == u"On") return phone::wake() ? 0 : kNotSupported;
  return kNotSupported;
}

}  // namespace platform
