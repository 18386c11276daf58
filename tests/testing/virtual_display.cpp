/*
 * Starts Xvfb on the first display number from `first` that has neither a socket nor a lock file,
 * and reports ready once the socket appears.
 */
#include "tests/testing/virtual_display.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>

namespace testing_support {

VirtualDisplay::VirtualDisplay(int first, const std::string& screen) {
  // Without Xvfb nothing starts and ready_ stays false.
  if (::access("/usr/bin/Xvfb", X_OK) != 0) return;
  int number = first;
  // With first = 100, numbers 100 to 299 are tried; if all are taken, 300 is used.
  for (; number < first + 200; ++number) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) &&
        !std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
      break;
  }
  name_ = ":" + std::to_string(number);
  server_ = std::make_unique<BackgroundProcess>(
      std::vector<std::string>{"/usr/bin/Xvfb", name_, "-screen", "0", screen, "-nolisten", "tcp"});
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
  ready_ = wait_until([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(10));
}

}  // namespace testing_support
