// lumivale-ctl monkey: a seeded random stream of taps, drags, long presses,
// keys and phone events against Lumivale, stopping at the first crash, hang
// or sanitizer report, and checking afterwards that the icon pages survived.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "home/pages_file.h"
#include "platform/device.h"
#include "platform/host_process.h"
#include "platform/programs/desktop.h"
#include "platform/programs/process.h"
#include "platform/programs/task_windows.h"
#include "platform/window/window.h"
#include "tools/ctl.h"
#include "tools/host_file.h"
#include "tools/input_player.h"
#include "tools/monkey_stream.h"

namespace ctl {
namespace {

using Args = std::vector<std::string>;
using clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char16_t* kMainWindowClass = u"SkinnerClass_Lumivale";
constexpr const char16_t* kPagesFile = u"\\Program Files\\Lumivale\\pages.db";
// What sanitizers print when they find something.
constexpr const char* kSanitizerMarks[] = {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer",
                                           "runtime error:", "ERROR: UndefinedBehaviorSanitizer"};

struct Options {
  std::optional<uint32_t> seed;
  long events = -1;
  int throttle_ms = 10;
  int hang_ms = 5000;
  int given[5] = {-1, -1, -1, -1, -1};  // touch, drag, long, key, phone
  std::string record_file;
  std::string program_output;  // the program's stderr, watched for sanitizer reports
  bool start = false;
};

int usage(const std::string& what) {
  return ctl::usage("monkey", what);
}

std::optional<long> number(const std::string& text, long low, long high) {
  if (text.empty() || text.size() > 10 || text[0] < '0' || text[0] > '9') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno || *end || v < low || v > high) return std::nullopt;
  return static_cast<long>(v);
}

std::optional<std::string> parse_options(const Args& args, Options& o) {
  static const std::map<std::string, int> kPercent = {
      {"--pct-touch", 0}, {"--pct-drag", 1}, {"--pct-long", 2}, {"--pct-key", 3}, {"--pct-phone", 4}};
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--start") {
      o.start = true;
      continue;
    }
    if (i + 1 >= args.size()) return "unknown argument '" + a + "' or it lacks its value";
    const std::string& v = args[++i];
    if (a == "--seed") {
      const auto n = number(v, 0, 4294967295L);
      if (!n) return std::string("--seed takes 0 to 4294967295");
      o.seed = static_cast<uint32_t>(*n);
    } else if (a == "--events") {
      const auto n = number(v, 1, 10'000'000);
      if (!n) return std::string("--events takes 1 to 10000000");
      o.events = *n;
    } else if (a == "--throttle") {
      const auto n = number(v, 0, 60'000);
      if (!n) return std::string("--throttle takes 0 to 60000 ms");
      o.throttle_ms = static_cast<int>(*n);
    } else if (a == "--hang-ms") {
      const auto n = number(v, 100, 600'000);
      if (!n) return std::string("--hang-ms takes 100 to 600000 ms");
      o.hang_ms = static_cast<int>(*n);
    } else if (kPercent.count(a)) {
      const auto n = number(v, 0, 100);
      if (!n) return a + " takes a percentage from 0 to 100";
      o.given[kPercent.at(a)] = static_cast<int>(*n);
    } else if (a == "--record" && !v.empty()) {
      o.record_file = v;
    } else if (a == "--program-output" && !v.empty()) {
      o.program_output = v;
    } else {
      return "unknown argument '" + a + "'";
    }
  }
  if (!o.seed) return std::string("needs --seed N");
  if (o.events < 0) return std::string("needs --events COUNT");
  if (o.start && !o.program_output.empty())
    return std::string("--program-output is for a program it did not start");
  return std::nullopt;
}

// The icons of pages.db, by type and parameter.
using IconCount = std::map<std::pair<std::u16string, std::u16string>, int>;

IconCount count_icons(const lv::PagesContent& pages) {
  IconCount icons;
  for (const auto& r : pages.records) ++icons[{r.type, r.param}];
  return icons;
}

// The program under test: one the monkey started (whose end it sees with its
// exit status), or one that was running.
class Program {
 public:
  explicit Program(std::string output) : output_(std::move(output)) {}
  ~Program() { stop(); }

