// What every command of the project shares: the options --device, --help and
// --version, and opening the simulated device they name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"

namespace cli {

struct CommonOptions {
  std::optional<std::string> device;
  bool help = false;
  bool version = false;
  bool create = false;            // --create: a new device may be laid out in a folder still to be made
  std::vector<std::string> rest;  // everything else, in order
};

// An empty --device names no folder; it does not mean the default device.
// Neither does an empty LUMIVALE_DEVICE.
inline constexpr const char* kEmptyDeviceError = "--device needs a folder, not an empty name";
inline constexpr const char* kEmptyDeviceEnvError =
    "LUMIVALE_DEVICE is set but empty; it must name a folder (unset it for the default device)";

// The mistake in how the device is chosen (an empty --device, or no --device
// and an empty LUMIVALE_DEVICE); null when there is none.
const char* device_choice_error(const std::optional<std::string>& device);

// Takes --device DIR (or --device=DIR), --create, --help (-h) and --version out of the
// arguments. Returns false with `error` set on a malformed option, or (unless
// --help or --version is given) a device_choice_error.
bool parse_common(int argc, char** argv, CommonOptions& options, std::string& error);

// Opens the device the options name (creating it on first use) and makes it
// the current device of this process. A device_choice_error is an error, and
// so is a named device (--device or LUMIVALE_DEVICE) that does not exist in a
// folder that does not exist either (a mistyped path), unless --create.
std::unique_ptr<platform::Device> open_device(const CommonOptions& options, std::string& error);

// "NAME VERSION" for --version.
std::string version_line(const std::string& name);

}  // namespace cli
