// lumivale-ctl start, ps, starts, install, uninstall, stores, ignore-close:
// the device's programs from outside.
#include <cstdio>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/device.h"
#include "platform/profile.h"
#include "platform/programs/companions.h"
#include "platform/programs/messaging.h"
#include "platform/programs/program_switches.h"
#include "platform/programs/running_programs.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "tools/ctl.h"
#include "tools/ctl_json.h"

namespace ctl {
namespace {

using platform::from_utf8;
using platform::to_utf8;

// Takes an optional "--profile NAME" only as the first two arguments. It applies that device
// profile and drops both words before reading PATH. An unknown name stops with a usage message
// before anything starts.
int run_start(std::vector<std::string> args) {
  if (args.size() >= 2 && args[0] == "--profile") {
    const platform::DeviceProfile* profile = platform::find_device_profile(args[1]);
    if (!profile) return usage("start", ("unknown profile '" + args[1] + "'").c_str());
    platform::set_current_profile(*profile);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage("start", "needs PATH [ARGS]");
  const std::u16string file = lv::expand_path(from_utf8(args[0]));
  std::string parameters;
  // The parameters are joined with one space each, so quoting is lost. For args ["notes.txt", "a
  // b", "c"] the program gets "a b c", the same as for ["notes.txt", "a", "b", "c"].
  for (size_t i = 1; i < args.size(); ++i) parameters += (i > 1 ? " " : "") + args[i];
  platform::Device* device = platform::Device::current();
  std::string why;
  uint32_t pid = 0;
  // Runs through the shell's "open" verb. On failure the shell's own reason is printed, or a
  // generic one naming the file when the shell left the reason empty.
  if (!device->shell().execute(u"open", file, from_utf8(parameters), &why, &pid))
    return failed("start", why.empty() ? to_utf8(file) + ": it could not be started" : why);
  // The process started, for stop, process and kill; nothing when no program
  // runs for the file (a URL nobody takes).
  if (pid) std::printf("%u\n", pid);
  return 0;
}

int run_ps(std::vector<std::string> args) {
  // The --json flag is removed from args first, so any word left over is an error.
  const bool json = take_json_flag(args);
  if (!args.empty()) return usage("ps", "takes no arguments but --json");
  if (json) {
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& p : platform::running_programs())
      rows.push_back({{"pid", p.pid},
                      {"program", to_utf8(p.program)},
                      {"class", to_utf8(p.class_name)},
                      {"title", to_utf8(p.title)},
                      {"foreground", p.foreground}});
    print_json(rows);
    return 0;
  }
  // Prints one tab-separated line per program: pid, program, class, title and "foreground" or
  // "background", in the order running_programs returns them.
  for (const auto& p : platform::running_programs()) {
    std::printf("%u\t%s\t%s\t%s\t%s\n", p.pid, to_utf8(p.program).c_str(), to_utf8(p.class_name).c_str(),
                to_utf8(p.title).c_str(), p.foreground ? "foreground" : "background");
  }
  return 0;
}

int run_starts(const std::vector<std::string>& args) {
  if (!args.empty()) return usage("starts", "takes no arguments");
  // Prints one tab-separated line per entry of the shell's starts list: verb, file, parameters.
  for (const auto& s : platform::Device::current()->shell().starts()) {
    std::printf("%s\t%s\t%s\n", to_utf8(s.verb).c_str(), to_utf8(s.file).c_str(),
                to_utf8(s.parameters).c_str());
  }
  return 0;
}

// Serves both install and uninstall; the command word picks the platform call, and the name must
// match a companion known to find_companion. The platform's error text goes to failed unchanged.
int run_install(const std::string& command, const std::vector<std::string>& args) {
  if (args.size() != 1) return usage(command, "needs one NAME: chatterly, friendface or weather");
  const platform::Companion* companion = platform::find_companion(from_utf8(args[0]));
  if (!companion)
    return usage(command, ("unknown program '" + args[0] + "'; chatterly, friendface or weather").c_str());
  std::string error;
  const bool ok = command == "install" ? platform::install_companion(*companion, &error)
                                       : platform::uninstall_companion(*companion, &error);
  return ok ? 0 : failed(command, error);
}

// With no arguments it only prints the names. "--default" resets them, "--none" stores an empty
// list and any other words become the list. After a successful change it always prints the names
// as they now stand.
int run_stores(const std::vector<std::string>& args) {
  if (args.size() == 1 && args[0] == "--default") {
    if (!platform::reset_message_store_names()) return failed("stores", "cannot remove the stores file");
  } else if (!args.empty()) {
    std::vector<std::u16string> names;
    // "--none" counts only when it is the sole argument. In "--none chat" the loop meets "--none"
    // and fails with usage, as it does for any word starting with "--".
    if (!(args.size() == 1 && args[0] == "--none")) {
      for (const auto& a : args) {
        if (a.rfind("--", 0) == 0) return usage("stores", "takes NAME ..., --none or --default");
        names.push_back(from_utf8(a));
      }
    }
    if (!platform::set_message_store_names(names)) return failed("stores", "cannot write the stores file");
  }
  for (const auto& name : platform::message_store_names()) std::printf("%s\n", to_utf8(name).c_str());
  return 0;
}

int run_ignore_close(const std::vector<std::string>& args) {
  // Needs exactly a program and "on" or "off"; "On" or "1" are refused.
  if (args.size() != 2 || (args[1] != "on" && args[1] != "off"))
    return usage("ignore-close", "needs PROGRAM on|off");
  if (!platform::set_ignore_close(from_utf8(args[0]), args[1] == "on"))
    return failed("ignore-close", "cannot set the switch for '" + args[0] + "'");
  return 0;
}

}  // namespace

// Must name the same commands that run_programs_command dispatches. Any command not matched there
// falls through to ignore-close.
bool is_programs_command(const std::string& command) {
  return command == "start" || command == "ps" || command == "starts" || command == "install" ||
         command == "uninstall" || command == "stores" || command == "ignore-close";
}

int run_programs_command(const std::string& command, const std::vector<std::string>& args) {
  if (command == "start") return run_start(args);
  if (command == "ps") return run_ps(args);
  if (command == "starts") return run_starts(args);
  if (command == "install" || command == "uninstall") return run_install(command, args);
  if (command == "stores") return run_stores(args);
  // Reached for "ignore-close", and for any other command a caller passes without checking
  // is_programs_command first.
  return run_ignore_close(args);
}

}  // namespace ctl
