// What a task manager needs of the device, from a second process: the
// shell's desktop window, other programs' processes opened, read and waited
// on, their windows brought to the front and asked to close; lumivale-ctl's
// tasks, switch, close and process verbs; the phone's helpers ending with
// the last program.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/keys.h"
#include "platform/phone/phone.h"
#include "platform/programs/desktop.h"
#include "platform/programs/process.h"
#include "platform/programs/program_start.h"
#include "platform/programs/program_switches.h"
#include "platform/programs/shell_helpers.h"
#include "platform/programs/task_windows.h"
#include "platform/screen/device_input.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::run_process;
using testing_support::wait_until;

class TaskProcesses : public testing_support::DeviceTest {
 protected:
  // Starts a stand-in program and answers its process and window once it has
  // come to the front (a new window is listed as visible a moment before).
  std::pair<uint32_t, WindowHandle> start(std::u16string_view program,
                                          std::u16string_view command_line = u"") {
    const auto pid = start_program_process(program, command_line);
    if (!pid) return {0, 0};
    WindowHandle window = 0;
    wait_until([&] {
      for (const auto& w : top_level_windows())
        if (w.process_id == *pid && w.visible) window = w.window;
      return window != 0;
    });
    if (window) wait_until([&] { return get_foreground_window() == window; });
    return {*pid, window};
  }
  static bool listed(WindowHandle window) {
    for (const auto& t : task_windows())
      if (t.window == window) return true;
    return false;
  }
};

TEST_F(TaskProcesses, TheShellsDesktopLiesBehindEveryProgramAndStays) {
  const auto [pid, window] = start(u"\\Windows\\calc.exe");
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(wait_until(desktop_running));
  const WindowHandle desktop = find_window(kDesktopClass);
  EXPECT_EQ(window_text(desktop), kDesktopTitle);
  EXPECT_TRUE(is_window_visible(desktop));
  EXPECT_EQ(get_foreground_window(), window);
  const auto shell = open_process(window_process_id(desktop), process_access::query_information);
  ASSERT_TRUE(shell);
  EXPECT_EQ(shell->program_path(), std::u16string(kDesktopProgram));

  // It refuses to close, and a second shell on the device ends at once.
  EXPECT_TRUE(post_message(desktop, msg::close));
  const auto second = run_process({bin_path("lumivale-desktop"), "--device", device_.root().string()});
  EXPECT_EQ(second.exit_code, 0);
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(is_window(desktop));
  size_t desktops = 0;
  for (const auto& w : top_level_windows()) desktops += w.class_name == kDesktopClass;
  EXPECT_EQ(desktops, 1u);
  // When the only program goes, the desktop does not come to the front.
  ASSERT_TRUE(post_message(window, msg::close));
  ASSERT_TRUE(wait_until([&] { return !is_window(window); }));
  EXPECT_NE(get_foreground_window(), desktop);
}

// The phone's helpers run for its programs: when the last one ends, in
// order or killed, the desktop and the Bluetooth tray end too.
TEST_F(TaskProcesses, ThePhonesHelpersEndWithTheLastProgram) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "closed");
    const auto [pid, window] = start(u"\\Windows\\calc.exe");
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wait_until([] { return desktop_running() && phone::tray_running(); }));
    EXPECT_EQ(helper_processes().size(), 2u);
    std::this_thread::sleep_for(2500ms);  // longer than the helpers' grace: a program runs
    EXPECT_EQ(helper_processes().size(), 2u);
    if (killed)
      ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    else
      ASSERT_TRUE(ask_to_close(window));
    EXPECT_TRUE(wait_until([] { return helper_processes().empty(); }, 15s));
    EXPECT_FALSE(desktop_running());
    EXPECT_FALSE(phone::tray_running());
  }
}

TEST_F(TaskProcesses, AnotherProgramsProcessIsOpenedReadAndWaitedOn) {
  const auto [pid, window] = start(u"\\Windows\\poutlook.exe", u"contacts");
  ASSERT_NE(window, 0u);
  auto process = open_process(pid, process_access::all);
  ASSERT_TRUE(process);
  EXPECT_EQ(process->id(), pid);
  EXPECT_EQ(process->program_path(), u"\\Windows\\poutlook.exe");
  EXPECT_EQ(process->wait(0), WaitResult::timeout);
  // Access is what was asked for.
  const auto query_only = open_process(pid, process_access::query_information);
  ASSERT_TRUE(query_only);
  EXPECT_EQ(query_only->wait(0), WaitResult::failed);
  const auto wait_only = open_process(pid, process_access::synchronize);
  ASSERT_TRUE(wait_only);
  EXPECT_FALSE(wait_only->program_path());
  EXPECT_FALSE(open_process(pid, 0));

  ASSERT_TRUE(ask_to_close(window));
  EXPECT_EQ(process->wait(10000), WaitResult::ended);
  EXPECT_EQ(process->wait(0), WaitResult::ended);  // and stays ended
  // An ended process, the host's first one and no id at all are not the device's.
  EXPECT_FALSE(open_process(pid, process_access::all));
  EXPECT_FALSE(open_process(1, process_access::all));
  EXPECT_FALSE(open_process(0, process_access::all));
  EXPECT_FALSE(ask_to_close(window));
}

