// The home screen's start-up as real processes: `lumivale run` reaches the
// main form (seen through lumivale-ctl tree), the start words handed over
// lock it, the slider unlocks it, and a lock queue reader in a third process
// hears 16 and 17; the gesture guide shows on the first "runsplash" only;
// contacts and appointments changed from the console reach the icons.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "base/datetime.h"
#include "base/registry.h"
#include "home/pages_file.h"
#include "platform/png.h"
#include "platform/programs/desktop.h"
#include "platform/queue/message_queue.h"
#include "platform/screen/device_input.h"
#include "platform/screen/screen.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::run_process;

// The program on the test's device, started with a start word.
class Program : public testing_support::BackgroundProcess {
 public:
  Program(const std::string& root, const std::string& word)
      : BackgroundProcess({bin_path("lumivale"), "--device", root, "--headless", word}) {}
};

class StarterProcessTest : public testing_support::DeviceTest {
 protected:
  std::string root() const { return device_.root().string(); }
  testing_support::ProcessResult ctl(std::vector<std::string> args) {
    args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", root()});
    return run_process(args);
  }
  // Polls the tree until it holds `needle`; the last tree read.
  std::string wait_for_tree(const std::string& needle, bool present = true) {
    std::string tree;
    for (int i = 0; i < 150; ++i) {
      tree = ctl({"tree", "--json"}).out;
      if ((tree.find(needle) != std::string::npos) == present) return tree;
      std::this_thread::sleep_for(100ms);
    }
    ADD_FAILURE() << "waited in vain for " << needle << " in " << tree;
    return tree;
  }
};

// The screen as lumivale-ctl shoots it; empty when it could not.
platform::RgbaImage screenshot(const std::filesystem::path& root) {
  const auto file = root / "shot.png";
  std::filesystem::remove(file);
  platform::RgbaImage image;
  if (run_process({bin_path("lumivale-ctl"), "--device", root.string(), "screenshot", file.string()})
          .exit_code == 0)
    platform::read_png_rgba(file, image);
  return image;
}

// The screen once two shots 300 ms apart are the same (at most 10 s).
platform::RgbaImage settled_screen(const std::filesystem::path& root) {
  platform::RgbaImage shot = screenshot(root);
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(300ms);
    platform::RgbaImage next = screenshot(root);
    const bool same = next.rgba == shot.rgba && !next.rgba.empty();
    shot = std::move(next);
    if (same) break;
  }
  return shot;
}

// Whether the screen shows something else than `before` within 15 s (the
// home screen ticks its icons every 5 s; a loaded machine may take longer).
bool screen_changes_from(const std::filesystem::path& root, const platform::RgbaImage& before) {
  for (int i = 0; i < 75; ++i) {
    std::this_thread::sleep_for(200ms);
    const platform::RgbaImage now = screenshot(root);
    if (!now.rgba.empty() && now.rgba != before.rgba) return true;
  }
  return false;
}

// The JSON object of the tree node with that id, from its opening brace to
// the matching closing one; empty when there is none.
std::string node_of(const std::string& tree, const std::string& id, size_t from = 0) {
  const size_t at = tree.find("\"id\":\"" + id + "\"", from);
  if (at == std::string::npos) return {};
  const size_t open = tree.rfind('{', at);
  int depth = 0;
  bool quoted = false;
  for (size_t i = open; i < tree.size(); ++i) {
    const char c = tree[i];
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return tree.substr(open, i - open + 1);
    }
  }
  return {};
}

// An icon's badge: its count, or 0 while it is hidden.
int badge_of(const std::string& tree, const std::string& icon) {
  const std::string badge = node_of(node_of(tree, icon), "indicator");
  if (badge.empty() || badge.find(R"("visible":true)") > badge.find('[')) return 0;
  const size_t text = badge.find(R"("text":")", badge.find(R"("id":"text")"));
  return text == std::string::npos ? -1 : std::atoi(badge.c_str() + text + 8);
}

int calendar_badge(const std::string& tree) {
  return badge_of(tree, "CalendarIcon");
}

constexpr const char* kLocked =
    R"("id":"lockpanel","kind":"node","x":0,"y":0,"width":240,"height":320,"visible":true)";

