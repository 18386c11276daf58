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

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace platform
