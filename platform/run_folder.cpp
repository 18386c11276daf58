#include "platform/run_folder.h"

#include <filesystem>

#include "platform/device.h"

namespace platform {

std::string run_folder() {
  Device* device = Device::current();
  if (!device) return {};
  const std::filesystem::path dir = device->system_dir() / "run";
  std::error_code ec;
  // Only the last level: a device whose root was removed is not brought back
  // by a program still running on it.
  std::filesystem::create_directory(dir, ec);
  if (!std::filesystem::is_directory(dir, ec)) return {};
  return dir.string();
}

}  // namespace platform
