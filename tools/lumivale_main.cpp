// lumivale: the program on the simulated device. Host options come first;
// the one remaining argument is the program's command line, passed on exactly
// as typed.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "app/single_instance.h"
#include "app/win_main.h"
#include "base/fatal.h"
#include "platform/keys.h"
#include "platform/programs/process.h"
#include "platform/screen/device_input.h"
#include "platform/screen/screen.h"
#include "platform/unicode.h"
#include "skin/node_errors.h"
#include "tools/cli.h"
#include "tools/toolkit_demo.h"

namespace {

constexpr const char* kUsage = R"(Usage: lumivale [OPTIONS] [COMMAND_LINE]

Starts Lumivale on a simulated device. COMMAND_LINE is the program's command
line, one argument, passed on exactly as typed: "run" starts normally, "lock"
starts and locks the phone, "runsplash" starts with the gesture guide when it
was not shown yet. No argument is the empty command line. A start while
Lumivale runs on the device hands its command line to the running program and
ends; when the running program does not take it within 10 s (30 s while it is
still starting) or a signal ends the wait, the start says so and exits with 1.
A first start with anything else (no command line too) shows "Please run
links", says on stderr which command lines start the program and exits with
2. A hand-over never opens the screen. SIGTERM and SIGINT close the program
as closing its window does.

Options (before COMMAND_LINE; "--" ends them):
  --device DIR      the device root (default: $LUMIVALE_DEVICE, else
                    ~/.local/share/lumivale/devices/default); made on first use
                    when its folder exists
  --create          lay out a new device even where its folder is still missing
  --demo            show a demonstration of the toolkit (a list and a menu)
                    instead of the program's screens
  --help            show this help
  --version         show the version
)";

constexpr const char* kStartWords =
    "  run         start normally\n"
    "  lock        start and lock the phone\n"
    "  runsplash   start with the gesture guide when it was not shown yet\n";

// Blocks the stop signals in every thread (threads started later inherit the
// mask) and turns them into an orderly stop on a thread of their own.
void handle_stop_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    for (;;) {
      int signal_number = 0;
      if (sigwait(&set, &signal_number) == 0) lv::request_stop();
    }
  }).detach();
}

bool is_host_option(const std::string& arg) {
  return arg == "--help" || arg == "-h" || arg == "--demo" || arg == "--version" || arg == "--device" ||
         arg == "--create" || arg == "--profile" || arg == "--zoom" || arg == "--headless" ||
         arg.rfind("--device=", 0) == 0 || arg.rfind("--profile=", 0) == 0 || arg.rfind("--zoom=", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The stress run's own test plants a crash through the environment (test
  // builds only); the programs this one starts do not inherit it.
  if (const char* key = std::getenv("LUMIVALE_PLANTED_FAULT_KEY")) {
    if (const auto vk = platform::virtual_key_for_name(platform::from_utf8(key)))
      platform::plant_fault_on_key(*vk);
    ::unsetenv("LUMIVALE_PLANTED_FAULT_KEY");
  }
  handle_stop_signals();
  cli::CommonOptions options;
  std::vector<std::string> display_args;
  std::vector<std::string> rest;
  bool demo = false;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (!is_host_option(arg)) {
      if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
        std::fprintf(stderr, "lumivale: unknown option '%s' (try --help; \"--\" ends the options)\n",
                     arg.c_str());
        return 2;
      }
      break;
    }
    const bool takes_value = arg == "--device" || arg == "--profile" || arg == "--zoom";
    if (takes_value && i + 1 >= argc) {
      std::fprintf(stderr, "lumivale: %s needs a value\n", arg.c_str());
      return 2;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--demo") {
      demo = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--create") {
      options.create = true;
    } else if (arg == "--device") {
      options.device = argv[++i];
    } else if (arg.rfind("--device=", 0) == 0) {
      options.device = arg.substr(9);
    } else {
      display_args.push_back(arg);
      if (takes_value) display_args.push_back(argv[++i]);
    }
  }
  for (; i < argc; ++i) rest.push_back(argv[i]);

  if (options.help) {
    std::fputs(kUsage, stdout);
    std::fputs(platform::display_options_help(), stdout);
    std::fputs("\n", stdout);
    std::fputs(platform::desktop_key_help(), stdout);
    return 0;
  }
  if (options.version) {
    std::puts(cli::version_line("lumivale").c_str());
    return 0;
  }
  if (rest.size() > 1) {
    std::fputs("lumivale: the command line is one argument; quote it (try --help)\n", stderr);
    return 2;
  }
  platform::DisplayOptions display;
  std::string error;
  if (!platform::take_display_options(display_args, display, error)) {
    std::fprintf(stderr, "lumivale: %s\n", error.c_str());
    return 2;
  }
  if (const char* problem = cli::device_choice_error(options.device)) {
    std::fprintf(stderr, "lumivale: %s\n", problem);
    return 2;
  }
  const auto device = cli::open_device(options, error);
  if (!device) {
    std::fprintf(stderr, "lumivale: %s\n", error.c_str());
    return 1;
  }
  // Without writing its device the program would run without its window
  // registration and single-instance lock: invisible, and started many times.
  if (!device->check_writable(&error)) {
    std::fprintf(stderr, "lumivale: %s\n", error.c_str());
    return 1;
  }
  // The screen opens only for a start that runs: a hand-over to the running
  // program, or a refused command line, never opens or touches the display.
  std::string screen_error;
  const auto open_screen = [&] { return platform::configure_display(display, &screen_error); };
  const std::u16string command_line = rest.empty() ? std::u16string() : platform::from_utf8(rest.front());
  int exit_code = 0;
  try {
    exit_code = lv::win_main(command_line, demo ? lv::make_toolkit_demo : nullptr, open_screen);
  } catch (const quarde::NodeNotFound& e) {
    lv::fatal_report(u"win_main", u"the skin lacks a node a screen needs: " + platform::from_utf8(e.what()));
  } catch (const quarde::NodeNotFoundInSkin& e) {
    lv::fatal_report(u"win_main", u"the skin lacks a node a screen needs: " + platform::from_utf8(e.what()));
  } catch (const std::exception& e) {
    // A skin without a node a screen needs, and any other escaping failure,
    // ends the program through the fatal report with what went wrong.
    lv::fatal_report(u"win_main", platform::from_utf8(e.what()));
  }
  if (!screen_error.empty()) std::fprintf(stderr, "lumivale: %s\n", screen_error.c_str());
  if (exit_code == lv::kRefusedExitCode) {
    if (rest.empty() || rest.front().empty())
      std::fputs("lumivale: no command line. Lumivale starts with one of:\n", stderr);
    else
      std::fprintf(stderr, "lumivale: \"%s\" is not a command line Lumivale starts with; those are:\n",
                   rest.front().c_str());
    std::fputs(kStartWords, stderr);
    std::fputs("(A start while Lumivale runs hands any command line over; see --help.)\n", stderr);
  }
  if (!lv::hand_over_failure().empty())
    std::fprintf(stderr,
                 "lumivale: Lumivale runs on this device, but the command line was not handed over: %s\n",
                 platform::to_utf8(lv::hand_over_failure()).c_str());
  platform::record_exit_code(exit_code);
  return exit_code;
}
