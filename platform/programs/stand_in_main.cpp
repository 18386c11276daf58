// lumivale-program: the stand-in for the phone's own programs. The device's
// program files run it (see program_start.h); it can also be run by hand.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/programs/program_start.h"
#include "platform/programs/stand_in.h"
#include "platform/screen/screen.h"
#include "platform/unicode.h"

namespace {

// Printed by --help, ahead of the display options' own help text.
constexpr const char* kUsage = R"(Usage: lumivale-program [PROGRAM_FILE] [OPTIONS] [--] [COMMAND_LINE]

The stand-in for the phone's own programs (messaging, Pocket Outlook, the
browser, the control panel, the phone, ActiveSync, the camera, the Start
menu's programs and the maker's companion programs). The device's shell runs
it through the program files it is installed as; it opens a full-screen
window named after the program and shows its command line. Back or End sends
it behind the launcher; a close request ends it (unless
"lumivale-ctl ignore-close PROGRAM on" was given).

PROGRAM_FILE is the host path of the program file that ran it (the shell
passes it); COMMAND_LINE is the program's command line, one argument.

Options:
  --device DIR      the device root (default: $LUMIVALE_DEVICE); it must exist
  --program PATH    the program's device path, such as "\Windows\tmail.exe"
                    (default: $LUMIVALE_PROGRAM, else PROGRAM_FILE's place on
                    the device)
  --help            show this help
  --version         show the version
)";

// Maps a host file inside the device's file tree to its device path. Example: with fs_root ROOT/fs
// and host file ROOT/fs/Windows/tmail.exe, the result is "\Windows\tmail.exe". A file outside the
// tree (a first part of "..") or a filesystem error gives an empty path, which main treats as no
// program.
std::u16string device_path_of(const std::filesystem::path& fs_root, const std::string& host_file) {
  std::error_code ec;
  const auto file = std::filesystem::weakly_canonical(host_file, ec);
  const auto rel = std::filesystem::relative(file, fs_root, ec);
  if (ec || rel.empty() || *rel.begin() == "..") return {};
  std::u16string out;
  for (const auto& part : rel) out += u"\\" + platform::from_utf8(part.string());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args;
  std::string host_file, root, program;
  std::vector<std::string> command;
  bool rest = false;
  // Only the first argument can be PROGRAM_FILE. Later words that are not options join the command
  // line, and after "--" every word does, options included.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (rest) {
      command.push_back(a);
    } else if (a == "--") {
      rest = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(platform::display_options_help(), stdout);
      return 0;
    } else if (a == "--version") {
      std::puts("lumivale-program " LUMIVALE_VERSION);
      return 0;
    } else if ((a == "--device" || a == "--program") && i + 1 < argc) {
      (a == "--device" ? root : program) = argv[++i];
    } else if (a.rfind("--", 0) == 0) {
      args.push_back(a);
      if ((a == "--profile" || a == "--zoom") && i + 1 < argc) args.push_back(argv[++i]);
    } else if (i == 1) {
      host_file = a;
    } else {
      command.push_back(a);
    }
  }
  platform::DisplayOptions display;
  std::string error;
  if (!platform::take_display_options(args, display, error) || !args.empty()) {
    std::fprintf(stderr, "lumivale-program: %s (try --help)\n",
                 error.empty() ? ("unknown option " + args.front()).c_str() : error.c_str());
    return 2;
  }
  // An explicit --device takes priority over LUMIVALE_DEVICE.
  if (root.empty()) {
    const char* env = std::getenv("LUMIVALE_DEVICE");
    root = env ? env : "";
  }
  // A program never lays out a device: one that is gone (a test ended) stays gone.
  auto device = platform::Device::open_existing(root, &error);
  if (!device) {
    std::fprintf(stderr, "lumivale-program: %s\n", error.c_str());
    return 1;
  }
  // Made current here because run_stand_in and the services it calls look the device up through
  // Device::current().
  platform::Device::set_current(device.get());
  if (program.empty()) {
    const char* env = std::getenv(platform::kProgramPathVariable);
    program = env ? env : "";
  }
  std::u16string program_path = platform::from_utf8(program);
  // The program's device path comes from --program first, then the environment variable, then the
  // host file's place in the device tree.
  if (program_path.empty() && !host_file.empty()) program_path = device_path_of(device->fs_root(), host_file);
  if (program_path.empty()) {
    std::fputs("lumivale-program: which program? give --program PATH (try --help)\n", stderr);
    return 2;
  }
  std::string line;
  // The words are joined with single spaces, so quoting is lost: the words "-n" and "a b" give the
  // line "-n a b".
  for (const auto& c : command) line += (line.empty() ? "" : " ") + c;
  // The display is configured only once the device and program are known, just before the window
  // opens.
  if (!platform::configure_display(display, &error)) {
    std::fprintf(stderr, "lumivale-program: %s\n", error.c_str());
    return 1;
  }
  return platform::run_stand_in(program_path, platform::from_utf8(line));
}
