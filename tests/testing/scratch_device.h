// A fresh simulated device in a temporary folder, made current while it
// lives and removed afterwards. Free of GoogleTest, so that the benchmarks
// lay out their devices with it too.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/device.h"

namespace testing_support {

class TempDevice {
 public:
  // Throws std::runtime_error when the device cannot be made.
  explicit TempDevice(const char* prefix = "lumivale-test-");
  ~TempDevice();
  TempDevice(const TempDevice&) = delete;
  TempDevice& operator=(const TempDevice&) = delete;

  platform::Device& device() { return *device_; }
  const std::filesystem::path& root() const { return root_; }
  // The host path of a device path, for checking what the program wrote.
  std::filesystem::path host(std::u16string_view device_path) const;

 private:
  std::filesystem::path root_;
  std::unique_ptr<platform::Device> device_;
};

// Makes a unique empty folder under the system's temporary folder.
std::filesystem::path make_temp_dir(const char* prefix);

}  // namespace testing_support
