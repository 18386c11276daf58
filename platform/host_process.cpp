/*
 * Starts host programs with fork and execve and reports the result through a close-on-exec pipe.
 * All argv and environment strings are prepared before forking, because the child may only make
 * async-signal-safe calls. The child resets signals, redirects the standard streams, closes every
 * descriptor except the pipe, and execs. A successful exec closes the pipe, so the parent reads
 * end-of-file; a failed exec writes an errno note first. A detached launch forks once more, and
 * the middle process reports the grandchild's id and exits.
 */
#include "platform/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {
namespace {

// What the starting child tells its parent through the pipe.
struct StartNote {
  int kind = 0;  // 1: the process id; 2: exec failed with errno
  int value = 0;
};

void write_note(int fd, int kind, int value) {
  const StartNote note{kind, value};
  [[maybe_unused]] const ssize_t n = ::write(fd, &note, sizeof note);
}

// The process id, or nullopt with `error` saying why ("cannot run: ...").
std::optional<int> run(const HostLaunch& launch, std::string* error) {
  // Everything the child needs is made before the fork: after it, only
  // async-signal-safe calls.
  std::vector<std::string> args = launch.argv;
  std::vector<char*> argv;
  // The strings are copied because execve takes non-const char pointers.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_storage = launch.env.empty() ? environment_without(nullptr) : launch.env;
  std::vector<char*> envp;
  for (auto& e : env_storage) envp.push_back(e.data());
  envp.push_back(nullptr);
  const bool detached = launch.detached;
  const bool end_with_parent = launch.end_with_parent;
  const int given_output = launch.output;

  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    *error = std::string("cannot run: pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    *error = std::string("cannot run: fork: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (child == 0) {
    // A session of its own; a detached program then leaves the middle
    // process, so that it belongs to init and nobody has to wait for it.
    ::setsid();
    if (detached) {
      const pid_t grandchild = ::fork();
      if (grandchild != 0) {
        // Reports the grandchild's id, or fork's errno when that fork failed, then exits; the
        // grandchild carries on to exec.
        write_note(pipe_fds[1], grandchild > 0 ? 1 : 2, grandchild > 0 ? grandchild : errno);
        ::_exit(0);
      }
    } else {
      // A helper that crashes is reported, not dumped.
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (end_with_parent) ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    }
    sigset_t none;
    // exec keeps the blocked signal mask and any ignored signals, so both are reset here.
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGCHLD, SIG_DFL);
    const int in = ::open("/dev/null", O_RDONLY);
    const int log = ::open(launch.log.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
    if (in >= 0) ::dup2(in, 0);
    // When `output` is given, only standard error goes to the log. If the log cannot be opened,
    // the inherited descriptors stay.
    if (given_output >= 0) ::dup2(given_output, 1);
    if (log >= 0) {
      if (given_output < 0) ::dup2(log, 1);
      ::dup2(log, 2);
    }
    // Nothing of the starter's open files reaches the program.
    const unsigned keep = static_cast<unsigned>(pipe_fds[1]);
    // Keeps only the pipe's write end. With it at 5, descriptors 3 and 4 and everything from 6 up
    // are closed; the first range is skipped when it would be empty.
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
    // The loop ends at end-of-file, once every copy of the write end has been closed by exit or
    // exec.
    if (n != static_cast<ssize_t>(sizeof note)) break;
    if (note.kind == 1) pid = note.value;
    if (note.kind == 2) exec_error = note.value;
  }
  ::close(pipe_fds[0]);
  if (detached || exec_error) {
    // Reaps the middle process of a detached launch, or a child whose exec failed; a running
    // attached child is left for the caller.
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (exec_error) {
    *error = std::string("cannot run: ") + std::strerror(exec_error);
    return std::nullopt;
  }
  // Only a detached launch can get here, when the pipe closed without any note.
  if (!pid) *error = "did not start";
  return pid;
}

}  // namespace

std::vector<std::string> environment_without(const char* name) {
  std::vector<std::string> env;
  const size_t length = name ? std::strlen(name) : 0;
  for (char** e = environ; e && *e; ++e) {
    // Matches the name plus '=' exactly, so removing PATH keeps PATHEXT.
    if (name && std::strncmp(*e, name, length) == 0 && (*e)[length] == '=') continue;
    env.emplace_back(*e);
  }
  return env;
}

std::optional<uint32_t> start_host_process(const HostLaunch& launch, std::string* error) {
  std::string why;
  const auto pid = launch.argv.empty() ? std::nullopt : run(launch, &why);
  if (!pid) {
    if (error) *error = launch.argv.empty() ? "no program named" : why;
    return std::nullopt;
  }
  return static_cast<uint32_t>(*pid);
}

std::filesystem::path helper_program(const std::string& file_name, const char* variable) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Lookup order: the environment variable named by `variable`, then the file beside the running
  // executable, then the compile-time bin folder; otherwise an empty path.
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

}  // namespace platform
