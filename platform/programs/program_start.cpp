/*
 * Turns shell open requests into started processes, and runs short-lived helper children.
 * shell_open enters open_at_depth, which sorts its target as a URL, program, shortcut or document.
 * Shortcuts recurse with a depth count, and documents and URLs are resolved through registry class
 * keys by classes_string and open_command. Every route that starts something ends in
 * start_program_process, which builds the argv and environment for start_host_process.
 * ChildProcess owns a pipe's read end and a child pid; its destructor, move assignment, wait and
 * kill all treat a set status_ as meaning the child was already collected.
 */
#include "platform/programs/program_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/host_process.h"
#include "platform/profile.h"
#include "platform/programs/shortcut_file.h"
#include "platform/registry.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// A .lnk met at depth 4 fails, so a chain of at most four shortcuts (depths 0 to 3) is followed.
// This also stops a shortcut that names itself from recursing without end.
constexpr int kMaxShortcutDepth = 4;

// Returns the lower-case text after the last dot. It is empty when there is no dot or the dot sits
// in a folder name: \Docs.old\readme gives "" but a\b.TXT gives "txt".
std::u16string extension_of(std::u16string_view file) {
  const size_t sep = file.find_last_of(u"\\/");
  const size_t dot = file.rfind(u'.');
  if (dot == std::u16string_view::npos || (sep != std::u16string_view::npos && dot < sep)) return {};
  return to_lower(file.substr(dot + 1));
}

std::optional<std::u16string> url_scheme(std::u16string_view file) {
  const size_t colon = file.find(u':');
  if (colon == std::u16string_view::npos || colon < 2) return std::nullopt;
  for (size_t i = 0; i < colon; ++i) {
    const char16_t c = file[i];
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) return std::nullopt;
  }
  return to_lower(file.substr(0, colon));
}

// Reads the default (unnamed) value of a classes-root key and accepts only the two string types.
// Any other type, a missing key or no current device gives nullopt.
std::optional<std::u16string> classes_string(std::u16string_view subkey) {
  Device* device = Device::current();
  RegValue value;
  if (!device || device->registry().query(RegRoot::classes_root, subkey, u"", value) != RegStatus::ok ||
      (value.type != RegType::string && value.type != RegType::expand_string))
    return std::nullopt;
  return value.as_string();
}

// The open command registered for a class, with "%1" replaced by `item`.
std::optional<CommandLine> open_command(std::u16string_view class_name, std::u16string_view item) {
  // Each search for "%1" resumes after the inserted item, so an item that itself contains "%1" is
  // not expanded again. A program named without a leading slash is placed in \Windows\, so
  // "app.exe %1" runs \Windows\app.exe.
  auto command = classes_string(std::u16string(class_name) + u"\\Shell\\Open\\Command");
  if (!command || command->empty()) return std::nullopt;
  for (size_t at = command->find(u"%1"); at != std::u16string::npos;
       at = command->find(u"%1", at + item.size()))
    command->replace(at, 2, item);
  CommandLine line = split_command_line(*command);
  if (line.program.empty()) return std::nullopt;
  if (line.program[0] != u'\\' && line.program[0] != u'/') line.program = u"\\Windows\\" + line.program;
  return line;
}

// Joins with a single space and leaves the space out when either side is empty. This keeps the
// command's or shortcut's own arguments before the caller's parameters.
std::u16string join(std::u16string a, std::u16string_view b) {
  if (b.empty()) return a;
  if (!a.empty()) a += u' ';
  a += b;
  return a;
}

// Shared end of every successful resolution. process_id is written only when a pid came back and
// the caller passed somewhere to store it.
OpenOutcome start(std::u16string_view program, std::u16string_view command_line, std::string* why,
                  uint32_t* process_id) {
  const auto pid = start_program_process(program, command_line, why);
  if (pid && process_id) *process_id = *pid;
  return pid ? OpenOutcome::started : OpenOutcome::failed;
}

OpenOutcome fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return OpenOutcome::failed;
}

// A URL is recognised only when no file of that name exists, so an existing file such as "ab:c" is
// opened as a file. A scheme with no open command is recorded_only, not an error. An .exe that
// exists but cannot run is also recorded_only, while a missing .exe fails.
OpenOutcome open_at_depth(std::u16string_view file, std::u16string_view parameters, int depth,
                          std::string* why, uint32_t* process_id) {
  if (auto scheme = url_scheme(file); scheme && !file_exists(file)) {
    const auto line = open_command(*scheme, file);
    if (!line) return OpenOutcome::recorded_only;
    return start(line->program, join(line->arguments, parameters), why, process_id);
  }
  const std::u16string ext = extension_of(file);
  if (ext == u"exe") {
    if (is_runnable_program(file)) return start(file, parameters, why, process_id);
    return file_exists(file) ? OpenOutcome::recorded_only : fail(why, to_utf8(file) + ": no such program");
  }
  // The shortcut's target must exist before the call recurses. The target is then sorted again one
  // level deeper, so it may itself be a program, another shortcut or a document.
  if (ext == u"lnk") {
    if (depth >= kMaxShortcutDepth)
      return fail(why, to_utf8(file) + ": the shortcut leads through more than " +
                           std::to_string(kMaxShortcutDepth) + " shortcuts");
    const auto text = read_shortcut_file(file);
    if (!text) return fail(why, to_utf8(file) + ": the shortcut cannot be read");
    const auto line = resolve_shortcut_text(*text);
    if (!line) return fail(why, to_utf8(file) + ": the shortcut is broken (it names no program)");
    if (!file_exists(line->program))
      return fail(why,
                  to_utf8(file) + ": the shortcut is broken (" + to_utf8(line->program) + " does not exist)");
    return open_at_depth(line->program, join(line->arguments, parameters), depth + 1, why, process_id);
  }
  // A document must exist. When it has no extension, its extension has no class, or the class has
  // no open command, the open fails.
  if (!file_exists(file)) return fail(why, to_utf8(file) + ": no such file");
  // A document: the program registered for its extension opens it.
  const auto class_name = ext.empty() ? std::nullopt : classes_string(u"." + ext);
  const auto line = class_name ? open_command(*class_name, file) : std::nullopt;
  if (!line) return fail(why, to_utf8(file) + ": no program is registered to open it");
  return start(line->program, join(line->arguments, parameters), why, process_id);
}

}  // namespace

