// A keypad phone without a touch screen, driven by its keys alone: the focus
// walks the home screen, Enter starts a program and End comes back, the
// left soft key opens the plus menu and adds an application through the
// chooser, the right soft key opens the task list where the program is
// stopped, and a contact's card sends a text message. The screen is
// compared with golden pictures at the steps that show something new.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "home/pages_file.h"
#include "tests/testing/golden.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::wait_until;

class KeypadJourneyTest : public testing_support::DeviceTest {
 protected:
  void key(const std::string& name) {
    ASSERT_EQ(ctl({"key", name}).exit_code, 0) << name;
    // The cursor and the pages glide; the next key finds them at rest.
    std::this_thread::sleep_for(700ms);
  }
  std::string tree() const { return ctl({"tree"}).out; }
  bool shows(const std::string& text) const { return tree().find(text) != std::string::npos; }
  std::string starts() const { return ctl({"starts"}).out; }

  // The screen once two screenshots in a row agree.
  std::filesystem::path settled_screenshot(const std::string& name) {
    const auto dir = testing_support::make_temp_dir("lumivale-keypad-");
    const auto a = dir / (name + ".png"), b = dir / "previous.png";
    std::string last;
    for (int i = 0; i < 30; ++i) {
      std::this_thread::sleep_for(300ms);
      if (ctl({"screenshot", a.string()}).exit_code != 0) continue;
      std::ifstream in(a, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (bytes == last) break;
      last = std::move(bytes);
    }
    std::filesystem::remove(b);
    return a;
  }
  void expect_screen(const std::string& name) {
    testing_support::expect_png_matches_golden(
        settled_screenshot(name),
        std::filesystem::path(LUMIVALE_SOURCE_DIR) / "tests/app/golden" / (name + ".png"));
  }
};

TEST_F(KeypadJourneyTest, EveryStepByKeysOnThePhoneWithoutATouchScreen) {
  // A contact with a mobile number, and a home page of icons that do not
  // show the time or the phone's changing state.
  ASSERT_EQ(ctl({"contacts", "add", "first=Zed", "last=Keypad", "mobile=+441234567"}).exit_code, 0);
  const std::string listed = ctl({"contacts", "list"}).out;
  const size_t line = listed.rfind('\n', listed.find("Keypad")) + 1;
  const std::string oid = listed.substr(line, listed.find_first_of(" \t", line) - line);
  ASSERT_FALSE(oid.empty()) << listed;
  const std::vector<lv::PageRecord> home = {
      {0, u"plus", u""},  {0, u"task", u""},  {0, u"sms", u""},
      {0, u"phone", u""}, {0, u"email", u""}, {0, u"contact", std::u16string(oid.begin(), oid.end())}};
  ASSERT_TRUE(lv::save_pages(lv::pages_file_path(), home));
  testing_support::BackgroundProcess program({bin_path("lumivale"), "--device", device_.root().string(),
                                              "--headless", "--profile", "smartphone", "run"});
  ASSERT_EQ(ctl({"wait", "--home", "--timeout", "20000"}).exit_code, 0);

  // The focus shows at the first key and walks the grid.
  key("Down");
  expect_screen("keypad_home_focus");
  key("Right");
  key("Right");  // the messaging icon
  key("Enter");
  ASSERT_TRUE(wait_until([&] { return starts().find("tmail.exe") != std::string::npos; })) << starts();
  // End, in the program: the launcher comes back in front.
  key("CALL_END");
  ASSERT_EQ(ctl({"wait", "--home", "--timeout", "10000"}).exit_code, 0);

  // The left soft key: the plus menu; Add, Applications, the second entry.
  key("SOFT_LEFT");
  expect_screen("keypad_plus_menu");
  key("Down");  // shows the cursor on "Add" and glides on to "Options"
  key("Up");
  key("SOFT_LEFT");
  key("Down");
  key("Up");
  key("Enter");  // Applications
  ASSERT_TRUE(wait_until([&] { return shows("listApps"); })) << tree();
  key("Down");
  key("Enter");  // checks the second application
  expect_screen("keypad_chooser");
  key("SOFT_RIGHT");
  ASSERT_TRUE(wait_until([&] {
    for (const auto& record : lv::load_pages(lv::pages_file_path()).records)
      if (record.type == u"link") return true;
    return false;
  }));
  ASSERT_TRUE(wait_until([&] { return shows("LinkIcon"); })) << tree();

  // The right soft key: the task list; the messaging program is stopped.
  key("SOFT_RIGHT");
  ASSERT_TRUE(wait_until([&] { return shows("listTasks"); })) << tree();
  // The rows go by title: this program, then the messaging program.
  key("Down");
  key("Right");
  expect_screen("keypad_task_list");
  const auto running = [&] { return ctl({"tasks"}).out.find("Messaging") != std::string::npos; };
  ASSERT_TRUE(running()) << ctl({"tasks"}).out;
  key("#");
  EXPECT_TRUE(wait_until([&] { return !running(); })) << ctl({"tasks"}).out;
  key("Backspace");
  ASSERT_TRUE(wait_until([&] { return !shows("listTasks"); })) << tree();

  // The contact's card from its icon (the sixth, below the messaging icon
  // that still has the focus), then its number's text message: Right
  // chooses the message button, Enter presses it.
  key("Down");
  key("Enter");
  ASSERT_TRUE(wait_until([&] { return shows("ContactHead") || shows("firstname"); })) << tree();
  key("Down");
  expect_screen("keypad_contact_card");
  key("Right");
  key("Enter");
  EXPECT_TRUE(wait_until([&] { return starts().find("+441234567") != std::string::npos; })) << starts();
  ctl({"stop"});
}

}  // namespace
