// Which phone model the display hardware belongs to, from the platform's
// OEM information string, and which processor it runs on. Both decide
// which drivers are tried and how they read the hardware.
#pragma once

#include <string_view>

namespace lv {

// 0 for none of the known models; see device_model.cpp for the table.
int model_of(std::u16string_view oem_info);
// This device's model, found once per process.
int device_model();
void forget_device_model();  // tests change the device's profile

enum class Processor { other = 0, strong_arm = 1, xscale = 2 };
Processor processor_type(unsigned int identification);
// Read from the processor's identification register in kernel mode.
Processor device_processor();

// Models whose quirks the drivers follow.
inline bool forces_game_display_memory(int model) {
  return model == 2 || model == 3;
}
inline bool has_graphics_chip(int model) {
  return model == 6 || model == 7;
}
inline bool avoids_game_libraries(int model) {
  return model == 10;
}
inline bool shifts_orientation_codes(int model) {
  return model == 8 || model == 9 || model == 10 || model == 13 || model == 14;
}

}  // namespace lv