  bool start(std::string& error) {
    if (platform::find_window(kMainWindowClass)) {
      error = "Lumivale already runs on this device (drop --start to drive it)";
      return false;
    }
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path() / "lumivale";
    const std::string root = platform::Device::current()->root().string();
    // A child of the monkey's (it sees the exit status), ended with it.
    platform::HostLaunch launch;
    launch.argv = {program.string(), "--device", root, "--headless", "run"};
    launch.log = output_;
    launch.detached = false;
    launch.end_with_parent = true;
    const auto pid = platform::start_host_process(launch, &error);
    if (!pid) return false;
    child_ = static_cast<pid_t>(*pid);
    return wait_for_window(error);
  }

  bool attach(std::string& error) {
    window_ = platform::find_window(kMainWindowClass);
    if (window_)
      process_ = platform::open_process(
          static_cast<uint32_t>(window_ >> 32),
          platform::process_access::synchronize | platform::process_access::query_information);
    if (!process_) {
      error = "Lumivale is not running on this device (start it, or use --start)";
      return false;
    }
    return true;
  }

  // Whether the process still runs; when it ended, `status` says how: the
  // wait status of a program started here, the exit code a running one
  // left (none when it was killed or crashed).
  bool alive(std::optional<int>& status) {
    if (child_ > 0) {
      int s = 0;
      if (::waitpid(child_, &s, WNOHANG) == child_) {
        status = s;
        child_ = -1;
        return false;
      }
      return true;
    }
    if (!process_) return false;
    if (process_->wait(0) != platform::WaitResult::ended) return true;
    if (const auto code = process_->exit_code()) status = W_EXITCODE(*code & 0xFF, 0);
    return false;
  }

  // The main window answers a message within `ms`: its thread is not stuck.
  bool answers(int ms) {
    return platform::send_message_timeout(window_, platform::msg::null, 0, 0, static_cast<uint32_t>(ms))
        .has_value();
  }

  // The program's output from a sanitizer's report on (empty while there is
  // none); each call reads what was written since the last.
  std::string sanitizer_report() {
    if (output_.empty()) return {};
    std::ifstream in(output_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(read_), std::ios::beg);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A partial last line waits for the next call.
    const size_t last = text.rfind('\n');
    if (last != std::string::npos) {
      text.resize(last + 1);
      read_ += text.size();
      seen_ += text;
    }
    // From the line that says what was found, up to 4000 characters.
    for (const char* mark : kSanitizerMarks) {
      const size_t at = seen_.find(mark);
      if (at == std::string::npos) continue;
      const size_t line = seen_.rfind('\n', at);
      return seen_.substr(line == std::string::npos ? 0 : line + 1, 4000);
    }
    if (seen_.size() > 8192) seen_.erase(0, seen_.find('\n', seen_.size() - 8192) + 1);
    return {};
  }

  platform::WindowHandle window() const { return window_; }

