// The program's start on a fresh device, as real processes: from its first
// log line to the first frame of the splash and to the first frame of the
// home screen (the log's tick counts, the device clock), beside starting and
// ending a trivial process; then its processor use while the home screen
// sits idle. Prints one line per measurement.
//
//   startup_bench [--runs N] [--idle-seconds S]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/registry.h"
#include "tests/testing/scratch_device.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

pid_t spawn(const std::vector<std::string>& argv) {
  std::fflush(stdout);  // the child must not print what is buffered here
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  kill(pid, SIGTERM);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The log as ASCII: its UTF-16LE units with the high bytes dropped.
std::string read_log(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
  return text;
}

// The tick count that starts the line holding `marker`.
std::optional<long long> tick_of(const std::string& log, const std::string& marker) {
  const size_t at = log.find(marker);
  if (at == std::string::npos) return std::nullopt;
  const size_t line = log.rfind('\n', at);
  return std::atoll(log.c_str() + (line == std::string::npos ? 0 : line + 1));
}

// Processor time of a process in clock ticks (user and system).
long long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // Fields from the state on: utime is the 12th, stime the 13th.
  for (int i = 1; i <= 13 && fields >> field; ++i) {
    if (i == 12) utime = std::atoll(field.c_str());
    if (i == 13) stime = std::atoll(field.c_str());
  }
  return utime + stime;
}

