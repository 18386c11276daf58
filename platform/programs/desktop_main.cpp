// lumivale-desktop: the device's shell with its desktop window (see
// platform/programs/desktop.h). The phone starts it; it can be run by hand.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/programs/desktop.h"

namespace {

// Printed whole for --help or -h; main returns 0 right after, without looking at any later
// argument.
constexpr const char* kHelp = R"(Usage: lumivale-desktop [--device DIR]

The shell of a simulated Lumivale device: its desktop, a full-screen window
of class "DesktopExplorerWindow" titled "Desktop" that lies behind every
program. A program minimised with no other in front leaves it in front: it
shows the taskbar and the running programs, and a tap on one brings it back.
The phone starts it when a program opens the screen and it is not running;
it ignores close requests and ends a moment after the last program of its
device ended, on SIGTERM, or when its device is removed. A second one on the
same device ends at once.

Options:
  --device DIR   the device root (default: $LUMIVALE_DEVICE, else the default device)
  --help         show this help
)";

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> device_flag;
  // Later device flags replace earlier ones; --device given last with no value matches neither
  // form and ends as an unknown argument with exit code 2.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--device") && i + 1 < argc) {
      device_flag = argv[++i];
    } else if (!std::strncmp(argv[i], "--device=", 9)) {
      device_flag = argv[i] + 9;
    } else {
      std::fprintf(stderr, "lumivale-desktop: unknown argument '%s' (try --help)\n", argv[i]);
      return 2;
    }
  }
  std::string error;
  const std::filesystem::path root = platform::resolve_device_root(device_flag);
  // A device removed while the shell was starting (a test's) is not made again.
  auto device = platform::Device::open_existing(root, &error);
  // Exit code 1 when the device cannot be opened, kept apart from 2 for bad arguments.
  if (!device) {
    std::fprintf(stderr, "lumivale-desktop: %s\n", error.c_str());
    return 1;
  }
  // Set before run_desktop, which reads Device::current and returns 1 without one; its return is
  // the process's exit code.
  platform::Device::set_current(device.get());
  return platform::run_desktop();
}
