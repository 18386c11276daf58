// Frame recording, as the frame sees it: while the trigger picture
// "/Temp/NelmRecordPicture.bmp" exists at start, every frame goes into an
// archive with a growing and shrinking indicator under the pointer
// (FrameRecording in frame_recording.h).
#pragma once

#include <cstdint>
#include <memory>

#include "base/frame_target.h"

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

}  // namespace lv
