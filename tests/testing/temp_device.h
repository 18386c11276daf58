// The test fixture most tests use: a fresh simulated device (TempDevice) for
// each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/testing/process.h"
#include "tests/testing/scratch_device.h"

namespace testing_support {

class DeviceTest : public ::testing::Test {
 protected:
  // lumivale-ctl ARGS on this test's device.
  ProcessResult ctl(std::vector<std::string> args) const {
    args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", device_.root().string()});
    return run_process(args);
  }

  TempDevice device_;
};

}  // namespace testing_support
