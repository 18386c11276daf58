/*
 * Records the device screen into an animated picture. `start` rejects a file name without a known
 * animation format and opens the device's input journal. `run` then captures the screen at the
 * rate in the limits and draws the stylus mark from journal lines read since the last frame. Each
 * frame that differs from the previous one goes to an AnimationWriter, which is created from the
 * first capture's size. The loop ends on time, a stop request or the size bound, and the finished
 * bytes are written to the host file in one piece.
 */
#include "tools/screen_recorder.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "platform/screen/device_input.h"
#include "tools/host_file.h"

namespace ctl {

std::unique_ptr<ScreenRecorder> ScreenRecorder::start(const std::filesystem::path& file,
                                                      ScreenRecordLimits limits, std::string& error) {
  const auto format = animation_format_for(file);
  if (!format) {
    error = "the file's name must end in .webp or .gif";
    return nullptr;
  }
  auto journal = platform::InputJournal::start(&error);
  if (!journal) return nullptr;
  return std::unique_ptr<ScreenRecorder>(new ScreenRecorder(file, *format, limits, std::move(journal)));
}

// Treats each `read()` as returning the journal from its start and skips the first
// `journal_lines_` entries. Only lines added since the last call are handled, and only the last
// stylus line decides the position.
void ScreenRecorder::follow_stylus() {
  const std::vector<platform::JournalLine> lines = journal_->read();
  for (; journal_lines_ < lines.size(); ++journal_lines_) {
    std::istringstream words(lines[journal_lines_].event);
    std::string action;
    int x = 0, y = 0;
    // A line that is not "down", "move" or "up" followed by two integers is skipped, but the
    // counter still passes it, so it is never parsed again.
    if (!(words >> action >> x >> y) || (action != "down" && action != "move" && action != "up")) continue;
    stylus_x_ = x;
    stylus_y_ = y;
    // "up" keeps the last position and clears `touching_`, while `touched_since_frame_` stays set
    // so the next frame still shows the tap.
    touching_ = action != "up";
    touched_since_frame_ = true;
  }
}

bool ScreenRecorder::run(const std::function<bool()>& stop, std::string& error) {
  using clock = std::chrono::steady_clock;
  // One frame period in microseconds; fps 10 gives 100000 µs, fps 30 gives 33333 µs.
  const auto interval = std::chrono::microseconds(1'000'000 / limits_.fps);
  const auto started = clock::now();
  const auto until = started + std::chrono::seconds(limits_.seconds);
  std::unique_ptr<AnimationWriter> writer;
  std::vector<uint16_t> previous;
  auto due = started;
  std::string capture_error;
  // Set only when the size bound ends the loop, so the message below is printed for that case
  // alone.
  bool bounded = false;
  while (clock::now() < until && !stop()) {
    platform::ScreenPicture screen;
    if (platform::capture_screen(screen, &capture_error)) {
      follow_stylus();
      // A tap between two frames is still shown once.
      if (touching_ || touched_since_frame_)
        draw_stylus_mark(screen.pixels, screen.width, screen.height, stylus_x_, stylus_y_);
      touched_since_frame_ = false;
      if (!writer) writer = AnimationWriter::create(format_, screen.width, screen.height);
      if (screen.pixels != previous) {
        const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - started).count();
        // The first frame is stamped 0 ms and later ones with the elapsed time since start. A
        // frame equal to the previous one is never passed to the writer.
        if (!writer->add(screen.width, screen.height, screen.pixels, frames_ == 0 ? 0 : at, error))
          return false;
        ++frames_;
        previous = std::move(screen.pixels);
      }
      if (writer->bytes_so_far() >= limits_.max_bytes) {
        bounded = true;
        break;
      }
    }
    due += interval;
    const auto now = clock::now();
    if (due < now) due = now;  // a slow capture drops frames, never hurries the next
    // Capped at `until`, so the last wait never runs past the recording's end.
    std::this_thread::sleep_until(std::min(due, until));
  }
  // The writer exists only once a capture has succeeded. `capture_error` then holds the last
  // capture failure.
  if (!writer) {
    error = "no frame could be taken: " + capture_error;
    return false;
  }
  if (bounded)
    std::fprintf(stderr, "lumivale-ctl: the recording reached %zu MiB and stopped there\n",
                 limits_.max_bytes >> 20);
  const auto end = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - started).count();
  std::string bytes;
  // The total length is at least 1 ms, even when the loop ended at once.
  if (!writer->finish(std::max<int64_t>(end, 1), bytes, error)) return false;
  return write_host_file_whole(file_.string(), bytes, error);
}

void draw_stylus_mark(std::vector<uint16_t>& pixels, int width, int height, int x, int y) {
  constexpr int kOuter = 8, kInner = 5;
  for (int dy = -kOuter; dy <= kOuter; ++dy)
    for (int dx = -kOuter; dx <= kOuter; ++dx) {
      const int px = x + dx, py = y + dy, d2 = dx * dx + dy * dy;
      if (px < 0 || py < 0 || px >= width || py >= height || d2 > kOuter * kOuter) continue;
      if (d2 >= (kOuter - 2) * (kOuter - 2))
        pixels[static_cast<size_t>(py) * width + px] = 0xFFFF;  // white rim
      else if (d2 >= kInner * kInner)
        pixels[static_cast<size_t>(py) * width + px] = 0x0000;  // dark ring
    }
}

}  // namespace ctl