TEST_F(StarterProcessTest, HomeScreenShowsTheDefaultIconsAndThePlusMenu) {
  Program program(root(), "run");
  const std::string tree = wait_for_tree(R"("id":"BluetoothStatusIcon")");
  // The first start's icons, in page order.
  size_t at = 0;
  for (const char* id : {"PlusIcon", "PhoneIcon", "SmsIcon", "TaskIcon", "EmailIcon", "BatteryIcon",
                         "ProfileIcon", "ClockIcon", "MemoryIcon", "OperatorIcon", "BluetoothStatusIcon"}) {
    at = tree.find(std::string(R"("id":")") + id + "\"", at);
    ASSERT_NE(at, std::string::npos) << id;
  }
  EXPECT_TRUE(std::filesystem::exists(device_.root() / "fs" / "Program Files" / "Lumivale" / "pages.db"));

  // The plus icon's rectangle: the numbers after its id.
  const size_t plus = tree.find(R"("id":"PlusIcon")");
  const auto field = [&](const std::string& name) {
    return std::stoi(tree.substr(tree.find("\"" + name + "\":", plus) + name.size() + 3));
  };
  const int x = field("x") + field("width") / 2, y = field("y") + field("height") / 2;
  EXPECT_EQ(ctl({"tap", std::to_string(x), std::to_string(y)}).exit_code, 0);
  const std::string menu = wait_for_tree(R"("text":"Add")");
  EXPECT_NE(menu.find(R"("text":"Options")"), std::string::npos);
}

TEST_F(StarterProcessTest, PhoneStateFromTheConsoleShowsWithinOneTick) {
  Program program(root(), "run");
  wait_for_tree(R"("id":"SmsIcon")");
  EXPECT_EQ(ctl({"phone", "sms", "12"}).exit_code, 0);
  EXPECT_EQ(ctl({"phone", "battery", "50", "charging"}).exit_code, 0);
  // The home screen ticks its icons every 5 seconds.
  const auto shows_both = [](const std::string& tree) {
    const size_t sms = tree.find(R"("id":"SmsIcon")");
    const size_t badge = tree.find(R"("text":"12")", sms);
    const size_t charging = tree.find(R"("id":"charging")");
    return sms != std::string::npos && badge < tree.find(R"("id":"TaskIcon")", sms) &&
           charging != std::string::npos &&
           tree.compare(tree.find(R"("visible":)", charging), 14, R"("visible":true)") == 0;
  };
  bool shown = false;
  for (int i = 0; i < 35 && !shown; ++i) {
    std::this_thread::sleep_for(200ms);
    shown = shows_both(ctl({"tree", "--json"}).out);
  }
  EXPECT_TRUE(shown) << "no 12 on the SMS icon or no charging battery within 7 s";
}

// The counters follow the console after any start: set during the splash,
// as the home screen appears and seconds later, with the console asking the
// program about its windows all through the start or leaving it alone. The
// program's own registry writes outlive it.
TEST(StarterProcessStarts, CountersFollowTheConsoleWhateverHappensDuringTheStart) {
  for (const bool polled : {true, false}) {
    SCOPED_TRACE(polled ? "the console asks during the start" : "nothing asks during the start");
    testing_support::TempDevice device;
    const std::string root = device.root().string();
    const auto ctl = [&](std::vector<std::string> args) {
      args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", root});
      return run_process(args);
    };
    const auto tree = [&] { return ctl({"tree", "--json"}).out; };
    // Within one five-second tick (and a little for the console's own turn).
    const auto follows = [&](const std::string& icon, int count) {
      int seen = -1;
      for (int i = 0; i < 30 && seen != count; ++i) {
        std::this_thread::sleep_for(250ms);
        seen = badge_of(tree(), icon);
      }
      EXPECT_EQ(seen, count) << icon;
    };
    {
      Program program(root, "run");
      ASSERT_EQ(ctl({"phone", "sms", "3"}).exit_code, 0);  // during the splash
      if (polled) {
        bool home = false;
        for (int i = 0; i < 150 && !home; ++i) {
          ctl({"windows"});
          home = tree().find(R"("id":"SmsIcon")") != std::string::npos;
          std::this_thread::sleep_for(100ms);
        }
        ASSERT_TRUE(home);
      } else {
        std::this_thread::sleep_for(4s);
      }
      follows("SmsIcon", 3);
      ASSERT_EQ(ctl({"phone", "sms", "12"}).exit_code, 0);
      follows("SmsIcon", 12);
      std::this_thread::sleep_for(2s);
      ASSERT_EQ(ctl({"phone", "email", "5"}).exit_code, 0);
      follows("EmailIcon", 5);
    }
    EXPECT_EQ(ctl({"reg", "get", R"(HKEY_CURRENT_USER\Software\NELM\Lumivale)", "WindowedMode"}).exit_code, 0)
        << "the program's registry writes were lost";
  }
}

