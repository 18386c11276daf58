// The phone's system services as programs call them: the power supply, the
// memory status, the display settings and the power states.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// ---- power supply -------------------------------------------------------------------

constexpr uint8_t ac_line_offline = 0;
constexpr uint8_t ac_line_online = 1;
constexpr uint8_t ac_line_unknown = 255;
constexpr uint32_t battery_life_unknown = 0xFFFFFFFF;

struct PowerStatus {
  uint8_t ac_line_status = ac_line_unknown;
  uint8_t battery_flag = 255;          // 1 high, 2 low, 4 critical, 8 charging, 128 no battery, 255 unknown
  uint8_t battery_life_percent = 255;  // 0-100, 255 unknown
  uint32_t battery_life_time = battery_life_unknown;       // seconds left
  uint32_t battery_full_life_time = battery_life_unknown;  // seconds on a full charge
  uint8_t backup_battery_flag = 255;
  uint8_t backup_battery_life_percent = 255;
};

// The extended power status. With `update` the battery driver is read anew;
// without, this process gets the reading it took last (a fresh one the first
// time). False without a device.
bool get_power_status(PowerStatus& out, bool update);

// ---- memory ----------------------------------------------------------------------------

struct MemoryStatus {
  uint32_t memory_load = 0;  // percent
  uint32_t total_physical = 0;
  uint32_t available_physical = 0;
  uint32_t total_page_file = 0;  // the phone has none
  uint32_t available_page_file = 0;
  uint32_t total_virtual = 0;
  uint32_t available_virtual = 0;
};
void global_memory_status(MemoryStatus& out);

// ---- display settings -------------------------------------------------------------------

// Fields of DisplayMode::fields.
constexpr uint32_t dm_display_orientation = 0x00800000;
constexpr uint32_t dm_display_query_orientation = 0x01000000;
// Orientation codes.
constexpr uint32_t dmdo_0 = 0;
constexpr uint32_t dmdo_90 = 1;
constexpr uint32_t dmdo_180 = 2;
constexpr uint32_t dmdo_270 = 4;
// Flags.
constexpr uint32_t cds_test = 0x00000002;
constexpr uint32_t cds_reset = 0x40000000;
// Results.
constexpr long disp_change_successful = 0;
constexpr long disp_change_failed = -1;
constexpr long disp_change_bad_mode = -2;
constexpr long disp_change_bad_param = -5;

struct DisplayMode {
  uint32_t fields = 0;
  uint32_t display_orientation = dmdo_0;
  uint32_t width = 0;  // filled in by a query
  uint32_t height = 0;
};

// With cds_test and dm_display_query_orientation: fills in the current
// orientation code (and the screen's size). With dm_display_orientation:
// turns the device's screen to the given code (cds_test only checks it).
long change_display_settings(DisplayMode* mode, uint32_t flags);

// ---- power states -------------------------------------------------------------------------

constexpr uint32_t power_state_on = 0x00010000;
constexpr uint32_t power_state_suspend = 0x00200000;
constexpr uint32_t power_force = 0x00001000;

// Enters a system power state (by name or by state flag); suspending puts the
// phone to sleep, on wakes it. Returns 0, or an error code.
uint32_t set_system_power_state(std::u16string_view name, uint32_t state, uint32_t options);

}  // namespace platform
