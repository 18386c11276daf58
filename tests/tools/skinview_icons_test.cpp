// lumivale-skinview on the home screen's nodes: every icon class of the
// bundled skins builds through the icon factory, and pages fill with icons.
#include <gtest/gtest.h>

#include "platform/png.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using testing_support::bin_path;
using testing_support::run_process;

// Each test gets its own device root; view puts the binary and --device before the caller's
// arguments.
class SkinViewIcons : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testing_support::make_temp_dir("lumivale-skinview-"); }
  void TearDown() override { std::filesystem::remove_all(root_); }
  testing_support::ProcessResult view(std::vector<std::string> args) {
    // Inserted at the front, so the skin name and node come right after the device option.
    args.insert(args.begin(), {bin_path("lumivale-skinview"), "--device", root_.string()});
    return run_process(args);
  }
  std::filesystem::path root_;
};

TEST_F(SkinViewIcons, EveryIconClassNodeOfBothSkinsRenders) {
  // Every icon class node of the bundled skins; each must render in both skins.
  const char* nodes[] = {"PlusIcon",
                         "BatteryIcon",
                         "PhoneIcon",
                         "MSNIcon",
                         "SmsIcon",
                         "EmailIcon",
                         "LinkIcon",
                         "TaskIcon",
                         "ContactIcon",
                         "CalendarIcon",
                         "MemoryIcon",
                         "ActiveSyncIcon",
                         "ProfileIcon",
                         "ClockIcon",
                         "OperatorIcon",
                         "BluetoothIcon",
                         "TasksIcon",
                         "FileIcon",
                         "HelpIcon",
                         "ContactsIcon",
                         "WeatherIcon",
                         "ScreenIcon",
                         "BluetoothStatusIcon",
                         "UrlIcon",
                         "DeviceSleepIcon",
                         "WifiIcon"};
  const auto png = root_ / "icon.png";
  for (const char* skin : {"default", "light"})
    for (const char* node : nodes) {
      // Every node gets the same size and options; only the exit code is checked, with the skin,
      // node and stderr on failure.
      const auto r = view({skin, node, "--size", "60x64", "--edit", "--count", "5", "-o", png.string()});
      EXPECT_EQ(r.exit_code, 0) << skin << " " << node << ": " << r.err;
    }
  // A program the skin has a picture for, and one it has not.
  EXPECT_EQ(view({"default", "LinkIcon", "--type", "calc", "-o", png.string()}).exit_code, 0);
  EXPECT_EQ(view({"default", "LinkIcon", "--type", "link", "-o", png.string()}).exit_code, 0);
}

TEST_F(SkinViewIcons, FillsThePagesAtEitherDensity) {
  const auto png = root_ / "page.png";
  for (const char* dpi : {"96", "192"}) {
    // The requested size doubles with density: 240x320 at 96 and 480x640 at 192.
    const std::string size = std::string(dpi) == "96" ? "240x320" : "480x640";
    const auto r = view(
        {"default", "IconPage", "--icons", "--page", "1", "--dpi", dpi, "--size", size, "-o", png.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    platform::RgbaImage image;
    ASSERT_TRUE(platform::read_png_rgba(png, image));
    // The written PNG must have exactly the requested size, compared as "WxH" text.
    EXPECT_EQ(std::to_string(image.width) + "x" + std::to_string(image.height), size);
  }
  const auto light = view({"light", "IconDemo", "--icons", "--grid", "3x3x9", "-o", png.string()});
  EXPECT_EQ(light.exit_code, 0) << light.err;
  // A grid with a zero in its middle field is a usage error and exits 2.
  const auto bad = view({"default", "IconPage", "--grid", "3x0x9", "-o", png.string()});
  EXPECT_EQ(bad.exit_code, 2);
}

}  // namespace
