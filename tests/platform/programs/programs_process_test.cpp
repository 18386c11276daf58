// The device's programs as real processes, driven by lumivale-ctl from a
// second process: every Start-menu shortcut starts a program with a window,
// close requests end programs unless their switch says otherwise, companion
// programs install and run, the message stores are set.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/programs/program_identity.h"
#include "platform/programs/running_programs.h"
#include "platform/programs/shortcut_file.h"
#include "platform/registry.h"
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

// Runs programs as separate processes and drives them through lumivale-ctl. The helpers link each
// recorded run to the window it shows.
class ProgramProcesses : public testing_support::DeviceTest {
 protected:
  // The running program of that process, once it shows its window.
  std::optional<RunningProgram> running(uint32_t pid) {
    for (const auto& p : running_programs())
      if (p.pid == pid) return p;
    return std::nullopt;
  }
  // Waits for the next recorded run and its window.
  std::optional<std::pair<ProgramRun, RunningProgram>> next_run(size_t runs_before) {
    std::vector<ProgramRun> runs;
    // program_runs() only grows, so runs_before is the index of the next run. The lambda stores
    // each snapshot so the last one can be read after the wait.
    if (!wait_until([&] { return (runs = program_runs()).size() > runs_before; })) return std::nullopt;
    // Takes the first new run, not the latest, so the run matches the start that was just made.
    const ProgramRun run = runs[runs_before];
    std::optional<RunningProgram> shown;
    // A run is recorded before its window appears, so this second wait is for the window.
    if (!wait_until([&] { return (shown = running(run.pid)).has_value(); })) return std::nullopt;
    return std::make_pair(run, *shown);
  }
  WindowHandle window_of(uint32_t pid) {
    for (const auto& w : top_level_windows())
      if (w.process_id == pid && w.visible && !w.owner) return w.window;
    return 0;
  }
  bool close_and_wait(uint32_t pid) {
    // Fails either when the close cannot be posted or when the program is still listed after the
    // wait.
    return post_message(window_of(pid), msg::close) && wait_until([&] { return !running(pid); });
  }
};

TEST_F(ProgramProcesses, EveryStartMenuShortcutStartsAProgramWithItsWindow) {
  std::vector<std::u16string> shortcuts;
  std::vector<std::u16string> folders = {u"\\Windows\\Start Menu"};
  // A depth-first walk: each subfolder goes onto the stack, and every .lnk file found at any depth
  // is collected.
  while (!folders.empty()) {
    const std::u16string folder = folders.back();
    folders.pop_back();
    for (const auto& entry : find_files(folder + u"\\*")) {
      const std::u16string path = folder + u"\\" + entry.name;
      if (entry.is_directory)
        folders.push_back(path);
      else if (entry.name.ends_with(u".lnk"))
        shortcuts.push_back(path);
    }
  }
  // A floor on the count, so an empty or unreadable Start menu cannot pass with no shortcuts
  // tested.
  ASSERT_GE(shortcuts.size(), 20u);
  for (const auto& shortcut : shortcuts) {
    SCOPED_TRACE(to_utf8(shortcut));
    const auto line = resolve_shortcut_text(*read_shortcut_file(shortcut));
    ASSERT_TRUE(line);
    ASSERT_TRUE(file_exists(line->program));
    // Counting the runs before each start makes next_run pick this shortcut's own run.
    const size_t before = program_runs().size();
    const auto started = ctl({"start", to_utf8(shortcut)});
    ASSERT_EQ(started.exit_code, 0) << started.err;
    const auto run = next_run(before);
    ASSERT_TRUE(run);
    // ctl prints the pid of the process it started, alone on one line.
    EXPECT_EQ(started.out, std::to_string(run->first.pid) + "\n");  // the process started
    // Program paths are compared without regard to case.
    EXPECT_TRUE(iequals(run->first.program, line->program));
    EXPECT_EQ(run->first.command_line, line->arguments);
    EXPECT_EQ(run->second.class_name, identify_program(line->program, line->arguments).class_name);
    EXPECT_TRUE(wait_until([&] { return running(run->first.pid).value_or(RunningProgram{}).foreground; }));
    EXPECT_TRUE(close_and_wait(run->first.pid));
  }
  // A shortcut that does not exist gives exit code 1.
  EXPECT_EQ(ctl({"start", "\\Windows\\Start Menu\\Gone.lnk"}).exit_code, 1);
}

