// How the launcher reaches the settings libraries (".cpl") of the device:
// a loader gives a library by its path, and the library its "CPlApplet"
// entry. The device's loader uses the system's library loading; tests give
// applets of their own that run in the test process.
#pragma once

#include <memory>
#include <string_view>

#include "platform/control_panel.h"

namespace lv {

// A loaded settings library; unloaded when destroyed.
class AppletLibrary {
 public:
  virtual ~AppletLibrary() = default;
  // The library's "CPlApplet", or null when it has none.
  virtual platform::CplAppletProc entry() const = 0;
};

class AppletLoader {
 public:
  virtual ~AppletLoader() = default;
  // Null when the library cannot be loaded.
  virtual std::unique_ptr<AppletLibrary> load(std::u16string_view path) = 0;
};

// The device's libraries, through platform::Library.
std::unique_ptr<AppletLoader> device_applet_loader();

}  // namespace lv
