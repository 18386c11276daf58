// The current device's run folder, ROOT/system/run: what lives only while
// processes run (window registrations, named mutexes, message queues).
#pragma once

#include <string>

namespace platform {

// Made on demand; empty without a device, or when the device's root was
// removed (a program still running does not bring it back).
std::string run_folder();

}  // namespace platform
