// lumivale-skinc watch: live skin and language editing on a device.
#pragma once

#include <filesystem>

namespace skinc {

struct WatchOptions {
  std::filesystem::path source_dir;  // holds NAME.xml (with its PNGs) and NAME.lng files
  std::filesystem::path device_dir;  // the program's folder on the device, as a host path
  int interval_ms = 200;
  bool once = false;  // one pass, then end (scripts and tests)
};

// Compiles and installs what changed until interrupted. A source with errors
// is reported as "file:line: error[CODE]: message" and leaves the installed
// skin alone. Returns 1 when the last pass failed, else 0.
int watch(const WatchOptions& options);

}  // namespace skinc