TEST_F(StarterProcessTest, LockAndSlideAnnounceThemselvesOnTheQueue) {
  Program program(root(), "run");
  wait_for_tree(R"("id":"FormMain")");
  auto reader = std::async(std::launch::async, [this] { return ctl({"lock-queue", "--wait", "4000"}); });
  for (int i = 0; i < 500 && !platform::MessageQueue::has_reader(u"NELM/Lumivale"); ++i)
    std::this_thread::sleep_for(10ms);

  EXPECT_EQ(run_process({bin_path("lumivale"), "--device", root(), "--headless", "lock"}).exit_code, 0);
  wait_for_tree(kLocked);
  // The slider sits at the panel's lower left; drag it to the right end.
  EXPECT_EQ(ctl({"drag", "38", "280", "236", "280", "300"}).exit_code, 0);
  wait_for_tree(kLocked, false);
  const auto read = reader.get();
  EXPECT_EQ(read.out, "16\n17\n");
}

TEST_F(StarterProcessTest, LockupWhileUnlockedOnlyTellsTheScreen) {
  Program program(root(), "run");
  wait_for_tree(R"("id":"FormMain")");
  auto reader = std::async(std::launch::async, [this] { return ctl({"lock-queue", "--wait", "1500"}); });
  for (int i = 0; i < 500 && !platform::MessageQueue::has_reader(u"NELM/Lumivale"); ++i)
    std::this_thread::sleep_for(10ms);
  EXPECT_EQ(run_process({bin_path("lumivale"), "--device", root(), "--headless", "lockup"}).exit_code, 0);
  EXPECT_EQ(reader.get().out, "");
  EXPECT_EQ(wait_for_tree(kLocked, false).find(kLocked), std::string::npos);
}

TEST_F(StarterProcessTest, GestureGuideShowsOnTheFirstRunsplashOnly) {
  {
    Program program(root(), "runsplash");
    const std::string tree = wait_for_tree(R"("id":"FormFirst")");
    EXPECT_NE(tree.find(R"("id":"btnRun")"), std::string::npos);
    uint32_t first = 1;
    EXPECT_TRUE(lv::reg_read_dword(u"HKEY_CURRENT_USER\\Software\\NELM\\Lumivale", u"FirstScreen", first));
    EXPECT_EQ(first, 0u);
    // "btnRun" sits at the bottom of the guide; it leaves for the home screen.
    EXPECT_EQ(ctl({"tap", "120", "300"}).exit_code, 0);
    wait_for_tree(R"("id":"FormFirst")", false);
    wait_for_tree(R"("id":"FormMain")");
  }
  Program again(root(), "runsplash");
  wait_for_tree(R"("id":"FormMain")");
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(ctl({"tree", "--json"}).out.find(R"("id":"FormFirst")"), std::string::npos);
}

// The centre of the element with `id` in a JSON tree, as "X", "Y".
std::pair<std::string, std::string> centre_of(const std::string& tree, const std::string& id) {
  const std::string node = node_of(tree, id);
  const auto field = [&](const std::string& name) {
    const size_t at = node.find("\"" + name + "\":");
    return at == std::string::npos ? -1 : std::atoi(node.c_str() + at + name.size() + 3);
  };
  return {std::to_string(field("x") + field("width") / 2), std::to_string(field("y") + field("height") / 2)};
}

