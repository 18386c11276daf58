// How the device runs its programs. A program file of the device is a host
// executable (the device image installs them as small scripts that run the
// project's programs); the shell starts one as a process of its own with
//
//   PROGRAM_FILE --device ROOT --profile NAME --headless -- COMMAND_LINE
//
// and LUMIVALE_PROGRAM set to the program's device path. The starter does not
// wait for it: the process is handed to the host's init at once. Its output
// goes to ROOT/system/programs.log.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_process.h"

namespace platform {

// The environment variable that tells a started program its device path.
inline constexpr const char* kProgramPathVariable = "LUMIVALE_PROGRAM";

// True when the device file exists and the host can run it.
bool is_runnable_program(std::u16string_view program);

// Starts a program of the current device; the process id, or nullopt with
// `error` set (no device, not a runnable program, the host refused).
std::optional<uint32_t> start_program_process(std::u16string_view program, std::u16string_view command_line,
                                              std::string* error = nullptr);

// What the shell did with an "open" request for an existing file or a URL.
enum class OpenOutcome {
  started,        // a program runs for it
  recorded_only,  // nothing to run: a placeholder program file or a URL nobody takes
  failed,         // a program should have run and did not
};

// Opens a file as the shell does: a runnable program starts with the
// parameters as its command line; a shortcut starts what it names (its own
// arguments, then the parameters); a document starts the program its
// extension is registered with (HKEY_CLASSES_ROOT\.ext -> class ->
// class\Shell\Open\Command, "%1" replaced by the document); a URL the
// program registered for its scheme the same way. A failure says why in
// `why` (a shortcut that is broken, a missing file, a refused start).
// `process_id`, when given, receives the id of the program started.
OpenOutcome shell_open(std::u16string_view file, std::u16string_view parameters, std::string* why = nullptr,
                       uint32_t* process_id = nullptr);

// A helper asked a short question: started as a child of the caller in a
// process group of its own, its standard output coming back through a pipe
// and its errors going to ROOT/system/programs.log. The caller bounds every
// wait; a child that overstays is killed with everything it started.
// Destroying a child that still runs kills it.
class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // `argv[0]` is the host path of the program. Nullopt with `error` set when
  // it cannot be started (no device, no such program, the host refused).
  static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                           std::string* error = nullptr);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  uint32_t id() const { return static_cast<uint32_t>(pid_); }

  enum class Read {
    data,     // some bytes were appended
    ended,    // the output was closed
    timeout,  // the deadline passed first
  };
  // Appends what the child wrote, waiting up to the deadline for anything.
  Read read_output(std::string& out, Clock::time_point deadline);
  // Waits up to the deadline for the child to end: its wait status (as
  // waitpid gives it), or nullopt while it still runs.
  std::optional<int> wait(Clock::time_point deadline);
  // Kills the child's process group and collects the child: its wait status.
  int kill();

 private:
  ChildProcess(int pid, int output) : pid_(pid), output_(output) {}
  void close();
  int pid_ = -1;
  int output_ = -1;
  std::optional<int> status_;
};

}  // namespace platform
