// The test fixture most tests use: a fresh simulated device (TempDevice) for
// each test.
#pragma once

#include <gtest/gtest.h>

#include "tests/testing/scratch_device.h"

namespace testing_support {

class DeviceTest : public ::testing::Test {
 protected:
  TempDevice device_;
};

}  // namespace testing_support
