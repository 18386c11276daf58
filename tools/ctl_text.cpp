// lumivale-ctl type: text typed on the device's input panel reaches the
// field that has the focus in the program in front.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "platform/window/edit_control.h"
#include "tools/ctl.h"

namespace ctl {

bool is_text_command(const std::string& command) {
  return command == "type";
}

int run_text_command(const std::string& command, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "lumivale-ctl %s: needs TEXT (one argument; quote spaces)\n", command.c_str());
    return 2;
  }
  std::string error;
  if (!platform::type_on_input_panel(platform::from_utf8(args[0]), &error)) {
    std::fprintf(stderr, "lumivale-ctl %s: %s\n", command.c_str(), error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace ctl
