#include "platform/model_profiles.h"

namespace platform {

void add_model_profiles(std::vector<DeviceProfile>& profiles) {
  // A touch phone with a tall screen and the maker's own settings library.
  DeviceProfile p;
  p.name = "sgh-i900";
  p.description = "Pocket PC phone, model SGH-i900: touch, 240x400, 96 dpi; Bluetooth state value and tray";
  p.screen_width = 240;
  p.screen_height = 400;
  p.os_build = 20757;
  p.oem_info = u"SGH-i900";
  p.emergency_numbers = {u"112", u"911"};
  p.total_physical_memory = 128u << 20;
  profiles.push_back(p);
}

}  // namespace platform