// Wake-ups of a process: the context switches of all its threads (each
// sleep that ends, and each time it was put aside), from /proc.
long long wake_ups(pid_t pid) {
  long long total = 0;
  std::error_code ec;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (std::filesystem::directory_iterator it(tasks, ec), end; !ec && it != end; it.increment(ec)) {
    std::ifstream in(it->path() / "status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        total += std::atoll(line.c_str() + line.find(':') + 1);
  }
  return total;
}

struct StartTimes {
  double splash_ms = -1, home_ms = -1, wall_ms = -1;
};

// Starts the program on a fresh device and waits for its home screen; the
// program is left running in `pid` when `keep` is set.
StartTimes start_program(const std::string& bin, testing_support::TempDevice& device, pid_t* keep) {
  lv::reg_write_dword(u"HKEY_CURRENT_USER\\Software\\NELM", u"Log", 1);
  const auto log_path = device.host(u"\\Temp\\Lumivale.exe.txt");
  const auto began = Clock::now();
  const pid_t pid = spawn({bin + "/lumivale", "--device", device.root().string(), "--headless", "run"});
  StartTimes times;
  for (int i = 0; i < 3000; ++i) {
    const std::string log = read_log(log_path);
    const auto start = tick_of(log, "WinMain 0"), splash = tick_of(log, " frame splash"),
               home = tick_of(log, " frame home");
    if (start && splash && home) {
      times.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
      times.splash_ms = static_cast<double>(*splash - *start);
      times.home_ms = static_cast<double>(*home - *start);
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  if (keep)
    *keep = pid;
  else
    stop(pid);
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  double idle_seconds = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::puts(
          "Usage: startup_bench [--runs N] [--idle-seconds S]\n\n"
          "Starts the program N times (default 5) on fresh devices and prints the median\n"
          "time from its first log line to the first splash frame and to the first\n"
          "home-screen frame, beside starting and ending a trivial process; then keeps\n"
          "one home screen idle for S seconds (default 60) and prints its processor use and\n"
          "wake-ups per second (context switches of all its threads), full screen and drawn\n"
          "in a window, beside a process that only wakes every 10 ms and a bare sleeping one.");
      return 0;
    }
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--idle-seconds" && i + 1 < argc) {
      idle_seconds = std::max(1.0, std::atof(argv[++i]));
    } else {
      std::fprintf(stderr, "startup_bench: unknown argument %s (try --help)\n", arg.c_str());
      return 2;
    }
  }
  const char* dir = std::getenv("LUMIVALE_BIN_DIR");
  const std::string bin = dir && *dir ? dir : LUMIVALE_BIN_DIR;

  std::vector<double> trivial;
  for (int i = 0; i < runs * 4; ++i) {
    const auto began = Clock::now();
    const pid_t pid = spawn({"/bin/true"});
    waitpid(pid, nullptr, 0);
    trivial.push_back(std::chrono::duration<double, std::milli>(Clock::now() - began).count());
  }
  std::vector<double> splash, home, wall;
  for (int i = 0; i < runs; ++i) {
    testing_support::TempDevice device("lumivale-start-");
    const StartTimes t = start_program(bin, device, nullptr);
    if (t.home_ms < 0) {
      std::fprintf(stderr, "startup_bench: the home screen did not show\n");
      return 1;
    }
    splash.push_back(t.splash_ms);
    home.push_back(t.home_ms);
    wall.push_back(t.wall_ms);
  }
  const double reference = median(trivial);
  std::printf("start and end of a trivial process: %.2f ms (median of %zu)\n", reference, trivial.size());
  std::printf("start to first splash frame:        %.1f ms (%.0fx the trivial process)\n", median(splash),
              median(splash) / reference);
  std::printf("start to first home-screen frame:   %.1f ms (%.0fx); process start to home: %.1f ms\n",
              median(home), median(home) / reference, median(wall));

  // The references, measured over the same time as the full-screen program:
  // a process that only wakes every 10 ms, as a polling main loop does, and
  // a bare process that sleeps throughout.
  const auto share = [&](long long ticks) {
    return 100.0 * static_cast<double>(ticks) / (idle_seconds * static_cast<double>(sysconf(_SC_CLK_TCK)));
  };
  const auto per_second = [&](long long count) { return static_cast<double>(count) / idle_seconds; };
  double sleeper_share = 0, sleeper_wakes = 0, bare_share = 0, bare_wakes = 0;
  for (const bool windowed : {false, true}) {
    testing_support::TempDevice device(windowed ? "lumivale-idle-windowed-" : "lumivale-idle-");
    if (windowed) lv::reg_write_dword(lv::kProductKey, u"WindowedMode", 1);
    pid_t pid = -1;
    if (start_program(bin, device, &pid).home_ms < 0) {
      std::fprintf(stderr, "startup_bench: the home screen did not show\n");
      stop(pid);
      return 1;
    }
    std::fflush(stdout);
    const pid_t sleeper = windowed ? -1 : fork();
    if (sleeper == 0) {
      for (;;) std::this_thread::sleep_for(10ms);
    }
    const pid_t bare = windowed ? -1 : fork();
    if (bare == 0) {
      for (;;) pause();
    }
    std::this_thread::sleep_for(2s);  // the start's own work settles
    const long long before = cpu_ticks(pid), wakes_before = wake_ups(pid);
    const long long sleeper_before = windowed ? 0 : cpu_ticks(sleeper),
                    sleeper_wakes_before = windowed ? 0 : wake_ups(sleeper);
    const long long bare_before = windowed ? 0 : cpu_ticks(bare),
                    bare_wakes_before = windowed ? 0 : wake_ups(bare);
    std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
    const long long after = cpu_ticks(pid), wakes_after = wake_ups(pid);
    if (!windowed) {
      sleeper_share = share(cpu_ticks(sleeper) - sleeper_before);
      sleeper_wakes = per_second(wake_ups(sleeper) - sleeper_wakes_before);
      bare_share = share(cpu_ticks(bare) - bare_before);
      bare_wakes = per_second(wake_ups(bare) - bare_wakes_before);
      for (const pid_t child : {sleeper, bare}) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
      }
    }
    stop(pid);
    std::printf(
        "idle home screen over %.0f s, %s: %.3f %% of one core, %.1f wake-ups/s (target: 0.1 %%, 1.2 "
        "wake-ups/s with the 5 s refresh)\n",
        idle_seconds, windowed ? "drawn in a window" : "full screen (display layer)", share(after - before),
        per_second(wakes_after - wakes_before));
  }
  std::printf("a process that only wakes every 10 ms: %.3f %% of one core, %.1f wake-ups/s\n", sleeper_share,
              sleeper_wakes);
  std::printf("a bare sleeping process:               %.3f %% of one core, %.1f wake-ups/s\n", bare_share,
              bare_wakes);
  return 0;
}
