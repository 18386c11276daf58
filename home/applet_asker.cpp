/*
 * Provides the device's AppletAsker, which passes each query unchanged to platform::query_library
 * with the caller's limits.
 */
#include "home/applet_asker.h"

namespace lv {
namespace {

class DeviceAsker final : public AppletAsker {
 public:
  platform::LibraryAnswer ask(std::u16string_view path, const platform::AppletQueryLimits& limits) override {
    return platform::query_library(path, limits);
  }
};

}  // namespace

std::unique_ptr<AppletAsker> device_applet_asker() {
  return std::make_unique<DeviceAsker>();
}

}  // namespace lv
