// Other processes of the device as a program reaches them: opened by their
// id with the access it asks for, their program file read, and waited on.
// A process of the device is one that registered with the window system (a
// program with windows); the handle follows that very process, so a process
// that ended is never mistaken for a newer one with the same id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Access rights asked for when opening a process.
namespace process_access {
constexpr uint32_t terminate = 0x0001;
constexpr uint32_t query_information = 0x0400;
constexpr uint32_t synchronize = 0x00100000;
constexpr uint32_t all = 0x001F0FFF;
}  // namespace process_access

// Program paths are cut to this many characters.
constexpr size_t kMaxProgramPath = 260;

enum class WaitResult {
  ended,    // the process has ended
  timeout,  // it still runs
  failed,   // no synchronize access, or the handle is empty
};

class ProcessHandle {
 public:
  ProcessHandle() = default;
  ~ProcessHandle();
  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  uint32_t id() const { return pid_; }
  uint32_t access() const { return access_; }
  // The device path of its program file (at most kMaxProgramPath
  // characters); nullopt without query_information access.
  std::optional<std::u16string> program_path() const;
  // Waits up to `timeout_ms` (0: only looks) for the process to end.
  WaitResult wait(uint32_t timeout_ms) const;
  // The exit code of a process that ended through its own orderly end
  // (record_exit_code); nullopt while it runs, for one that was killed or
  // crashed, and without query_information access.
  std::optional<int> exit_code() const;
  // Ends the process at once (SIGKILL); needs terminate access.
  bool terminate() const;
  // Asks the process to stop in order (SIGTERM); needs terminate access.
  bool ask_to_stop() const;

 private:
  friend std::optional<ProcessHandle> open_process(uint32_t pid, uint32_t access);

  // Leaves this process's exit code for those holding a handle to it; a
  // program calls it as it ends in order. Nothing for an unregistered process.
  void record_exit_code(int code);
  int fd_ = -1;  // follows the process itself (a Linux process descriptor)
  uint32_t pid_ = 0;
  uint32_t access_ = 0;
  int64_t started_ = 0;  // the registration's start stamp: which process of that id
  std::u16string program_;
};

// Opens a live process of the current device; nullopt for an id that names
// none (ended, never a device process, another device's), for access 0, or
// without a device.
std::optional<ProcessHandle> open_process(uint32_t pid, uint32_t access);

// Leaves this process's exit code for those holding a handle to it; a
// program calls it as it ends in order. Nothing for an unregistered process.
void record_exit_code(int code);

}  // namespace platform
