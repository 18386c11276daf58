// The program's entry point on the device.
#pragma once

#include <functional>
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

// Opens the device's screen for a start that runs. Called only once this
// start is the one instance and its command line a start word: a hand-over
// or a refusal never opens or touches the display. False ends the start.
using ScreenOpener = std::function<bool()>;

// The exit code of a first start whose command line is not a start word.
inline constexpr int kRefusedExitCode = 2;

// Runs the program for one command line: hands it to a running instance, or
// refuses it, or opens the screen and runs the main loop with `session`
// (none: an empty screen). Returns the exit code: 0; 1 when a running
// instance could not be given the command line (hand_over_failure says why)
// or the screen did not open; kRefusedExitCode for a refused command line.
int win_main(std::u16string_view command_line, SessionMaker session = nullptr,
             const ScreenOpener& open_screen = {});

}  // namespace lv
