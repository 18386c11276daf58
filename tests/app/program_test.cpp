// The program as real processes on one test device: the single-instance
// hand-over, refused command lines, the orderly stop on SIGTERM, keys from
// lumivale-ctl reaching the key handling.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unzip.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>

#include "base/fatal.h"
#include "base/registry.h"
#include "gfx/bmp.h"
#include "platform/window/window_ipc.h"
#include "tests/base/test_log_reader.h"
#include "tests/gfx/bmp_builder.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"
#include "tests/testing/virtual_display.h"

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::run_process;

// A program started in the background, output to a file, stopped by SIGTERM.
class BackgroundProcess {
 public:
  explicit BackgroundProcess(const std::vector<std::string>& argv, const std::filesystem::path& output) {
    pid_ = fork();
    if (pid_ == 0) {
      const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
      dup2(fd, 2);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
  }
  ~BackgroundProcess() {
    if (pid_ > 0 && !exit_code_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // The exit code after `signal`, or -1 when it did not end within 30 s.
  int stop(int signal = SIGTERM) {
    kill(pid_, signal);
    for (int i = 0; i < 3000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return *exit_code_;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exit_code_;
};

class ProgramTest : public testing_support::DeviceTest {
 protected:
  ProgramTest() { EXPECT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1)); }

  std::vector<std::string> lumivale(const std::string& command_line) const {
    return {bin_path("lumivale"), "--device", device_.root().string(), "--headless", command_line};
  }
  // The log as text; every process of the program writes the one file.
  std::string log() const { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); }
  bool wait_for_log(const std::string& needle) const {
    for (int i = 0; i < 2000; ++i) {
      if (log().find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  std::string messages() const {
    return testing_support::read_bytes(device_.root() / "system" / "messages.log");
  }
};

TEST_F(ProgramTest, ASecondStartHandsItsCommandLineOverAndEnds) {
  BackgroundProcess first(lumivale("run"), device_.root() / "first.out");
  ASSERT_TRUE(wait_for_log("WinMain 4\n")) << log();

  const auto second = run_process(lumivale("run"));
  EXPECT_EQ(second.exit_code, 0) << second.err;
  // The starter, the running program's listener, logs each hand-over.
  EXPECT_TRUE(wait_for_log(" on_other_instance_started1:run\n")) << log();
  // The second start joined the log instead of wiping the running one's.
  EXPECT_NE(log().find("Application::EnumProc window found 2\n"), std::string::npos) << log();
  EXPECT_NE(log().find(" GameBase 5\n"), std::string::npos) << log();

  const auto third = run_process(lumivale(""));  // the empty command line
  EXPECT_EQ(third.exit_code, 0) << third.err;
  EXPECT_TRUE(wait_for_log(" on_other_instance_started1:\n")) << log();
  EXPECT_EQ(messages(), "");  // neither was refused

  // SIGTERM closes the window: the loop ends and the frame is torn down.
  EXPECT_EQ(first.stop(SIGTERM), 0);
  EXPECT_NE(log().find("Application::~Application()\n"), std::string::npos) << log();
}

// A start that only hands over never opens the screen: with the running
// program's desktop window on a virtual display, every second start hands
// over and ends cleanly, and one without a display says nothing about
// running headless.
TEST_F(ProgramTest, AHandOverNeverOpensTheDisplay) {
  testing_support::VirtualDisplay display;
  if (!display.ready()) GTEST_SKIP() << "Xvfb is not installed";
  const std::string root = device_.root().string();
  const std::vector<std::string> on_display = {
      "/usr/bin/env", "DISPLAY=" + display.name(), bin_path("lumivale"), "--device", root, "run"};
  BackgroundProcess first(on_display, device_.root() / "first.out");
  ASSERT_TRUE(wait_for_log("WinMain 4\n")) << log();
  EXPECT_EQ(testing_support::read_bytes(device_.root() / "first.out").find("headless"), std::string::npos);
  for (int i = 0; i < 10; ++i) {
    const auto second = run_process(on_display);
    EXPECT_EQ(second.exit_code, 0) << "start " << i << ": " << second.err;
    EXPECT_EQ(second.err, "") << "start " << i;
  }
  const auto without = run_process({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u",
                                    "SDL_VIDEODRIVER", bin_path("lumivale"), "--device", root, "run"});
  EXPECT_EQ(without.exit_code, 0) << without.err;
  EXPECT_EQ(without.err, "");
  // Each of the eleven reached the running program.
  size_t handed = 0;
  EXPECT_TRUE(testing_support::wait_until([&] {
    const std::string now = log();
    handed = 0;
    for (size_t at = now.find("on_other_instance_started1:run\n"); at != std::string::npos;
         at = now.find("on_other_instance_started1:run\n", at + 1))
      ++handed;
    return handed == 11;
  })) << handed;
  EXPECT_EQ(first.stop(SIGTERM), 0);
}

// A running program that does not answer (stopped here) holds a second start
// only for the bounded wait; a signal ends the wait sooner. Either way the
// start says on stderr that nothing was handed over and exits with 1, and
// the running program, once it goes on, does not act on the abandoned
// command lines.
TEST_F(ProgramTest, ASecondStartGivesUpOnARunningProgramThatDoesNotAnswer) {
  BackgroundProcess first(lumivale("run"), device_.root() / "first.out");
  ASSERT_TRUE(wait_for_log("WinMain 4\n")) << log();
  const pid_t first_pid = first.pid();
  ASSERT_EQ(kill(first_pid, SIGSTOP), 0);

  BackgroundProcess stopped(lumivale("lock"), device_.root() / "stopped.out");
  ASSERT_TRUE(wait_for_log("EnumProc window found hwnd=")) << log();
  EXPECT_EQ(stopped.stop(SIGTERM), 1);
  EXPECT_NE(testing_support::read_bytes(device_.root() / "stopped.out").find("not handed over: stopped"),
            std::string::npos)
      << testing_support::read_bytes(device_.root() / "stopped.out");

  const auto started = std::chrono::steady_clock::now();
  const auto waited = run_process(lumivale("lock"));
  EXPECT_EQ(waited.exit_code, 1);
  EXPECT_NE(
      waited.err.find("not handed over: the running instance did not take the command line within 10 s"),
      std::string::npos)
      << waited.err;
  EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);

  ASSERT_EQ(kill(first_pid, SIGCONT), 0);
  const auto handed = run_process(lumivale("run"));
  EXPECT_EQ(handed.exit_code, 0) << handed.err;
  EXPECT_TRUE(wait_for_log(" on_other_instance_started1:run\n")) << log();
  EXPECT_EQ(log().find("on_other_instance_started1:lock"), std::string::npos) << log();
  EXPECT_EQ(first.stop(SIGTERM), 0);
}

// A device the program cannot write would leave it without its window
// registration and single-instance lock: the start is refused instead.
TEST_F(ProgramTest, ADeviceThatCannotBeWrittenIsRefused) {
  const std::string root = device_.root().string();
  std::vector<std::string> argv = {"/usr/bin/timeout", "60"};
  if (geteuid() == 0) {
    // Permissions do not hold the superuser back; a read-only mount does.
    if (run_process({"/usr/bin/unshare", "-m", "/bin/true"}).exit_code != 0)
      GTEST_SKIP() << "needs a private mount namespace to make the device read-only";
    argv.insert(argv.end(), {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                             "mount --bind -o ro \"$0\" \"$0\" && exec \"$@\"", root});
  } else {
    ASSERT_EQ(run_process({"/bin/chmod", "-R", "a-w", root}).exit_code, 0);
  }
  for (const auto& arg : lumivale("run")) argv.push_back(arg);
  const auto result = run_process(argv);
  if (geteuid() != 0) run_process({"/bin/chmod", "-R", "u+w", root});
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_NE(result.err.find("lumivale: the device at " + root + " cannot be written"), std::string::npos)
      << result.err;
}

// An empty device folder is a mistake in the command, not the default device.
TEST_F(ProgramTest, AnEmptyDeviceNameIsAnError) {
  const auto home = testing_support::make_temp_dir("lumivale-home");
  ASSERT_EQ(setenv("XDG_DATA_HOME", home.c_str(), 1), 0);
  unsetenv("LUMIVALE_DEVICE");
  const std::vector<std::vector<std::string>> commands = {
      {bin_path("lumivale"), "--device", "", "--headless", "lockup"},
      {bin_path("lumivale"), "--device=", "--headless", "lockup"},
      {bin_path("lumivale-ctl"), "--device", "", "reg", "list", "HKEY_CURRENT_USER"},
      {bin_path("lumivale-ctl"), "--device=", "reg", "list", "HKEY_CURRENT_USER"},
  };
  for (const auto& argv : commands) {
    const auto result = run_process(argv);
    EXPECT_EQ(result.exit_code, 2) << argv[0] << " " << argv[1];
    EXPECT_NE(result.err.find("--device needs a folder, not an empty name"), std::string::npos) << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(home / "lumivale"));
  std::filesystem::remove_all(home);
}

// The splash skin chosen in the registry is passed over for the default one;
// a chosen skin that lacks a node a screen needs is replaced by the default
// skin (logged), and only when the default lacks it too does the program end,
// through the fatal report naming the skin file and what is missing.
TEST_F(ProgramTest, ASkinLackingTheProgramsNodesIsNotUsedOrEndsWithAFatalReport) {
  const std::u16string bin = u"\\Program Files\\Lumivale\\skins\\bin";
  ASSERT_TRUE(lv::reg_write_string(lv::kProductKey, u"Skin", u"splash"));
  {
    BackgroundProcess demo(
        {bin_path("lumivale"), "--device", device_.root().string(), "--headless", "--demo", "run"},
        device_.root() / "demo.out");
    ASSERT_TRUE(wait_for_log("ToolkitDemo shown\n")) << log();
    EXPECT_NE(log().find("load_user_skin: using the skin default instead\n"), std::string::npos) << log();
    EXPECT_EQ(demo.stop(SIGTERM), 0);
  }
  const auto source = device_.root() / "bare.xml";
  std::ofstream(source) << R"(<skin><node name="x"><int name="v" value="1"/></node></skin>)";
  ASSERT_EQ(
      run_process({bin_path("lumivale-skinc"), "compile", source.string(), "-o", device_.host(bin).string()})
          .exit_code,
      0);
  ASSERT_TRUE(lv::reg_write_string(lv::kProductKey, u"Skin", u"bare"));
  for (const bool demo : {true, false}) {
    std::vector<std::string> argv = {bin_path("lumivale"), "--device", device_.root().string(), "--headless"};
    if (demo) argv.push_back("--demo");
    argv.push_back("run");
    std::filesystem::remove(device_.host(u"\\Temp\\Lumivale.exe.txt"));  // this run's log only
    BackgroundProcess program(argv, device_.root() / "program.out");
    ASSERT_TRUE(wait_for_log(demo ? "ToolkitDemo shown\n" : " frame home")) << log();
    EXPECT_NE(log().find("bare.skin is incomplete: "), std::string::npos) << log();
    EXPECT_NE(log().find("bare.skin is replaced by the default skin\n"), std::string::npos) << log();
    EXPECT_EQ(program.stop(SIGTERM), 0);
  }
  // The default skin itself incomplete: nothing is left to fall back on.
  std::filesystem::copy_file(device_.host(bin + u"\\bare.skin"), device_.host(bin + u"\\default.skin"),
                             std::filesystem::copy_options::overwrite_existing);
  for (const bool demo : {true, false}) {
    std::vector<std::string> argv = {bin_path("lumivale"), "--device", device_.root().string(), "--headless"};
    if (demo) argv.push_back("--demo");
    argv.push_back("run");
    const auto result = run_process(argv);
    EXPECT_EQ(result.exit_code, lv::kFatalExitCode) << result.err;
    EXPECT_NE(result.err.find("Gluck: the skin "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("default.skin lacks a node a screen needs: "), std::string::npos) << result.err;
  }
}

// Hundreds of connections to the running program that never send anything
// neither lock lumivale-ctl out nor make a second start lose its hand-over.
TEST_F(ProgramTest, IdleConnectionsDoNotLockTheProgramOut) {
  BackgroundProcess program(lumivale("run"), device_.root() / "program.out");
  ASSERT_TRUE(wait_for_log("WinMain 4\n")) << log();
  std::optional<platform::detail::ProcessRecord> record;
  for (const auto& p : platform::detail::live_processes())
    if (p.pid == static_cast<uint32_t>(program.pid())) record = p;
  ASSERT_TRUE(record);
  std::vector<int> idle;
  for (int i = 0; i < 300; ++i) {
    const int fd = platform::detail::connect_to(*record);
    if (fd >= 0) idle.push_back(fd);
  }
  EXPECT_GT(idle.size(), 32u);
  const auto key =
      run_process({bin_path("lumivale-ctl"), "--device", device_.root().string(), "key", "SOFT_LEFT"});
  EXPECT_EQ(key.exit_code, 0) << key.err;
  EXPECT_TRUE(wait_for_log("WM_KEYDOWN = 112(SOFT_LEFT) lParam=")) << log();
  const auto second = run_process(lumivale("run"));
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_TRUE(wait_for_log(" on_other_instance_started1:run\n")) << log();
  // The idle ones are let go after a short time: each sees its end closed.
  for (int fd : idle) {
    pollfd pfd{fd, POLLIN, 0};
    EXPECT_EQ(poll(&pfd, 1, 30000), 1);
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, MSG_DONTWAIT), 0);
    close(fd);
  }
  EXPECT_EQ(program.stop(SIGTERM), 0);
}

// The device shows its box; the start says on stderr which command lines
// start the program and ends with 2, without opening the screen. No command
// line at all is refused the same way.
TEST_F(ProgramTest, AFirstStartWithoutAStartWordIsRefused) {
  std::vector<std::vector<std::string>> commands;
  for (const char* command_line : {"lockup", "Run", " run", ""}) commands.push_back(lumivale(command_line));
  // No command line at all, and no display: the refusal does not look for one.
  commands.push_back({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                      bin_path("lumivale"), "--device", device_.root().string()});
  for (const auto& argv : commands) {
    const std::string& command_line = argv.back();
    const auto result = run_process(argv);
    EXPECT_EQ(result.exit_code, 2) << command_line << result.err;
    EXPECT_EQ(result.out, "[Lumivale] Please run links\n") << command_line;
    for (const char* word : {"  run ", "  lock ", "  runsplash "})
      EXPECT_NE(result.err.find(word), std::string::npos) << command_line << ": " << result.err;
    EXPECT_EQ(result.err.find("headless"), std::string::npos) << result.err;
    EXPECT_NE(log().find("WinMain 5\n"), std::string::npos) << command_line;
    EXPECT_EQ(log().find("GameBase 0"), std::string::npos) << command_line;
  }
  EXPECT_NE(run_process(commands.back()).err.find("no command line"), std::string::npos);
  std::string expected;
  for (int i = 0; i < 6; ++i) expected += "Lumivale\tPlease run links\\n\n";
  EXPECT_EQ(messages(), expected);
}

TEST_F(ProgramTest, SigintStopsTheProgramInOrder) {
  BackgroundProcess program(lumivale("lock"), device_.root() / "program.out");
  ASSERT_TRUE(wait_for_log("WinMain 4\n")) << log();
  EXPECT_EQ(program.stop(SIGINT), 0);
  EXPECT_NE(log().find("Application::~Application()\n"), std::string::npos) << log();
}

TEST_F(ProgramTest, AKeyPressedWithLumivaleCtlReachesTheKeyHandling) {
  BackgroundProcess program(lumivale("run"), device_.root() / "program.out");
  ASSERT_TRUE(wait_for_log("WinMain 4\n")) << log();
  const auto key =
      run_process({bin_path("lumivale-ctl"), "--device", device_.root().string(), "key", "SOFT_LEFT"});
  if (key.err.find("unknown command 'key'") != std::string::npos)
    GTEST_SKIP() << "lumivale-ctl has no key command";
  EXPECT_EQ(key.exit_code, 0) << key.err;
  EXPECT_TRUE(wait_for_log("WM_KEYDOWN = 112(SOFT_LEFT) lParam=")) << log();
  EXPECT_TRUE(wait_for_log("WM_KEYUP = 112(SOFT_LEFT) lParam=")) << log();
  EXPECT_EQ(program.stop(), 0);
}

// The entries of an archive in order, read with the compression library's
// own reader.
std::vector<std::pair<std::string, std::string>> read_zip(const std::filesystem::path& file) {
  std::vector<std::pair<std::string, std::string>> entries;
  unzFile z = unzOpen64(file.c_str());
  if (!z) return entries;
  for (int rc = unzGoToFirstFile(z); rc == UNZ_OK; rc = unzGoToNextFile(z)) {
    unz_file_info64 info;
    char name[256] = {};
    unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
    std::string data(static_cast<size_t>(info.uncompressed_size), '\0');
    if (unzOpenCurrentFile(z) != UNZ_OK) break;
    const int read = unzReadCurrentFile(z, data.data(), static_cast<unsigned>(data.size()));
    unzCloseCurrentFile(z);
    if (read != static_cast<int>(data.size())) break;
    entries.emplace_back(name, std::move(data));
  }
  unzClose(z);
  return entries;
}

// With the trigger picture in \Temp every frame is recorded; a press shows
// the picture under the pointer growing to 1.5 times its width and settling
// at its width; the stop writes the archive's directory.
TEST_F(ProgramTest, ARecordingHoldsEveryFrameWithThePointerIndicator) {
  constexpr uint16_t kRed = 0xF820;  // opaque
  const std::vector<std::vector<uint16_t>> rows(16, std::vector<uint16_t>(16, kRed));
  {
    std::ofstream trigger(device_.host(u"\\Temp\\NelmRecordPicture.bmp"), std::ios::binary);
    trigger << gfx_test::make_bmp({.width = 16, .height = 16}, rows);
  }
  BackgroundProcess program(lumivale("run"), device_.root() / "program.out");
  ASSERT_TRUE(wait_for_log("WinMain 4\n")) << log();
  const auto drag = run_process({bin_path("lumivale-ctl"), "--device", device_.root().string(), "drag", "100",
                                 "150", "100", "150", "500"});
  EXPECT_EQ(drag.exit_code, 0) << drag.err;
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(program.stop(), 0);

  const auto archive = device_.host(u"\\Temp\\Lumivale.exe.zip");
  const auto test = run_process({"/usr/bin/unzip", "-t", archive.string()});
  EXPECT_EQ(test.exit_code, 0) << test.out << test.err;
  const auto entries = read_zip(archive);
  ASSERT_GT(entries.size(), 20u);
  // The indicator's side in every frame, each run of equal sides once.
  std::vector<int> sides;
  for (size_t i = 0; i < entries.size(); ++i) {
    char expected_name[32];
    std::snprintf(expected_name, sizeof expected_name, "%05zu.bmp", i);
    ASSERT_EQ(entries[i].first, expected_name);
    lv::MemorySource source(entries[i].second.data(), entries[i].second.size());
    const auto frame = lv::read_bmp_565(source);
    ASSERT_TRUE(frame) << entries[i].first << " is a 16-bit bitmap";
    ASSERT_EQ(frame->size(), (lv::Size{240, 320}));
    int red = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) red += frame->at(x, y) == kRed;
    const int side = static_cast<int>(std::lround(std::sqrt(red)));
    EXPECT_EQ(side * side, red) << entries[i].first << ": the indicator is a square";
    if (sides.empty() || sides.back() != side) sides.push_back(side);
  }
  EXPECT_EQ(sides, (std::vector<int>{0, 4, 8, 12, 16, 20, 24, 20, 16, 0}));
}

TEST(ProgramOptions, HelpListsTheDesktopKeysAndBadOptionsFail) {
  const auto help = run_process({bin_path("lumivale"), "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("COMMAND_LINE"), std::string::npos);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  const auto extra = run_process({bin_path("lumivale"), "--headless", "run", "lock"});
  EXPECT_EQ(extra.exit_code, 2);
  EXPECT_NE(extra.err.find("one argument"), std::string::npos);
  const auto unknown = run_process({bin_path("lumivale"), "--bogus", "run"});
  EXPECT_EQ(unknown.exit_code, 2);
}

}  // namespace
