// lumivale-ctl: works a simulated device from outside.
#include <cstdio>
#include <string>
#include <vector>

#include "base/log.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "tools/cli.h"
#include "tools/ctl_commands.h"

int main(int argc, char** argv) {
  // A program of its own on the device, so its log never truncates Lumivale's.
  platform::set_module_file_name(u"\\Windows\\lumivale-ctl.exe");
  cli::CommonOptions options;
  std::string error;
  if (!cli::parse_common(argc, argv, options, error)) {
    std::fprintf(stderr, "lumivale-ctl: %s\n", error.c_str());
    return 2;
  }
  if (options.version) {
    std::puts(cli::version_line("lumivale-ctl").c_str());
    return 0;
  }
  // "help [COMMAND]" and "COMMAND --help": one command's help, or all of it.
  std::vector<std::string> rest = options.rest;
  if (!rest.empty() && rest.front() == "help") {
    options.help = true;
    rest.erase(rest.begin());
  }
  if (options.help) {
    if (rest.empty()) {
      std::fputs(ctl::overview().c_str(), stdout);
      return 0;
    }
    const ctl::Command* command = ctl::find_command(rest.front());
    if (!command) {
      std::fprintf(stderr, "lumivale-ctl: unknown command '%s' (try lumivale-ctl help)\n",
                   rest.front().c_str());
      return 2;
    }
    std::fputs(ctl::command_help(*command).c_str(), stdout);
    return 0;
  }
  if (rest.empty()) {
    std::fputs("lumivale-ctl: missing command (try lumivale-ctl help)\n", stderr);
    return 2;
  }
  const std::string name = rest.front();
  const std::vector<std::string> args(rest.begin() + 1, rest.end());
  const ctl::Command* command = ctl::find_command(name);
  if (!command) {
    std::fprintf(stderr, "lumivale-ctl: unknown command '%s' (try lumivale-ctl help)\n", name.c_str());
    return 2;
  }
  const auto device = cli::open_device(options, error);
  if (!device) {
    std::fprintf(stderr, "lumivale-ctl: %s\n", error.c_str());
    return 1;
  }
  std::string line = "lumivale-ctl " + name;
  for (const auto& a : args) line += " " + a;
  lv::log() << platform::from_utf8(line) << u"\n";
  return command->run(name, args);
}
