// Profiles of particular phone models (their maker text is the model name
// the system reports), added after the generic ones.
#pragma once

#include <vector>

#include "platform/profile.h"

namespace platform {

void add_model_profiles(std::vector<DeviceProfile>& profiles);

}  // namespace platform
