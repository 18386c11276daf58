// What the device shows, recorded as an animated picture (lumivale-ctl
// screenrecord, replay --video): the screen of the program in front, taken
// at a steady rate with its real timing, the stylus drawn where it touches
// (from the device's input journal). A frame equal to the one before only
// lengthens it.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/input_journal.h"
#include "tools/animation_writer.h"

namespace ctl {

struct ScreenRecordLimits {
  int fps = 10;                         // 1 to 30
  int seconds = 10;                     // 1 to 600
  size_t max_bytes = size_t{64} << 20;  // the file stops growing here
};

class ScreenRecorder {
 public:
  // Starts listening to the device's input; null with `error` when the file's
  // name asks for no known format or the device's journal cannot be made.
  static std::unique_ptr<ScreenRecorder> start(const std::filesystem::path& file, ScreenRecordLimits limits,
                                               std::string& error);

  // Takes frames until `stop` holds (asked between frames), the time is up or
  // the size bound is reached, then writes the file whole. False with `error`
  // when no frame could be taken or the file not written.
  bool run(const std::function<bool()>& stop, std::string& error);
  // How many distinct frames went into the file.
  int frames() const { return frames_; }

 private:
  ScreenRecorder(std::filesystem::path file, AnimationFormat format, ScreenRecordLimits limits,
                 std::unique_ptr<platform::InputJournal> journal)
      : file_(std::move(file)), format_(format), limits_(limits), journal_(std::move(journal)) {}
  void follow_stylus();

  std::filesystem::path file_;
  AnimationFormat format_;
  ScreenRecordLimits limits_;
  std::unique_ptr<platform::InputJournal> journal_;
  size_t journal_lines_ = 0;
  bool touching_ = false;
  bool touched_since_frame_ = false;
  int stylus_x_ = 0;
  int stylus_y_ = 0;
  int frames_ = 0;
};

// Draws the stylus mark (a ring, light outside and dark inside, seen on any
// skin) centred on x, y, clipped to the picture.
void draw_stylus_mark(std::vector<uint16_t>& pixels, int width, int height, int x, int y);

}  // namespace ctl
