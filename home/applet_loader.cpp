/*
 * Puts the system's library loading behind AppletLoader: load wraps a loaded platform::Library in
 * a DeviceLibrary that owns it, and entry looks up "CPlApplet" in it on each call.
 */
#include "home/applet_loader.h"

#include "platform/library.h"

namespace lv {
namespace {

class DeviceLibrary final : public AppletLibrary {
 public:
  explicit DeviceLibrary(std::unique_ptr<platform::Library> library) : library_(std::move(library)) {}
  platform::CplAppletProc entry() const override {
    // The library's functions come typeless; "CPlApplet" has the protocol's type.
    return reinterpret_cast<platform::CplAppletProc>(library_->find("CPlApplet"));
  }

 private:
  std::unique_ptr<platform::Library> library_;
};

class DeviceLoader final : public AppletLoader {
 public:
  std::unique_ptr<AppletLibrary> load(std::u16string_view path) override {
    auto library = platform::Library::load(path);
    // A library that fails to load yields null, as the interface requires.
    if (!library) return nullptr;
    return std::make_unique<DeviceLibrary>(std::move(library));
  }
};

}  // namespace

std::unique_ptr<AppletLoader> device_applet_loader() {
  return std::make_unique<DeviceLoader>();
}

}  // namespace lv