  // Ends a program started here (SIGTERM, then SIGKILL after 10 s).
  std::optional<int> stop() {
    if (child_ <= 0) return std::nullopt;
    ::kill(child_, SIGTERM);
    int s = 0;
    for (int i = 0; i < 1000; ++i) {
      if (::waitpid(child_, &s, WNOHANG) == child_) {
        child_ = -1;
        return s;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child_, SIGKILL);
    ::waitpid(child_, &s, 0);
    child_ = -1;
    return s;
  }

 private:
  bool wait_for_window(std::string& error) {
    const auto until = clock::now() + std::chrono::seconds(60);
    while (clock::now() < until) {
      std::optional<int> status;
      if (!alive(status)) {
        error = "the program ended while starting";
        return false;
      }
      window_ = platform::find_window(kMainWindowClass);
      if (window_ && static_cast<pid_t>(window_ >> 32) != child_) window_ = 0;
      std::string tree, tree_error;
      // The home screen is up once its page is in the element tree.
      if (window_ && fetch_tree(false, tree, tree_error) && tree.find("page") != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    error = "the program showed no home screen within 60 s";
    return false;
  }

  std::string output_;
  pid_t child_ = -1;
  std::optional<platform::ProcessHandle> process_;  // a program that was running
  platform::WindowHandle window_ = 0;
  size_t read_ = 0;
  std::string seen_;
};

// Programs the stream started (a tapped icon, the call key) that are no
// longer in front are asked to close, as a user would close them in the task
// list: each is a process of its own, and thousands of events would otherwise
// leave dozens running. Returns how many were asked.
int close_background_programs(platform::WindowHandle lumivale) {
  int closed = 0;
  for (const auto& task : platform::task_windows()) {
    if (task.foreground || task.window == lumivale || (task.window >> 32) == (lumivale >> 32) ||
        task.class_name == platform::kDesktopClass)
      continue;
    if (platform::ask_to_close(task.window)) ++closed;
  }
  return closed;
}

std::string describe_status(int status) {
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit code " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

int run_monkey(const Args& args) {
  Options o;
  if (const auto problem = parse_options(args, o)) return usage(*problem);
  rec::MonkeyMix mix;
  std::string error;
  if (!rec::complete_mix(o.given, mix, error)) return usage(error);

  const fs::path work = platform::Device::current()->system_dir() / "monkey";
  std::error_code ec;
  fs::create_directories(work, ec);
  const std::string output =
      o.start ? (work / ("program-" + std::to_string(::getpid()) + ".out")).string() : o.program_output;
  if (o.start) fs::remove(output, ec);
  Program program(output);
  if (!(o.start ? program.start(error) : program.attach(error))) {
    std::fprintf(stderr, "lumivale-ctl monkey: %s\n", error.c_str());
    return 1;
  }
  platform::ScreenPicture screen;
  if (!platform::capture_screen(screen, &error)) {
    std::fprintf(stderr, "lumivale-ctl monkey: %s\n", error.c_str());
    return 1;
  }
  const lv::PagesContent pages_before = lv::load_pages(kPagesFile);

  std::printf(
      "monkey: seed %u, %ld events on a %dx%d screen; touch %d%%, drag %d%%, long %d%%, key %d%%, phone "
      "%d%%\n",
      *o.seed, o.events, screen.width, screen.height, mix.touch, mix.drag, mix.long_press, mix.key,
      mix.phone);
  std::fflush(stdout);
  rec::MonkeyStream stream(*o.seed, mix, screen.width, screen.height, o.throttle_ms);
  std::string recording = "# lumivale-ctl monkey --seed " + std::to_string(*o.seed) + ": " +
                          std::to_string(screen.width) + "x" + std::to_string(screen.height) + "\n";
  InputPlayer player(".", false);
  std::string finding;
  long long_presses = 0, restarts = 0, event = 0;
  const auto started = clock::now();

  // Looks at the program after an event: gone, stuck, or reporting.
  const auto check = [&](long n) -> std::string {
    std::optional<int> status;
    if (program.alive(status) && program.answers(o.hang_ms) && program.sanitizer_report().empty()) return {};
    // No answer: the process ended, is stuck, or a sanitizer is writing its
    // report before it ends it.
    std::string report = program.sanitizer_report();
    const auto until = clock::now() + std::chrono::milliseconds(o.hang_ms);
    while (clock::now() < until && program.alive(status) && report.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      report = program.sanitizer_report();
    }
    if (!report.empty()) {
      for (int i = 0; i < 300 && program.alive(status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return "SANITIZER REPORT at event " + std::to_string(n) + ":\n" + program.sanitizer_report();
    }
    if (program.alive(status))
      return "HANG at event " + std::to_string(n) + ": the program did not answer for " +
             std::to_string(2 * o.hang_ms / 1000) + " s";
    if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return "exit";
    return "CRASH at event " + std::to_string(n) + ": the program's process is gone (" +
           (status ? describe_status(*status) : "killed, or ended without its orderly end") + ")";
  };

  bool ended_in_order = false;
  for (event = 1; event <= o.events && finding.empty() && !ended_in_order; ++event) {
    if (event % 1000 == 0) {
      // Long runs take minutes (long presses and drags take their time).
      std::printf("monkey: event %ld of %ld, %.0f s\n", event, o.events,
                  std::chrono::duration<double>(clock::now() - started).count());
      std::fflush(stdout);
    }
    const rec::MonkeyAction action = stream.next();
    recording += "# event " + std::to_string(event) + "\n" + action.line + "\n";
    if (action.line.find(" long ") != std::string::npos) ++long_presses;
    // After the menu's Minimize the phone's desktop is in front: as a user
    // would, bring Lumivale back before going on.
    if (platform::window_class_name(platform::get_foreground_window()) == platform::kDesktopClass &&
        platform::switch_to_window(program.window()))
      recording += "# Lumivale was brought to the front here\n";
    for (const auto& e : action.events) {
      std::this_thread::sleep_for(std::chrono::milliseconds(e.delay_ms));
      if (player.play(e, error)) continue;
      // The program minimised itself (its menu's Minimize) or another
      // program ended: as a user would, bring Lumivale to the front again.
      if (program.window() && platform::switch_to_window(program.window())) {
        recording += "# Lumivale was brought to the front here\n";
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (player.play(e, error)) continue;
      }
      // The rest of the action is dropped; whether the program is still
      // well is for the check below to say.
      recording += "# not taken: " + error + "\n";
      break;
    }
    std::string result = check(event);
    if (result.empty() && event % 25 == 0 && close_background_programs(program.window()) > 0)
      recording += "# programs in the background were closed here\n";
    if (result == "exit") {
      // An orderly end (the menu's Exit) is the program's right: a program
      // started here is started again, one that was running ends the run.
      ++restarts;
      recording += "# the program ended in order here (its menu's Exit)\n";
      std::printf("monkey: the program ended in order at event %ld (its menu's Exit)%s\n", event,
                  o.start ? "; starting it again" : "; the run ends here");
      std::fflush(stdout);
      if (!o.start) {
        ended_in_order = true;  // not a finding: there is nothing left to drive
        continue;
      }
      if (program.start(error)) continue;
      result = "the program ended in order at event " + std::to_string(event) +
               " and did not start again: " + error;
    }
    finding = result;
  }
  --event;
  const double seconds = std::chrono::duration<double>(clock::now() - started).count();

  // The icon pages: with the program stopped (or quiet), pages.db loads and
  // holds every icon the stream could not have deleted.
  std::string pages_problem;
  if (finding.empty()) {
    if (o.start) {
      const auto status = program.stop();
      if (status && !(WIFEXITED(*status) && WEXITSTATUS(*status) == 0))
        finding = "the program did not end in order when stopped (" + describe_status(*status) + ")";
      const std::string report = program.sanitizer_report();
      if (!report.empty()) finding = "SANITIZER REPORT at the end:\n" + report;
    } else {
      program.answers(o.hang_ms);
    }
    const lv::PagesContent after = lv::load_pages(kPagesFile);
    if (pages_before.found && !after.found) pages_problem = "pages.db is gone";
    if (after.damaged) pages_problem = "pages.db is damaged (it ends inside a record)";
    IconCount missing = count_icons(pages_before);
    for (const auto& [icon, n] : count_icons(after)) {
      if (missing.count(icon)) missing[icon] -= n;
    }
    int lost = 0;
    for (const auto& [icon, n] : missing) lost += std::max(n, 0);
    std::printf("monkey: pages.db %s, %zu icons before, %zu after\n", after.damaged ? "damaged" : "loads",
                pages_before.records.size(), after.records.size());
    if (lost > 0 && long_presses > 0) {
      // Icons are deleted only in the pages' editing, which a long press opens.
      std::printf(
          "monkey: %d icons went away; the stream held %ld long presses, which open the editing where "
          "icons are deleted, so they are not counted as lost\n",
          lost, long_presses);
    } else if (lost > 0) {
      pages_problem = std::to_string(lost) + " icons are missing although the stream held no long press";
    }
    if (!pages_problem.empty() && finding.empty()) finding = "PAGES: " + pages_problem;
  }

  const bool write_recording = !o.record_file.empty() || !finding.empty();
  const std::string record_file =
      !o.record_file.empty() ? o.record_file : "lumivale-monkey-" + std::to_string(*o.seed) + ".rec";
  if (write_recording && !write_host_file_whole(record_file, recording, error))
    std::fprintf(stderr, "lumivale-ctl monkey: %s\n", error.c_str());
  if (!finding.empty()) {
    std::printf("monkey: %s\nmonkey: seed %u, event %ld; the events sent are in %s\n", finding.c_str(),
                *o.seed, event, record_file.c_str());
    return 1;
  }
  const std::string exits = ended_in_order ? ", then the program ended in order"
                            : restarts     ? ", " + std::to_string(restarts) + " orderly exits restarted"
                                           : "";
  std::printf("monkey: %ld events in %.1f s, no crash, hang or sanitizer report%s; seed %u\n", event, seconds,
              exits.c_str(), *o.seed);
  return 0;
}

}  // namespace ctl
