/*
 * Keeps an append-only, tab-separated record of program runs and builds the task list of live
 * programs. record_program_run appends one line per run while holding an exclusive flock, so
 * writers in several processes do not interleave. program_runs reads back at most the first 4 MiB
 * of the record, and parse_program_runs splits that text into ProgramRun entries. running_programs
 * pairs each device process with a visible, unowned top-level window, preferring the foreground
 * one.
 */
#include "platform/programs/running_programs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/device.h"
#include "platform/screen/device_input.h"
#include "platform/unicode.h"
#include "platform/window/window.h"

namespace platform {
namespace {

// Tabs and line breaks become spaces so that a field can never split a record line or shift its
// columns.
std::string field(std::u16string_view text) {
  std::string s = to_utf8(text);
  for (char& c : s)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return s;
}

// 4u << 20 is 4 MiB, the most program_runs reads, counted from the start of the file.
constexpr size_t kMaxRecordBytes = 4u << 20;  // older runs beyond this are not read

}  // namespace

// The whole line goes out in one write to an O_APPEND descriptor while the lock is held. A short
// write, no device, or a file that cannot be opened all return false.
bool record_program_run(const ProgramRun& run) {
  Device* device = Device::current();
  if (!device) return false;
  const std::string line =
      std::to_string(run.pid) + "\t" + field(run.program) + "\t" + field(run.command_line) + "\n";
  const auto file = device->system_dir() / "program_runs.log";
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::flock(fd, LOCK_EX);
  const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::flock(fd, LOCK_UN);
  ::close(fd);
  return ok;
}

// A line needs two tabs, and the text before the first must be digits that fit a uint32_t, or the
// line is dropped. Further tabs stay in the command line, so "12\tA\tB\tC" gives pid 12, program A
// and command line "B\tC". A last line without a newline is still read.
std::vector<ProgramRun> parse_program_runs(std::string_view text) {
  std::vector<ProgramRun> out;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t a = line.find('\t');
    const size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
    if (b == std::string_view::npos) continue;
    ProgramRun run;
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + a, run.pid);
    if (ec != std::errc() || ptr != line.data() + a) continue;
    run.program = from_utf8(line.substr(a + 1, b - a - 1));
    run.command_line = from_utf8(line.substr(b + 1));
    out.push_back(std::move(run));
  }
  return out;
}

// A missing file leaves gcount at 0 and so gives an empty list. The buffer is sized to the cap
// first, then cut to the bytes actually read.
std::vector<ProgramRun> program_runs() {
  Device* device = Device::current();
  if (!device) return {};
  std::ifstream in(device->system_dir() / "program_runs.log", std::ios::binary);
  std::string text(kMaxRecordBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return parse_program_runs(text);
}

// The foreground window is read once, so every entry's flag is compared with the same window. For
// each process, the first visible, unowned window found is taken, and a later one replaces it only
// when it is the foreground window. Processes without such a window are left out, and the output
// keeps the order of device_processes.
std::vector<RunningProgram> running_programs() {
  const auto windows = top_level_windows();
  const WindowHandle front = get_foreground_window();
  std::vector<RunningProgram> out;
  for (const DeviceProcess& p : device_processes()) {
    RunningProgram r;
    r.pid = p.process_id;
    r.program = p.module;
    bool found = false;
    for (const auto& w : windows) {
      if (w.process_id != p.process_id || !w.visible || w.owner) continue;
      // The window in front speaks for its process; else its first one.
      if (found && w.window != front) continue;
      r.class_name = w.class_name;
      r.title = w.title;
      r.foreground = w.window == front;
      found = true;
    }
    if (!found) continue;  // a process without a window of its own to show
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace platform
