// The one way the device starts a host process (the shell's programs, the
// phone's helpers, a helper asked a question, the monkey's program): a fork
// and exec that hands the program nothing of the starter's open files or
// blocked signals, and says when the program could not be run at all.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct HostLaunch {
  std::vector<std::string> argv;  // argv[0]: the program's host path
  std::vector<std::string> env;   // "NAME=VALUE" each; empty: the caller's environment
  // Standard output (unless `output` is given) and errors are appended here;
  // standard input is /dev/null.
  std::string log = "/dev/null";
  int output = -1;  // a descriptor the program's standard output goes to
  // Handed to the host's init at once (a session of its own, twice forked),
  // so nobody waits for it; else a child of the caller in a process group of
  // its own, which the caller must wait for.
  bool detached = true;
  bool end_with_parent = false;  // a child gets SIGTERM when the caller ends
};

// The process id, or nullopt with `error` ("cannot run: No such file or
// directory").
std::optional<uint32_t> start_host_process(const HostLaunch& launch, std::string* error = nullptr);

// A helper program of the device (a host executable built with the project,
// such as lumivale-cplquery): `LUMIVALE_<VARIABLE>` when set, else the file
// beside the running program, else the build's bin folder; empty when none.
std::filesystem::path helper_program(const std::string& file_name, const char* variable);

// The caller's environment without the variable `name` (null: all of it).
std::vector<std::string> environment_without(const char* name);

}  // namespace platform