TEST_F(ProgramProcesses, AProgramIgnoresCloseRequestsWhileItsSwitchIsOn) {
  // The switch is set by the short name "tmail" and cleared below by the full path in capitals, so
  // it is keyed by the program's file.
  ASSERT_EQ(ctl({"ignore-close", "tmail", "on"}).exit_code, 0);
  ASSERT_EQ(ctl({"start", "%windows%/tmail.exe", "-service", "\"SMS\""}).exit_code, 0);
  const auto run = next_run(0);
  ASSERT_TRUE(run);
  // The quotes around SMS reach the program's command line unchanged.
  EXPECT_EQ(run->first.command_line, u"-service \"SMS\"");
  const auto ps = ctl({"ps"});
  // ps prints one tab-separated line per program: pid, path, window class, title, and foreground
  // or background.
  EXPECT_NE(
      ps.out.find(std::to_string(run->first.pid) + "\t\\Windows\\tmail.exe\tInbox\tMessaging\tforeground\n"),
      std::string::npos)
      << ps.out;
  ASSERT_TRUE(post_message(window_of(run->first.pid), msg::close));
  // Waits a fixed 500 ms, since there is no event to wait for that shows a close being ignored.
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(running(run->first.pid));
  ASSERT_EQ(ctl({"ignore-close", "\\Windows\\TMAIL.EXE", "off"}).exit_code, 0);
  EXPECT_TRUE(close_and_wait(run->first.pid));
  // ignore-close without on or off gives exit code 2, the code for wrong usage.
  EXPECT_EQ(ctl({"ignore-close", "tmail"}).exit_code, 2);
  // The programs' output: their reports, and nothing from the sanitizers at their end.
  const std::string output = testing_support::read_bytes(device_.root() / "system" / "programs.log");
  // The program's log must show the ignored request first and then the one it honoured.
  EXPECT_NE(output.find("close ignored\nclose\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
}

TEST_F(ProgramProcesses, CompanionProgramsInstallRunAndGo) {
  // An unknown companion gives exit code 2, unlike 1 for a start that fails.
  EXPECT_EQ(ctl({"install", "skype"}).exit_code, 2);
  ASSERT_EQ(ctl({"install", "weather"}).exit_code, 0);
  // The daemon writes the weather and ends; the program shows a window.
  ASSERT_EQ(ctl({"start", "\\Program Files\\Weather\\weatherdaemon.exe", "top"}).exit_code, 0);
  RegValue top;
  EXPECT_TRUE(wait_until([&] {
    return Device::current()->registry().query(RegRoot::current_user, u"Software\\NELM\\Weather", u"Top",
                                               top) == RegStatus::ok;
  }));
  ASSERT_EQ(ctl({"start", "\\Windows\\Start Menu\\Programs\\Weather.lnk"}).exit_code, 0);
  // The daemon was run 0, so the Weather program's run is at index 1.
  const auto run = next_run(1);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->second.class_name, u"Weather");
  EXPECT_TRUE(close_and_wait(run->first.pid));
  ASSERT_EQ(ctl({"uninstall", "weather"}).exit_code, 0);
  EXPECT_FALSE(file_exists(u"\\Program Files\\Weather\\weather.exe"));
  // After uninstalling, the shortcut's target is gone and starting it gives exit code 1.
  EXPECT_EQ(ctl({"start", "\\Windows\\Start Menu\\Programs\\Weather.lnk"}).exit_code, 1);
}

TEST_F(ProgramProcesses, StoresAndStartsFromCtl) {
  // With no argument, stores prints the current list. With names, it sets the list and prints it
  // back.
  EXPECT_EQ(ctl({"stores"}).out, "ActiveSync\nSMS\n");
  EXPECT_EQ(ctl({"stores", "Mail", "Operator SMS"}).out, "Mail\nOperator SMS\n");
  EXPECT_EQ(ctl({"stores"}).out, "Mail\nOperator SMS\n");
  // --none empties the list and --default restores the two default stores. An unknown option gives
  // exit code 2.
  EXPECT_EQ(ctl({"stores", "--none"}).out, "");
  EXPECT_EQ(ctl({"stores", "--default"}).out, "ActiveSync\nSMS\n");
  EXPECT_EQ(ctl({"stores", "--bogus"}).exit_code, 2);
  // Starting the placeholder succeeds, but it only shows up in the "starts" list as an open with
  // its arguments.
  ASSERT_EQ(ctl({"start", "\\Program Files\\Lumivale\\Lumivale.exe", "run"}).exit_code, 0);  // a placeholder
  EXPECT_EQ(ctl({"starts"}).out, "open\t\\Program Files\\Lumivale\\Lumivale.exe\trun\n");
  // ps takes no argument, so one gives exit code 2.
  EXPECT_EQ(ctl({"ps", "x"}).exit_code, 2);
}

}  // namespace
