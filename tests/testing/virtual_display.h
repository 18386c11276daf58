// A virtual X display for the tests of the desktop window: Xvfb on the first
// free display number from `first`, stopped when the object goes.
#pragma once

#include <memory>
#include <string>

#include "tests/testing/process.h"

namespace testing_support {

class VirtualDisplay {
 public:
  explicit VirtualDisplay(int first = 100, const std::string& screen = "640x480x24");
  // False when Xvfb is not installed or its socket did not appear (the test skips).
  bool ready() const { return ready_; }
  // ":N", the value of DISPLAY.
  const std::string& name() const { return name_; }

 private:
  std::unique_ptr<BackgroundProcess> server_;
  std::string name_;
  bool ready_ = false;
};

}  // namespace testing_support
