// One device profile per kind of display hardware, added after the others.
#pragma once

#include <vector>

#include "platform/profile.h"

namespace platform {

void add_display_profiles(std::vector<DeviceProfile>& profiles);

}  // namespace platform