// Minimize leaves the phone's desktop in front, drawn (its taskbar, the task
// list) and taking taps; the program comes back through the desktop's task
// list, the phone's home key and lumivale-ctl switch, and draws again.
TEST_F(StarterProcessTest, MinimizeShowsTheDesktopAndEveryWayBackReturns) {
  Program program(root(), "run");
  wait_for_tree(R"("id":"PlusIcon")");
  const auto in_front = [](std::u16string_view window_class) {
    return testing_support::wait_until(
        [&] { return platform::window_class_name(platform::get_foreground_window()) == window_class; });
  };
  platform::ScreenPicture desktop;
  const auto minimise = [&] {
    const auto plus = centre_of(wait_for_tree(R"("id":"PlusIcon")"), "PlusIcon");
    EXPECT_EQ(ctl({"tap", plus.first, plus.second}).exit_code, 0);
    const auto button = centre_of(wait_for_tree(R"("id":"Minimize")"), "Minimize");
    EXPECT_EQ(ctl({"tap", button.first, button.second}).exit_code, 0);
    if (!in_front(platform::kDesktopClass)) return false;
    // The desktop's own picture: the taskbar along the top.
    return testing_support::wait_until(
        [&] { return platform::capture_screen(desktop) && desktop.pixels[0] == platform::kShellBarColour; });
  };
  const auto back = [&](const char* how) {
    EXPECT_TRUE(in_front(u"SkinnerClass_Lumivale")) << how;
    // The program draws and takes input again; its menu closed.
    wait_for_tree(R"("id":"Minimize")", false);
    platform::ScreenPicture now;
    EXPECT_TRUE(platform::capture_screen(now)) << how;
    EXPECT_NE(now.pixels, desktop.pixels) << how;
  };

  // The desktop's task list: a row per program, Lumivale's among them.
  ASSERT_TRUE(minimise());
  const auto away = ctl({"tap", "120", "310"});  // below the rows: the desktop takes it
  EXPECT_EQ(away.exit_code, 0) << away.err;
  EXPECT_TRUE(in_front(platform::kDesktopClass));
  int row = -1;
  for (int y = 0; y < desktop.height && row < 0; ++y)
    if (desktop.pixels[static_cast<size_t>(y) * desktop.width + 20] == platform::kDesktopRow) row = y;
  ASSERT_GE(row, 0) << "no task row on the desktop";
  EXPECT_EQ(ctl({"tap", "120", std::to_string(row + 8)}).exit_code, 0);
  back("task list");

  ASSERT_TRUE(minimise());
  EXPECT_EQ(ctl({"key", "PHONE_HOME"}).exit_code, 0);
  back("home key");

  ASSERT_TRUE(minimise());
  EXPECT_EQ(ctl({"switch", "Lumivale"}).exit_code, 0);
  back("switch");
}