// Maps the device path to a host path. That path must name a regular file the host user may
// execute, so a folder or a file without execute permission is not runnable.
bool is_runnable_program(std::u16string_view program) {
  Device* device = Device::current();
  if (!device) return false;
  const auto host = device->host_path(program);
  struct stat st {};
  return host && ::stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(host->c_str(), X_OK) == 0;
}

// The command line is passed as one argument after "--", so the started program gets it unsplit.
// Dereferencing host_path here relies on is_runnable_program having just resolved the same name.
// Any inherited program-path variable is removed before the new one is added, so the child sees
// exactly one.
std::optional<uint32_t> start_program_process(std::u16string_view program, std::u16string_view command_line,
                                              std::string* error) {
  auto fail = [&](std::string text) -> std::optional<uint32_t> {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  Device* device = Device::current();
  if (!device) return fail("no device");
  if (!is_runnable_program(program)) return fail(to_utf8(program) + " is not a program of the device");
  HostLaunch launch;
  launch.argv = {device->host_path(program)->string(),
                 "--device",
                 device->root().string(),
                 "--profile",
                 current_profile().name,
                 "--headless",
                 "--",
                 to_utf8(command_line)};
  launch.env = environment_without(kProgramPathVariable);
  launch.env.push_back(std::string(kProgramPathVariable) + "=" + to_utf8(program));
  launch.log = (device->system_dir() / "programs.log").string();
  std::string why;
  const auto pid = start_host_process(launch, &why);
  if (!pid) return fail(to_utf8(program) + " " + why);
  return pid;
}

// Both pipe ends are created with O_CLOEXEC. The write end becomes the child's output, and the
// child is launched with detached false because wait and kill collect it with waitpid.
std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv, std::string* error) {
  auto fail = [&](std::string text) -> std::optional<ChildProcess> {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  Device* device = Device::current();
  if (!device) return fail("no device");
  if (argv.empty()) return fail("no program named");
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return fail(std::string("pipe: ") + std::strerror(errno));
  HostLaunch launch;
  launch.argv = argv;
  launch.output = out[1];
  launch.log = (device->system_dir() / "programs.log").string();
  launch.detached = false;
  std::string why;
  // The parent's copy of the write end is closed whether or not the start worked. While it stayed
  // open, read_output could never see end of file.
  const auto pid = start_host_process(launch, &why);
  ::close(out[1]);
  if (!pid) {
    ::close(out[0]);
    return fail(argv[0] + " " + why);
  }
  return ChildProcess(static_cast<int>(*pid), out[0]);
}

// A child that still runs (no status_) is killed and collected before the pipe closes. A
// moved-from object has pid -1, so it only closes.
ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) kill();
  close();
}

// The source is left with pid and output at -1, so its destructor neither kills nor closes
// anything.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      status_(other.status_) {}

// Before taking over, this object kills its own running child and closes its pipe, as the
// destructor would.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0 && !status_) kill();
    close();
    pid_ = std::exchange(other.pid_, -1);
    output_ = std::exchange(other.output_, -1);
    status_ = other.status_;
  }
  return *this;
}

void ChildProcess::close() {
  if (output_ >= 0) ::close(output_);
  output_ = -1;
}

// Polls in slices of at most one second until the deadline: with 30 ms left it waits 30 ms, and
// with 5 s left it waits 1 s and then checks again. It returns after the first read that gives
// bytes, at most 65536 per call. A zero or failed read closes the pipe and reports ended; a poll
// error other than EINTR reports ended without closing.
ChildProcess::Read ChildProcess::read_output(std::string& out, Clock::time_point deadline) {
  if (output_ < 0) return Read::ended;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) return Read::timeout;
    pollfd p{output_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) return Read::ended;
    // A slice that timed out, or a poll interrupted by a signal, loops back to recompute the time
    // left.
    if (ready <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      close();
      return Read::ended;
    }
    out.append(buffer, static_cast<size_t>(n));
    return Read::data;
  }
}

// A stored status is returned again on every later call, and a moved-from object gives nullopt.
// The check runs every 5 ms, and runs once even when the deadline has already passed.
std::optional<int> ChildProcess::wait(Clock::time_point deadline) {
  if (status_) return status_;
  if (pid_ <= 0) return std::nullopt;
  for (;;) {
    // Seen ended but not yet collected: the group is still the child's, so
    // whatever it started is ended with it before the id is given back.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid != 0) {
      ::kill(-pid_, SIGKILL);
      // The child has already ended here, so this waitpid only reaps it; it is retried on EINTR.
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      status_ = status;
      return status_;
    }
    if (Clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The child is signalled directly as well as through its group, so it is still killed if the group
// kill fails. The call then blocks in waitpid until the child is reaped, and a second call returns
// the stored status.
int ChildProcess::kill() {
  if (status_) return *status_;
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = status;
  return status;
}

// The top-level entry point: a shortcut chain starts counting at depth 0.
OpenOutcome shell_open(std::u16string_view file, std::u16string_view parameters, std::string* why,
                       uint32_t* process_id) {
  return open_at_depth(file, parameters, 0, why, process_id);
}

}  // namespace platform