TEST_F(TaskProcesses, AnotherProcesssWindowComesToTheFrontAndIsActivated) {
  const auto [first_pid, first] = start(u"\\Windows\\notes.exe");
  const auto [second_pid, second] = start(u"\\Windows\\calc.exe");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  ASSERT_TRUE(wait_until([&] { return get_foreground_window() == second; }));
  ASSERT_TRUE(switch_to_window(first));
  EXPECT_EQ(get_foreground_window(), first);
  const auto tasks = task_windows();
  ASSERT_FALSE(tasks.empty());
  EXPECT_EQ(tasks.front().window, first);
  EXPECT_TRUE(tasks.front().foreground);
  // Keys now reach the program in front: Back sends it behind the other one.
  std::string error;
  ASSERT_TRUE(inject_key(vk::back, true, &error)) << error;
  ASSERT_TRUE(inject_key(vk::back, false, &error)) << error;
  EXPECT_TRUE(wait_until([&] { return get_foreground_window() == second; }));
  EXPECT_FALSE(switch_to_window(0));
  ASSERT_TRUE(ask_to_close(first));
  ASSERT_TRUE(ask_to_close(second));
  EXPECT_TRUE(wait_until([&] { return !is_window(first) && !is_window(second); }));
}

TEST_F(TaskProcesses, CtlListsSwitchesAndClosesTasksWithoutKillingThem) {
  const auto [notes_pid, notes] = start(u"\\Windows\\notes.exe");
  const auto [explore_pid, explore] = start(u"\\Windows\\fexplore.exe");
  const auto [calc_pid, calc] = start(u"\\Windows\\calc.exe");
  ASSERT_NE(notes, 0u);
  ASSERT_NE(explore, 0u);
  ASSERT_NE(calc, 0u);
  ASSERT_TRUE(wait_until(desktop_running));

  const auto tasks = ctl({"tasks"});
  ASSERT_EQ(tasks.exit_code, 0) << tasks.err;
  EXPECT_NE(tasks.out.find(std::to_string(calc) + "\t" + std::to_string(calc_pid) +
                           "\tCalculator\tCalculator\t\\Windows\\calc.exe\tforeground\n"),
            std::string::npos)
      << tasks.out;
  EXPECT_NE(tasks.out.find("\tNotes\tNotes\t\\Windows\\notes.exe\tbackground\n"), std::string::npos);
  EXPECT_NE(tasks.out.find("\tExplore\tFile Explorer\t"), std::string::npos);
  EXPECT_NE(tasks.out.find("\tDesktopExplorerWindow\tDesktop\t\\Windows\\shell.exe\tbackground\n"),
            std::string::npos);

  EXPECT_EQ(ctl({"switch", "Notes"}).exit_code, 0);
  EXPECT_EQ(get_foreground_window(), notes);
  EXPECT_EQ(ctl({"switch", std::to_string(calc)}).exit_code, 0);
  EXPECT_EQ(get_foreground_window(), calc);
  EXPECT_EQ(ctl({"switch", "Nothing"}).exit_code, 1);

  const auto process = ctl({"process", std::to_string(notes_pid)});
  EXPECT_EQ(process.out, "\\Windows\\notes.exe\trunning\n");

  // A program that ignores the request keeps running; the others end.
  ASSERT_TRUE(set_ignore_close(u"notes.exe", true));
  EXPECT_EQ(ctl({"close", "Notes"}).exit_code, 0);
  EXPECT_EQ(ctl({"close", "File Explorer"}).exit_code, 0);
  EXPECT_TRUE(wait_until([&] { return !listed(explore); }));
  EXPECT_EQ(ctl({"process", std::to_string(notes_pid), "--wait", "300"}).out,
            "\\Windows\\notes.exe\trunning\n");
  EXPECT_TRUE(listed(notes));
  ASSERT_TRUE(set_ignore_close(u"notes.exe", false));
  EXPECT_EQ(ctl({"close", std::to_string(notes)}).exit_code, 0);
  EXPECT_EQ(ctl({"close", std::to_string(calc)}).exit_code, 0);
  EXPECT_TRUE(wait_until([&] { return !listed(notes) && !listed(calc); }));
  EXPECT_EQ(ctl({"process", std::to_string(notes_pid)}).exit_code, 1);
  EXPECT_EQ(ctl({"process", "x"}).exit_code, 2);
  EXPECT_EQ(ctl({"close"}).exit_code, 2);
}

}  // namespace
