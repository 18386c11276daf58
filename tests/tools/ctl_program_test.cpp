// lumivale-ctl driving a running program as a tester would: points by element
// id or text, in full screen and in a window, and the wrong uses it refuses
// with a message that says what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::wait_until;

class CtlProgram : public testing_support::DeviceTest {
 protected:
  // Starts the program and waits for the home screen's first page.
  void start() {
    program_ = std::make_unique<testing_support::BackgroundProcess>(std::vector<std::string>{
        bin_path("lumivale"), "--device", device_.root().string(), "--headless", "run"});
    ASSERT_TRUE(wait_until([&] { return ctl({"tree"}).out.find("PlusIcon") != std::string::npos; }, 20s));
  }
  bool tree_has(const std::string& text) { return ctl({"tree"}).out.find(text) != std::string::npos; }

  std::unique_ptr<testing_support::BackgroundProcess> program_;
};

TEST_F(CtlProgram, PointsByElementIdOrTextReachWhatTheTreeShows) {
  start();
  // A text that two shown elements show is refused: the same count on the
  // message and e-mail badges.
  ASSERT_EQ(ctl({"phone", "sms", "7"}).exit_code, 0);
  ASSERT_EQ(ctl({"phone", "email", "7"}).exit_code, 0);
  const auto shown_sevens = [&] {
    const std::string tree = ctl({"tree"}).out;
    int n = 0;
    for (size_t at = tree.find("shown \"7\""); at != std::string::npos; at = tree.find("shown \"7\"", at + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(wait_until([&] { return shown_sevens() >= 2; }, 20s));
  const auto two = ctl({"tap", "--text", "7"});
  EXPECT_NE(two.exit_code, 0);
  EXPECT_NE(two.err.find("elements show it"), std::string::npos) << two.err;

  EXPECT_EQ(ctl({"tap", "--id", "PlusIcon"}).exit_code, 0);
  ASSERT_TRUE(wait_until([&] { return tree_has("\"Options\""); }));
  EXPECT_EQ(ctl({"tap", "--text", "Options"}).exit_code, 0);
  ASSERT_TRUE(wait_until([&] { return tree_has("\"Full screen\""); }));

  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case refused[] = {
      {{"tap", "--id", "NoSuchElement"}, "--id NoSuchElement: no element on the screen has it"},
      {{"tap", "--id", "MenuElement#9"}, "only 4 element(s) have it"},
      {{"tap", "--id", "MenuElement"}, "name one as NAME#1 to NAME#4"},
      {{"tap", "-5", "99999"}, "X '-5' is not a whole number from 0 to 239"},
      {{"tap", "5", "x"}, "Y 'x' is not a whole number from 0 to 319"},
      {{"tap", "5"}, "needs X and Y"},
      {{"drag", "1", "2", "3", "4", "soon"}, "MS 'soon' is not a whole number"},
      {{"key", "FOO"}, "the names are Shift Ctrl Alt Left"},
      {{"screenshot", "shot.jpg"}, "writes PNG pictures"},
  };
  for (const Case& c : refused) {
    const auto r = ctl(c.args);
    EXPECT_NE(r.exit_code, 0) << ::testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << ::testing::PrintToString(c.args) << ": " << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists("shot.jpg"));
  // The named element of several by its number: the third, "Language", lists
  // the languages by their own names; the menu's cancel button closes it.
  EXPECT_EQ(ctl({"tap", "--id", "MenuElement#3"}).exit_code, 0);
  ASSERT_TRUE(wait_until([&] { return tree_has("\"Русский\""); }));
  EXPECT_EQ(ctl({"tap", "--id", "cancel"}).exit_code, 0);
  ASSERT_TRUE(wait_until([&] { return !tree_has("\"Русский\""); }));
  // Key names in any case.
  EXPECT_EQ(ctl({"key", "right"}).exit_code, 0);
}

// In a window the forms start below the taskbar; the tree still gives screen
// positions, so a tap at an element's centre reaches it.
TEST_F(CtlProgram, TheTreeGivesScreenPositionsInAWindowToo) {
  ASSERT_EQ(
      ctl({"reg", "set", R"(HKEY_CURRENT_USER\Software\NELM\Lumivale)", "WindowedMode", "dword:1"}).exit_code,
      0);
  start();
  const std::string tree = ctl({"tree"}).out;
  EXPECT_EQ(tree.rfind("FormMain node 0,26 ", 0), 0u) << tree.substr(0, 80);
  EXPECT_EQ(ctl({"tap", "--id", "PlusIcon"}).exit_code, 0);
  EXPECT_TRUE(wait_until([&] { return tree_has("\"Options\""); }));
}

}  // namespace
