// Frame recording, as the frame sees it: while the trigger picture
// "/Temp/NelmRecordPicture.bmp" exists at start, every frame goes into an
// archive with a growing and shrinking indicator under the pointer. The
// graphics subsystem installs the maker; without one nothing is recorded.
#pragma once

#include <cstdint>
#include <memory>

#include "app/frame_target.h"

namespace lv {

class FrameRecorder {
 public:
  virtual ~FrameRecorder() = default;
  virtual void pointer_moved(int x, int y) = 0;
  virtual void pointer_pressed(int x, int y) = 0;
  virtual void pointer_released(int x, int y) = 0;
  // Draws the indicator into the frame (while the pointer is down) and
  // appends the frame to the archive.
  virtual void record(const FrameTarget& frame) = 0;
};

// Null when recording is off (no trigger picture, or it is not a 16-bit
// bitmap).
using FrameRecorderMaker = std::unique_ptr<FrameRecorder> (*)();
void set_frame_recorder_maker(FrameRecorderMaker maker);
// Null without a maker or when the maker finds no trigger.
std::unique_ptr<FrameRecorder> make_frame_recorder();

}  // namespace lv
