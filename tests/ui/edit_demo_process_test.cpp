// The toolkit demo as a real program: a field of its form is typed into from
// a second process (lumivale-ctl type, key) and its text and hint follow.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <thread>

#include "base/registry.h"
#include "platform/window/input_panel.h"
#include "platform/window/shell_ui.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::run_process;

class EditDemoProcessTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1));
    const std::vector<std::string> argv{bin_path("lumivale"), "--device", device_.root().string(),
                                        "--headless",         "--demo",   "run"};
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, args[0], nullptr, nullptr, args.data(), environ), 0);
  }
  void TearDown() override {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 1000 && waitpid(pid_, &status, WNOHANG) != pid_; ++i)
      std::this_thread::sleep_for(10ms);
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, WNOHANG);
  }
  std::string log() const { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); }
  bool wait_for_log(const std::string& needle) const {
    for (int i = 0; i < 1500; ++i) {
      if (log().find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  testing_support::ProcessResult ctl(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{bin_path("lumivale-ctl"), "--device", device_.root().string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv);
  }

  pid_t pid_ = -1;
};

TEST_F(EditDemoProcessTest, TypingFromTheConsoleChangesTheFieldAndItsHint) {
  ASSERT_TRUE(wait_for_log("ToolkitDemo shown\n")) << log();
  ASSERT_EQ(ctl({"key", "SOFT_RIGHT"}).exit_code, 0);
  ASSERT_TRUE(wait_for_log("ToolkitDemo fields shown\n")) << log();
  // Before a field has the focus nothing takes the text, and the typist hears so.
  const auto unfocused = ctl({"type", "Zed"});
  EXPECT_EQ(unfocused.exit_code, 1);
  EXPECT_NE(unfocused.err.find("no field has the focus"), std::string::npos) << unfocused.err;
  // The name field lies below the title, across the screen.
  ASSERT_EQ(ctl({"tap", "120", "45"}).exit_code, 0);
  const auto typed = ctl({"type", "Ann"});
  ASSERT_EQ(typed.exit_code, 0) << typed.err;
  EXPECT_TRUE(wait_for_log("ToolkitDemo edit #edit text=Ann shown=Ann hint=hidden\n")) << log();

  // A tap on the raised input panel's "x" key types it. The panel lies where
  // it would lie in this process too.
  ASSERT_TRUE(platform::show_input_panel(true));
  const platform::Rect panel = platform::input_panel_info().panel;
  std::optional<platform::Point> key_x;
  for (int y = panel.top; y < panel.bottom && !key_x; y += 2)
    for (int x = panel.left; x < panel.right && !key_x; x += 2)
      if (platform::input_panel_key_at({x, y}) == u'x') key_x = platform::Point{x + 3, y + 3};
  platform::show_input_panel(false);
  ASSERT_TRUE(key_x);
  ASSERT_EQ(ctl({"tap", std::to_string(key_x->x), std::to_string(key_x->y)}).exit_code, 0);
  EXPECT_TRUE(wait_for_log("text=Annx shown=Annx hint=hidden\n")) << log();
  ASSERT_EQ(ctl({"key", "Backspace"}).exit_code, 0);

  // The device's keys reach the field too: the caret moves, a letter goes in.
  ASSERT_EQ(ctl({"key", "Left"}).exit_code, 0);
  ASSERT_EQ(ctl({"key", "B"}).exit_code, 0);
  EXPECT_TRUE(wait_for_log("text=Anbn shown=Anbn hint=hidden\n")) << log();
  // Backspace takes the letter before the caret: the caret goes to the end first.
  ASSERT_EQ(ctl({"key", "Down"}).exit_code, 0);
  for (int i = 0; i < 4; ++i) ASSERT_EQ(ctl({"key", "Backspace"}).exit_code, 0);
  EXPECT_TRUE(wait_for_log("ToolkitDemo edit #edit text= shown= hint=shown\n"))
      << "empty again: the hint is back\n"
      << log();
}

TEST(EditDemoCtl, TypeNeedsOneTextAndAProgramInFront) {
  testing_support::TempDevice device;
  const auto none = run_process({bin_path("lumivale-ctl"), "--device", device.root().string(), "type", "x"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.err.find("no program window is in front"), std::string::npos) << none.err;
  const auto usage = run_process({bin_path("lumivale-ctl"), "--device", device.root().string(), "type"});
  EXPECT_EQ(usage.exit_code, 2);
}

}  // namespace
