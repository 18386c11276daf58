// The program's entry point on the device.
#pragma once

#include <memory>
#include <string_view>

namespace lv {

class Application;

// What runs in the application while the main loop runs (the toolkit's
// demonstration): made once the application exists, destroyed before it.
class Session {
 public:
  virtual ~Session() = default;
};
using SessionMaker = std::unique_ptr<Session> (*)(Application& application);

// The start words a first start accepts; compared exactly, in full.
bool is_start_word(std::u16string_view command_line);

// Runs the program for one command line: hands it to a running instance, or
// refuses it, or starts and runs the main loop with `session` (none: an
// empty screen). Returns the exit code: 0, or 1 when a running instance
// could not be given the command line (hand_over_failure says why).
int win_main(std::u16string_view command_line, SessionMaker session = nullptr);

}  // namespace lv
