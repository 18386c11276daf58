// The program's entry point on the device.
#pragma once

#include <memory>
#include <string_view>

namespace lv {

class Application;

// What a host tool shows while the starter does not run the program yet:
// made once the application exists, destroyed before it.
class Session {
 public:
  virtual ~Session() = default;
};
using SessionMaker = std::unique_ptr<Session> (*)(Application& application);
void install_session(SessionMaker maker);

// The start words a first start accepts; compared exactly, in full.
bool is_start_word(std::u16string_view command_line);

// Runs the program for one command line: hands it to a running instance, or
// refuses it, or starts and runs the main loop. Returns the exit code (0).
int win_main(std::u16string_view command_line);

}  // namespace lv
