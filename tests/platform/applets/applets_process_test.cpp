// The settings libraries and the shell's icons driven from a second process:
// lumivale-ctl lists a library dropped into \Windows, starts the control
// panel on an applet (its window carries the applet's name), and writes the
// shell's icon of a file.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "platform/icons.h"
#include "platform/png.h"
#include "platform/programs/running_programs.h"
#include "platform/unicode.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::run_process;
using testing_support::wait_until;

// Fixture built on DeviceTest, whose device_ and ctl every test here uses to drive lumivale-ctl
// against a fresh device.
class AppletProcesses : public testing_support::DeviceTest {
 protected:
  // Sends SIGTERM to every program running_programs reports, so control panels started by a test
  // do not outlive it; kill's result is ignored, so a program that has already ended is simply
  // passed over.
  ~AppletProcesses() override {
    for (const auto& p : running_programs()) ::kill(static_cast<pid_t>(p.pid), SIGTERM);
  }
  // Returns the first running program whose window title equals title exactly and whose program
  // path, lowercased, is \windows\ctlpnl.exe, so the device may report the path in any case;
  // nullopt otherwise, which wait_until keeps polling.
  std::optional<RunningProgram> control_panel_titled(const std::u16string& title) {
    for (const auto& p : running_programs())
      if (p.title == title && to_lower(p.program) == u"\\windows\\ctlpnl.exe") return p;
    return std::nullopt;
  }
  // Reads the device's system/programs.log from the host side in one piece; when the file cannot
  // be opened nothing is streamed and the result is an empty string.
  std::string programs_log() {
    std::ifstream in(device_.root() / "system" / "programs.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// Each listed applet is a tab-separated line of library,index, name, info and the number the
// applet declares; a library that yields no applets appears only as a line starting with "#" that
// gives the reason.
TEST_F(AppletProcesses, ALibraryDroppedIntoWindowsIsListedWithItsApplets) {
  std::filesystem::copy_file(LUMIVALE_TEST_APPLET, device_.host(u"\\Windows") / "testapplet.cpl");
  const auto listed = ctl({"applets"});
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  // The cplmain.cpl,17 entry carries no newline, so only the start of that line is matched; every
  // other entry must match a whole line including its newline.
  for (const char* line :
       {"# testapplet.cpl: 2 applets\n", "testapplet.cpl,0\tTest Applet\tDropped in by a test\t100\n",
        "testapplet.cpl,1\tSecond Test Applet\tAlso dropped in\t100\n", "cplmain.cpl,17\tWi-Fi\t",
        "devinfo.cpl,1\tDiagnostics\tService tests\t0\n", "# radioinit.cpl: initialisation failed\n",
        "# cplres.cpl: no CPlApplet\n"})
    EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\nin:\n" << listed.out;
}

// After each ctl call returns 0 the window title is polled with wait_until rather than checked
// once, first for an applet of the image and then for one from the dropped-in library.
TEST_F(AppletProcesses, TheControlPanelOpensTheAppletNamedOnItsCommandLine) {
  ASSERT_EQ(ctl({"applet", "open", "cplmain.cpl,17"}).exit_code, 0);
  EXPECT_TRUE(wait_until([&] { return control_panel_titled(u"Wi-Fi").has_value(); }));
  std::filesystem::copy_file(LUMIVALE_TEST_APPLET, device_.host(u"\\Windows") / "testapplet.cpl");
  ASSERT_EQ(ctl({"applet", "open", "testapplet.cpl,1"}).exit_code, 0);
  EXPECT_TRUE(wait_until([&] { return control_panel_titled(u"Second Test Applet").has_value(); }));

  // The console refuses a reference to nothing, saying why.
  struct Refused {
    const char* reference;
    const char* why;
  };
  // cplmain.cpl has 24 applets (0 to 23), so 99 is out of range; devinfo.cpl has 2, so index 2 is
  // one past the end. radioinit fails its initialisation and cplres exports no CPlApplet.
  const Refused refused[] = {
      {"nope.cpl,0", "no library nope.cpl on the device"},
      {"cplmain.cpl,99", "cplmain.cpl has no applet 99 (it has 24)"},
      {"devinfo.cpl,2", "devinfo.cpl has no applet 2 (it has 2)"},
      {"radioinit.cpl,0", "radioinit.cpl offers no applets: initialisation failed"},
      {"cplres.cpl,0", "cplres.cpl offers no applets: no CPlApplet"},
  };
  // Every refusal must exit with 1 and print its reason somewhere on stderr.
  for (const Refused& r : refused) {
    const auto result = ctl({"applet", "open", r.reference});
    EXPECT_EQ(result.exit_code, 1) << r.reference;
    EXPECT_NE(result.err.find(r.why), std::string::npos) << r.reference << ": " << result.err;
  }
  // The control panel started on a bad reference keeps its own screen and says why in the log.
  ASSERT_EQ(ctl({"start", "\\Windows\\ctlpnl.exe", "cplmain.cpl,99"}).exit_code, 0);
  // Starting ctlpnl.exe directly with a bad reference still returns 0; the reason must show up in
  // the programs log, and the panel must show a window titled "Settings".
  EXPECT_TRUE(wait_until([&] {
    return programs_log().find("cplmain.cpl has no applet 99") != std::string::npos;
  })) << programs_log();
  EXPECT_TRUE(wait_until([&] { return control_panel_titled(u"Settings").has_value(); }));
  // With no reference at all the exit code is 2, set apart from the 1 given for a reference that
  // is refused.
  EXPECT_EQ(ctl({"applet", "open"}).exit_code, 2);
}

// The PNG written by another process must match, pixel by pixel, the picture shell_file_icon gives
// in this one.
TEST_F(AppletProcesses, TheShellsIconOfAFileIsWrittenAsAPicture) {
  const auto dir = testing_support::make_temp_dir("lumivale-icon-");
  const auto out = (dir / "calc.png").string();
  // --index makes ctl also print the file's index in the shell's picture list; it is compared with
  // this process's own index.
  const auto written = ctl({"icon", "\\Windows\\calc.exe", "--index", "--out", out});
  ASSERT_EQ(written.exit_code, 0) << written.err;
  EXPECT_EQ(written.out, std::to_string(*shell_icon_index(u"\\Windows\\calc.exe")) + "\n")
      << "the shell's own pictures have the same index in every process";
  RgbaImage image;
  ASSERT_TRUE(read_png_rgba(out, image));
  const auto picture = shell_file_icon(u"\\Windows\\calc.exe");
  ASSERT_TRUE(picture);
  ASSERT_EQ(image.width, picture->width);
  // The PNG holds four RGBA bytes per pixel, while the picture packs ARGB into one uint32. For
  // pixel i, p = 0x80FF2010 must give alpha 0x80 at byte 4i+3 and red 0xFF at byte 4i; red is
  // compared only where alpha is non-zero.
  for (size_t i = 0; i < picture->argb.size(); ++i) {
    const uint32_t p = picture->argb[i];
    ASSERT_EQ(image.rgba[i * 4 + 3], p >> 24) << i;
    if (p >> 24) {
      ASSERT_EQ(image.rgba[i * 4], (p >> 16) & 0xFF) << i;
    }
  }
  // --module writes resource 10001 of outres.dll, and --size 48 must yield a 48-pixel-wide
  // picture.
  const auto resource = ctl({"icon", "--module", "outres.dll", "10001", "--size", "48", "--out", out});
  ASSERT_EQ(resource.exit_code, 0) << resource.err;
  ASSERT_TRUE(read_png_rgba(out, image));
  EXPECT_EQ(image.width, 48);
  // A file that does not exist gives exit code 1, while leaving out --out gives 2.
  EXPECT_EQ(ctl({"icon", "\\Windows\\missing.txt", "--out", out}).exit_code, 1);
  EXPECT_EQ(ctl({"icon", "\\Windows\\calc.exe"}).exit_code, 2);
  std::filesystem::remove_all(dir);
}

TEST_F(AppletProcesses, FaultyLibrariesAreListedWithTheirReasonAndTheOthersStillAre) {
  const char* faulty[] = {"init_crash.cpl", "ctor_abort.cpl",     "exit_zero.cpl",   "count_hangs.cpl",
                          "huge_count.cpl", "overlong_write.cpl", "slow_inquiry.cpl"};
  for (const char* file : faulty)
    std::filesystem::copy_file(std::filesystem::path(LUMIVALE_FAULTY_APPLETS_DIR) / file,
                               device_.host(u"\\Windows") / file);
  ::setenv("LUMIVALE_CPL_TIMEOUT_MS", "500", 1);
  // Both ctl runs inherit the 500 ms limit through the environment. It is removed before any
  // ASSERT, which could otherwise return early and leave it set.
  const auto listed = ctl({"applets"});
  const auto opened = ctl({"applet", "open", "init_crash.cpl,0"});
  ::unsetenv("LUMIVALE_CPL_TIMEOUT_MS");
  ASSERT_EQ(listed.exit_code, 0) << listed.err;
  // The crash and abort reasons are matched only up to the colon. huge_count serves two applets,
  // so index 1 answers with its second name and index 63 answers with "(no answer)".
  for (const char* line :
       {"# init_crash.cpl: ", "# ctor_abort.cpl: ", "# exit_zero.cpl: ended before answering (exit code 0)\n",
        "# count_hangs.cpl: no answer within 500 ms\n",
        "# overlong_write.cpl: it wrote past the inquiry record of applet 0\n",
        "# slow_inquiry.cpl: no answer within 500 ms\n",
        "# huge_count.cpl: 2147483647 applets (the first 64 asked)\n",
        "huge_count.cpl,1\tSecond Faulty Applet\t", "huge_count.cpl,63\t(no answer)\n",
        "cplmain.cpl,17\tWi-Fi\t", "# radioinit.cpl: initialisation failed\n"})
    EXPECT_NE(listed.out.find(line), std::string::npos) << line << "\nin:\n" << listed.out;
  // Bounded: the over-counting library gives 64 lines at most.
  EXPECT_EQ(listed.out.find("huge_count.cpl,64"), std::string::npos);
  // Besides the 64-line cap on huge_count, fewer than 200 lines in all shows the claimed
  // 2147483647 was not walked through.
  EXPECT_LT(std::count(listed.out.begin(), listed.out.end(), '\n'), 200);
  EXPECT_EQ(opened.exit_code, 1);
  EXPECT_NE(opened.err.find("init_crash.cpl offers no applets: "), std::string::npos) << opened.err;
}

}  // namespace