// A windowed start lays the window out without the soft-key bar at once,
// as every later activation does: below the taskbar, down to the screen's
// bottom.
TEST_F(StarterProcessTest, AWindowedStartLeavesOutTheSoftKeyBarFromTheStart) {
  ASSERT_TRUE(lv::reg_write_dword(lv::kProductKey, u"WindowedMode", 1));
  Program program(root(), "run");
  wait_for_tree(R"("id":"FormMain")");
  const auto main_window = [] {
    for (const auto& w : platform::top_level_windows())
      if (w.class_name == u"SkinnerClass_Lumivale") return w.rect;
    return platform::Rect{};
  };
  EXPECT_EQ(main_window(), (platform::Rect{0, 26, 240, 320}));

  // Away to another program and back.
  ASSERT_EQ(ctl({"start", "\\Windows\\notes.exe"}).exit_code, 0);
  ASSERT_TRUE(testing_support::wait_until([] {
    return platform::window_class_name(platform::get_foreground_window()) == u"Notes";
  })) << platform::to_utf8(platform::window_class_name(platform::get_foreground_window()));
  ASSERT_EQ(ctl({"key", "Backspace"}).exit_code, 0);
  ASSERT_TRUE(testing_support::wait_until([] {
    return platform::window_class_name(platform::get_foreground_window()) == u"SkinnerClass_Lumivale";
  }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(main_window(), (platform::Rect{0, 26, 240, 320}));
}

TEST_F(StarterProcessTest, ConsoleChangesToContactsAndCalendarShowWithinOneTick) {
  const auto added = ctl({"contacts", "add", "first=Ann", "last=Lee"});
  ASSERT_EQ(added.exit_code, 0) << added.err;
  const std::string oid = added.out.substr(0, added.out.find('\n'));
  // The home screen of the last run: a calendar and Ann's icon on page one.
  const std::vector<lv::PageRecord> pages = {{0, u"plus", u""},
                                             {0, u"task", u""},
                                             {0, u"calendar", u""},
                                             {0, u"contact", std::u16string(oid.begin(), oid.end())}};
  ASSERT_TRUE(lv::save_pages(lv::pages_file_path(), pages));

  Program program(root(), "run");
  const std::string tree = wait_for_tree(R"("text":"Ann Lee")");
  ASSERT_NE(node_of(tree, "ContactIcon").find(R"("text":"Ann Lee")"), std::string::npos);
  const int before = calendar_badge(tree);
  ASSERT_GE(before, 0) << tree;

  // An all-day appointment tomorrow, and a new first name for Ann.
  const lv::DateTimeParts tomorrow =
      lv::DateTime(lv::DateTime::now().units() + 1440 * lv::DateTime::kUnitsPerMinute).to_parts();
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", tomorrow.year, tomorrow.month, tomorrow.day);
  const auto appointment = ctl({"calendar", "add", "subject=Dentist", std::string("start=") + date});
  ASSERT_EQ(appointment.exit_code, 0) << appointment.err;
  const auto changed = ctl({"contacts", "change", oid, "first=Anna"});
  ASSERT_EQ(changed.exit_code, 0) << changed.err;

  // The home screen ticks its icons every 5 seconds; the contact icon is
  // made again at the next frame after the notice.
  std::string now;
  bool shown = false;
  for (int i = 0; i < 35 && !shown; ++i) {
    std::this_thread::sleep_for(200ms);
    now = ctl({"tree", "--json"}).out;
    shown = calendar_badge(now) == before + 1 &&
            node_of(now, "ContactIcon").find(R"("text":"Anna Lee")") != std::string::npos;
  }
  EXPECT_TRUE(shown) << "badge " << before << " -> " << calendar_badge(now) << ", contact "
                     << node_of(now, "ContactIcon");
}

// A smartphone's 176 x 220 screen turned: the display refuses it (its sides
// are not multiples of 16), and the window draws the frames instead, so the
// home screen goes on changing; turning back brings the display again. The
// window's drawing was no choice of the user's: it is not kept for the next
// start.
TEST_F(StarterProcessTest, ATurnTheDisplayRefusesLeavesTheFramesToTheWindow) {
  {
    testing_support::BackgroundProcess program(
        {bin_path("lumivale"), "--device", root(), "--headless", "--profile", "smartphone", "run"});
    wait_for_tree(R"("id":"SmsIcon")");
    ASSERT_EQ(ctl({"phone", "rotate", "90"}).exit_code, 0);
    platform::RgbaImage still = settled_screen(device_.root());
    ASSERT_EQ(still.width, 220);
    EXPECT_EQ(ctl({"phone", "sms", "5"}).exit_code, 0);
    EXPECT_TRUE(screen_changes_from(device_.root(), still)) << "the new count never reached the screen";
    still = settled_screen(device_.root());
    EXPECT_EQ(ctl({"key", "Right"}).exit_code, 0);
    EXPECT_TRUE(screen_changes_from(device_.root(), still)) << "Right turned no page";

    // Upright again, with the log on to see the display taken again.
    ASSERT_EQ(ctl({"reg", "set", "HKEY_CURRENT_USER\\Software\\NELM", "Log", "dword:1"}).exit_code, 0);
    ASSERT_EQ(ctl({"phone", "rotate", "0"}).exit_code, 0);
    const auto log = [&] { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); };
    EXPECT_TRUE(testing_support::wait_until(
        [&] { return log().find("Display::Create driver 1 orientation 0") != std::string::npos; }, 20s))
        << log();
    EXPECT_EQ(screenshot(device_.root()).width, 176);
    ASSERT_EQ(ctl({"phone", "rotate", "90"}).exit_code, 0);
    EXPECT_TRUE(testing_support::wait_until(
        [&] { return log().find("GameBase: no display layer") != std::string::npos; }, 20s))
        << log();
  }
  uint32_t windowed = 1;
  EXPECT_TRUE(lv::reg_read_dword(u"HKEY_CURRENT_USER\\Software\\NELM\\Lumivale", u"WindowedMode", windowed));
  EXPECT_EQ(windowed, 0u);
}

}  // namespace
