#include "platform/programs/program_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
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
#include "platform/profile.h"
#include "platform/programs/shortcut_file.h"
#include "platform/registry.h"
#include "platform/unicode.h"

extern char** environ;

namespace platform {
namespace {

constexpr int kMaxShortcutDepth = 4;

// What the starting child tells its parent through the pipe.
struct StartNote {
  int kind = 0;  // 1: the process id; 2: exec failed with errno
  int value = 0;
};

void write_note(int fd, int kind, int value) {
  const StartNote note{kind, value};
  [[maybe_unused]] const ssize_t n = ::write(fd, &note, sizeof note);
}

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

std::u16string join(std::u16string a, std::u16string_view b) {
  if (b.empty()) return a;
  if (!a.empty()) a += u' ';
  a += b;
  return a;
}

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
  if (!file_exists(file)) return fail(why, to_utf8(file) + ": no such file");
  // A document: the program registered for its extension opens it.
  const auto class_name = ext.empty() ? std::nullopt : classes_string(u"." + ext);
  const auto line = class_name ? open_command(*class_name, file) : std::nullopt;
  if (!line) return fail(why, to_utf8(file) + ": no program is registered to open it");
  return start(line->program, join(line->arguments, parameters), why, process_id);
}

// How a process is started: the one fork and exec of the device. A
// detached program is handed to init at once (nobody waits for it); an
// attached child stays the caller's, in a process group of its own.
struct Launch {
  std::vector<std::string> argv;  // argv[0]: the host program
  std::vector<std::string> env;
  int output = -1;  // the child's standard output; -1: the log
  std::string log;  // standard error (and output without `output`)
  bool detached = true;
};

std::vector<std::string> environment_without(const char* name) {
  std::vector<std::string> env;
  const size_t length = name ? std::strlen(name) : 0;
  for (char** e = environ; e && *e; ++e) {
    if (name && std::strncmp(*e, name, length) == 0 && (*e)[length] == '=') continue;
    env.emplace_back(*e);
  }
  return env;
}

// The process id, or nullopt with `error` saying why (" cannot run: ...").
std::optional<int> run(const Launch& launch, std::string* error) {
  // Everything the child needs is made before the fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> args = launch.argv;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_storage = launch.env;
  std::vector<char*> envp;
  for (auto& e : env_storage) envp.push_back(e.data());
  envp.push_back(nullptr);
  const bool detached = launch.detached;
  const int given_output = launch.output;

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *error = std::string(" cannot run: pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    *error = std::string(" cannot run: fork: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (child == 0) {
    // A session of its own; a detached program then leaves the middle
    // process, so that it belongs to init and nobody has to wait for it.
    ::setsid();
    if (detached) {
      const pid_t grandchild = ::fork();
      if (grandchild != 0) {
        write_note(pipe_fds[1], grandchild > 0 ? 1 : 2, grandchild > 0 ? grandchild : errno);
        ::_exit(0);
      }
    } else {
      // A helper that crashes is reported, not dumped.
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGCHLD, SIG_DFL);
    const int in = ::open("/dev/null", O_RDONLY);
    const int log = ::open(launch.log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (in >= 0) ::dup2(in, 0);
    if (given_output >= 0) ::dup2(given_output, 1);
    if (log >= 0) {
      if (given_output < 0) ::dup2(log, 1);
      ::dup2(log, 2);
    }
    // Nothing of the starter's open files reaches the program.
    const unsigned keep = static_cast<unsigned>(pipe_fds[1]);
    if (keep > 3) ::close_range(3, keep - 1, 0);
    ::close_range(keep + 1, ~0U, 0);
    ::execve(argv[0], argv.data(), envp.data());
    write_note(pipe_fds[1], 2, errno);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  std::optional<int> pid;
  if (!detached) pid = child;
  int exec_error = 0;
  StartNote note;
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], &note, sizeof note);
    if (n < 0 && errno == EINTR) continue;
    if (n != static_cast<ssize_t>(sizeof note)) break;
    if (note.kind == 1) pid = note.value;
    if (note.kind == 2) exec_error = note.value;
  }
  ::close(pipe_fds[0]);
  if (detached || exec_error) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (exec_error) {
    *error = std::string(" cannot run: ") + std::strerror(exec_error);
    return std::nullopt;
  }
  if (!pid) *error = " did not start";
  return pid;
}

}  // namespace

bool is_runnable_program(std::u16string_view program) {
  Device* device = Device::current();
  if (!device) return false;
  const auto host = device->host_path(program);
  struct stat st {};
  return host && ::stat(host->c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(host->c_str(), X_OK) == 0;
}

std::optional<uint32_t> start_program_process(std::u16string_view program, std::u16string_view command_line,
                                              std::string* error) {
  auto fail = [&](std::string text) -> std::optional<uint32_t> {
    if (error) *error = std::move(text);
    return std::nullopt;
  };
  Device* device = Device::current();
  if (!device) return fail("no device");
  if (!is_runnable_program(program)) return fail(to_utf8(program) + " is not a program of the device");
  Launch launch;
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
  launch.detached = true;
  std::string why;
  const auto pid = run(launch, &why);
  if (!pid) return fail(to_utf8(program) + why);
  return static_cast<uint32_t>(*pid);
}

std::filesystem::path helper_program(const std::string& file_name, const char* variable) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* env = std::getenv(variable); env && *env) return env;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const fs::path beside = self.parent_path() / file_name;
    if (fs::exists(beside, ec)) return beside;
  }
#ifdef LUMIVALE_BIN_DIR
  const fs::path built = fs::path(LUMIVALE_BIN_DIR) / file_name;
  if (fs::exists(built, ec)) return built;
#endif
  return {};
}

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
  Launch launch;
  launch.argv = argv;
  launch.env = environment_without(nullptr);
  launch.output = out[1];
  launch.log = (device->system_dir() / "programs.log").string();
  launch.detached = false;
  std::string why;
  const auto pid = run(launch, &why);
  ::close(out[1]);
  if (!pid) {
    ::close(out[0]);
    return fail(argv[0] + why);
  }
  return ChildProcess(*pid, out[0]);
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !status_) kill();
  close();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      output_(std::exchange(other.output_, -1)),
      status_(other.status_) {}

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

ChildProcess::Read ChildProcess::read_output(std::string& out, Clock::time_point deadline) {
  if (output_ < 0) return Read::ended;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) return Read::timeout;
    pollfd p{output_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) return Read::ended;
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

OpenOutcome shell_open(std::u16string_view file, std::u16string_view parameters, std::string* why,
                       uint32_t* process_id) {
  return open_at_depth(file, parameters, 0, why, process_id);
}

}  // namespace platform
