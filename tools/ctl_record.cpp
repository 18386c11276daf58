// lumivale-ctl record, replay and mark: the device's input written down as it
// comes (from lumivale-ctl and the desktop window alike, through the device's
// input journal) and played back with its timing.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/clock.h"
#include "platform/input_journal.h"
#include "platform/phone/phone.h"
#include "tools/ctl.h"
#include "tools/host_file.h"
#include "tools/input_player.h"
#include "tools/input_recording.h"
#include "tools/screen_recorder.h"

namespace ctl {
namespace {

using Args = std::vector<std::string>;
namespace fs = std::filesystem;

// The journal's lines as recording lines: each event's delay counts from the
// one before (the first from the start of the recording).
std::string recording_text(const std::vector<platform::JournalLine>& lines, uint32_t start_tick,
                           uint32_t end_tick) {
  // Works through the journal lines in order. The first delay counts from start_tick, and each
  // later one from the previous kept event.
  std::string body;
  uint32_t previous = start_tick;
  size_t kept = 0;
  for (const auto& l : lines) {
    // The uint32_t cast keeps delays right across a tick wraparound: a previous tick of 4294967280
    // and a tick of 5 give +21.
    const std::string line = "+" + std::to_string(static_cast<uint32_t>(l.tick - previous)) + " " + l.event;
    // The journal is a file of the device: only what reads back goes in.
    if (!rec::parse_recording(line, "journal").errors.empty()) {
      // A line left out does not move previous or kept, so its time folds into the next event.
      // With start 1000, a bad line at 1200 and a good one at 1500, the good one gets "+500".
      body += "# left out, not an event: " + platform::journal_word(l.event) + "\n";
      continue;
    }
    body += line + "\n";
    previous = l.tick;
    ++kept;
  }
  char head[200];
  // The duration is in seconds with one decimal: 12345 ms shows as "12.3 s". The fixed 200-byte
  // buffer cuts a header that would run longer.
  std::snprintf(head, sizeof head, "# lumivale-ctl record: %zu events in %.1f s, phone model %s\n", kept,
                static_cast<uint32_t>(end_tick - start_tick) / 1000.0, platform::phone::model().name.c_str());
  // The header is built after the body, because it needs the kept count, but it is placed first.
  return head + body;
}

// A file that cannot be written is said at once, not after the recording.
bool output_folder_writable(const std::string& command, const std::string& file) {
  std::error_code ec;
  // Only the parent folder is checked: it must exist and allow writing. The file itself may be
  // missing or, if present, read-only.
  const fs::path folder = fs::absolute(file, ec).parent_path();
  if (ec || !fs::is_directory(folder, ec) || ::access(folder.c_str(), W_OK) != 0) {
    std::fprintf(stderr,
                 "lumivale-ctl %s: cannot write %s: the folder %s does not exist or is not writable\n",
                 command.c_str(), file.c_str(), folder.c_str());
    return false;
  }
  return true;
}

// The stop signals are taken by the recorders, so their files are written
// whole on Ctrl-C or SIGTERM.
sigset_t take_stop_signals() {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  // Blocking leaves SIGINT and SIGTERM pending instead of ending the process, so they can be taken
  // with sigtimedwait. Threads started later inherit this mask, which is why callers block before
  // starting recorder threads.
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  return stop;
}

// Whether a stop signal came (taking it).
bool stop_signal_came(const sigset_t& stop) {
  const timespec now{0, 0};
  // A zero timeout makes this a poll. It never waits, and it consumes at most one pending signal.
  return sigtimedwait(&stop, nullptr, &now) > 0;
}

std::optional<int> whole_number_in(const std::string& text, int low, int high) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Refuses empty text, trailing characters, overflow (errno) and values outside [low, high]. "30"
  // fits 1..30, while "31" and "5x" do not. strtol skips leading whitespace, so " 5" is taken as
  // 5.
  if (text.empty() || *end || errno || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

// "--seconds N" and "--fps N" of the screen recordings; false with a usage
// message on a wrong one.
bool take_video_option(const std::string& command, const Args& args, size_t& i, ScreenRecordLimits& limits,
                       int& rc) {
  // Returns false only when args[i] is neither option. On true, rc is nonzero for a missing or
  // out-of-range value; otherwise i has moved past the consumed value.
  const bool seconds = args[i] == "--seconds", fps = args[i] == "--fps";
  if (!seconds && !fps) return false;
  const auto value = i + 1 < args.size() ? whole_number_in(args[i + 1], 1, seconds ? 600 : 30) : std::nullopt;
  if (!value) {
    rc = usage(command, seconds ? "--seconds takes 1 to 600" : "--fps takes 1 to 30");
    return true;
  }
  (seconds ? limits.seconds : limits.fps) = *value;
  ++i;
  return true;
}

int run_screenrecord(const Args& args) {
  std::string file;
  ScreenRecordLimits limits;
  // Accepts one positional FILE and the two video options. A second file, or any other word
  // starting with '-', is an unknown argument.
  for (size_t i = 0; i < args.size(); ++i) {
    int rc = 0;
    if (take_video_option("screenrecord", args, i, limits, rc)) {
      if (rc) return rc;
    } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
      file = args[i];
    } else {
      return usage("screenrecord", "unknown argument '" + args[i] + "'");
    }
  }
  if (file.empty()) return usage("screenrecord", "needs FILE.webp or FILE.gif");
  if (!animation_format_for(file)) return usage("screenrecord", "FILE must end in .webp or .gif");
  if (!output_folder_writable("screenrecord", file)) return 1;
  // Signals are blocked before the recorder starts, so Ctrl-C during the whole recording ends it
  // through the stop callback rather than by killing the process.
  const sigset_t stop = take_stop_signals();
  std::string error;
  auto recorder = ScreenRecorder::start(file, limits, error);
  if (!recorder) return failed("screenrecord", error);
  std::fprintf(stderr, "lumivale-ctl screenrecord: recording the screen into %s for %d s; Ctrl-C stops\n",
               file.c_str(), limits.seconds);
  // run keeps filming until the seconds limit or until the callback, which polls for a pending
  // stop signal, returns true.
  if (!recorder->run([&] { return stop_signal_came(stop); }, error)) return failed("screenrecord", error);
  std::fprintf(stderr, "lumivale-ctl screenrecord: %d frames written\n", recorder->frames());
  return 0;
}

int run_record(const Args& args) {
  std::string file;
  long seconds = -1;
  for (size_t i = 0; i < args.size(); ++i) {
    // A "--seconds" with no value after it falls to the last branch as an unknown argument. 0 is
    // allowed and ends the wait loop at once, giving an empty recording.
    if (args[i] == "--seconds" && i + 1 < args.size()) {
      char* end = nullptr;
      seconds = std::strtol(args[++i].c_str(), &end, 10);
      if (args[i].empty() || *end || seconds < 0 || seconds > 86400)
        return usage("record", "--seconds takes 0 to 86400");
    } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
      file = args[i];
    } else {
      return usage("record", "unknown argument '" + args[i] + "'");
    }
  }
  if (file.empty()) return usage("record", "needs FILE");
  if (!output_folder_writable("record", file)) return 1;
  const sigset_t stop = take_stop_signals();
  std::string error;
  // The start tick is read before the journal starts, so the first event's delay also counts the
  // journal's start-up time.
  const uint32_t start_tick = platform::tick_count();
  auto journal = platform::InputJournal::start(&error);
  if (!journal) {
    std::fprintf(stderr, "lumivale-ctl record: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "lumivale-ctl record: recording the device's input into %s; Ctrl-C stops\n",
               file.c_str());
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::seconds(seconds < 0 ? 86400L * 365 : seconds);
  while (std::chrono::steady_clock::now() < until) {
    const timespec wait{0, 200'000'000};
    // The 200 ms wait wakes the loop to check the deadline, so a timed recording can run up to
    // about 200 ms past it.
    if (sigtimedwait(&stop, nullptr, &wait) > 0) break;
  }
  const uint32_t end_tick = platform::tick_count();
  // The journal is read while it is still open; it is released only after its lines are turned
  // into text.
  const std::string text = recording_text(journal->read(), start_tick, end_tick);
  journal.reset();
  if (!write_host_file_whole(file, text, error)) {
    std::fprintf(stderr, "lumivale-ctl record: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// A replay filmed: the recorder takes frames in its own thread while the
// events play, and a moment after the last so its effect shows.
class ReplayFilm {
 public:
  ReplayFilm(std::unique_ptr<ScreenRecorder> recorder) : recorder_(std::move(recorder)) {
    // The thread starts in the constructor body, after all members exist. ok_ and error_ are
    // written by that thread and read only after join, in finish.
    thread_ = std::thread([this] { ok_ = recorder_->run([this] { return done_.load(); }, error_); });
  }
  bool finish(std::string& error) {
    // The half-second pause keeps filming after the last event, so its effect reaches the film.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    done_ = true;
    thread_.join();
    error = error_;
    return ok_;
  }
  // Joins the thread when finish was never called, for example on an early error return, so the
  // thread never outlives recorder_ and the flags it uses.
  ~ReplayFilm() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::unique_ptr<ScreenRecorder> recorder_;
  std::atomic<bool> done_{false};
  bool ok_ = false;
  std::string error_;
  std::thread thread_;
};

int run_replay(const Args& args) {
  std::string file, dir, video;
  double speed = 1.0;
  ScreenRecordLimits video_limits;
  // A filmed replay runs up to 600 s. Only --fps is taken for the film here; "--seconds" is an
  // unknown argument.
  video_limits.seconds = 600;
  for (size_t i = 0; i < args.size(); ++i) {
    int rc = 0;
    if (args[i] == "--video" && i + 1 < args.size()) {
      video = args[++i];
      if (!animation_format_for(video)) return usage("replay", "--video takes FILE.webp or FILE.gif");
    } else if (args[i] == "--fps") {
      take_video_option("replay", args, i, video_limits, rc);
      if (rc) return rc;
    } else if (args[i] == "--speed" && i + 1 < args.size()) {
      char* end = nullptr;
      speed = std::strtod(args[++i].c_str(), &end);
      if (args[i].empty() || *end || !(speed >= 0.01 && speed <= 1000))
        return usage("replay", "--speed takes a factor from 0.01 to 1000");
    } else if (args[i] == "--screenshots" && i + 1 < args.size()) {
      dir = args[++i];
      if (dir.empty()) return usage("replay", "--screenshots needs a folder");
    } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
      file = args[i];
    } else {
      return usage("replay", "unknown argument '" + args[i] + "'");
    }
  }
  if (file.empty()) return usage("replay", "needs FILE");
  std::string text, error;
  // Reads at most kMaxEvents * 64 bytes of the file.
  if (!read_host_file(file, text, rec::kMaxEvents * 64, error)) {
    std::fprintf(stderr, "lumivale-ctl replay: %s\n", error.c_str());
    return 1;
  }
  const rec::Recording recording = rec::parse_recording(text, file);
  if (!recording.errors.empty()) {
    for (const auto& e : recording.errors) std::fprintf(stderr, "%s\n", e.c_str());
    // Exit code 2 marks a file that does not parse, and 1 marks other failures.
    return 2;
  }
  std::error_code ec;
  // create_directories returns false when the folder already exists, so is_directory tells that
  // case apart from a real failure.
  if (!dir.empty() && !fs::create_directories(dir, ec) && !fs::is_directory(dir, ec)) {
    std::fprintf(stderr, "lumivale-ctl replay: cannot make the folder %s\n", dir.c_str());
    return 1;
  }
  std::unique_ptr<ReplayFilm> film;
  sigset_t stop;
  // Left empty when there is no video. stop_signal_came is then never called, and Ctrl-C keeps its
  // default effect of ending the process.
  sigemptyset(&stop);
  if (!video.empty()) {
    if (!output_folder_writable("replay", video)) return 1;
    stop = take_stop_signals();
    auto recorder = ScreenRecorder::start(video, video_limits, error);
    if (!recorder) return failed("replay", error);
    film = std::make_unique<ReplayFilm>(std::move(recorder));
  }
  // Screenshots go to the --screenshots folder, and the flag is true only when one was given;
  // otherwise the player gets "." and false.
  InputPlayer player(dir.empty() ? "." : dir, !dir.empty());
  using clock = std::chrono::steady_clock;
  // due accumulates from one starting point, so sleep overshoots do not pile up. At --speed 2 a
  // delay of 300 ms adds 150000 µs.
  auto due = clock::now();
  bool stopped = false;
  for (const auto& event : recording.events) {
    due += std::chrono::microseconds(static_cast<int64_t>(event.delay_ms * 1000.0 / speed));
    // While filming, Ctrl-C ends the replay and still writes the film whole.
    while (film && !stopped && clock::now() < due) {
      stopped = stop_signal_came(stop);
      std::this_thread::sleep_until(std::min(due, clock::now() + std::chrono::milliseconds(50)));
    }
    if (stopped) break;
    std::this_thread::sleep_until(due);
    if (!player.play(event, error)) {
      std::fprintf(stderr, "%s:%d: error: %s\n", file.c_str(), event.line, error.c_str());
      return 1;
    }
    // Waiting for a settled screen must not hurry the events after it.
    if (event.kind >= rec::EventKind::mark) due = std::max(due, clock::now());
  }
  // Also runs after a Ctrl-C stop, so the film is finished and written.
  if (film && !film->finish(error)) return failed("replay", error);
  return 0;
}

int run_mark(const Args& args) {
  if (args.size() != 1 || !rec::valid_output_name(args[0]))
    return usage("mark", "needs a NAME of 1-64 letters, digits, '_', '.' or '-', not starting with '.'");
  platform::InputEvent mark;
  mark.kind = platform::InputKind::mark;
  mark.text = args[0];
  // The kind is set to mark so the journal stores the name as a mark. A 0 result is reported as no
  // recording running on this device.
  if (platform::journal_input(mark) == 0) {
    std::fputs("lumivale-ctl mark: no recording runs on this device (start lumivale-ctl record)\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace

bool is_recording_command(const std::string& command) {
  // Must name the same commands as run_recording_command; any other command reaching that function
  // runs as mark.
  return command == "record" || command == "replay" || command == "mark" || command == "screenrecord";
}

int run_recording_command(const std::string& command, const std::vector<std::string>& args) {
  if (command == "record") return run_record(args);
  if (command == "replay") return run_replay(args);
  if (command == "screenrecord") return run_screenrecord(args);
  return run_mark(args);
}

}  // namespace ctl
