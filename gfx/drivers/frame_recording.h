// The recording mode: started when the trigger picture exists, it appends
// every frame as a numbered 16-bit bitmap ("00000.bmp", "00001.bmp", ...) to
// a zip archive, with the trigger picture drawn under a pressed pointer as
// its indicator: it grows in steps of 4 pixels to 1.5 times the picture's
// width, then settles at the width until the pointer is lifted. The
// archive's directory is written when the recording ends.
#pragma once

#include <memory>
#include <string_view>

#include "gfx/bitmap.h"
#include "gfx/drivers/frame_recorder.h"
#include "gfx/row_op.h"
#include "gfx/zip_writer.h"

namespace lv {

inline constexpr std::u16string_view kRecordTriggerPicture = u"/Temp/NelmRecordPicture.bmp";

class FrameRecording final : public FrameRecorder {
 public:
  // Null when the trigger is not a readable 16-bit bitmap or the archive
  // cannot be created.
  static std::unique_ptr<FrameRecording> start(std::u16string_view trigger_picture,
                                               std::u16string_view archive);

  void pointer_moved(int x, int y) override;
  void pointer_pressed(int x, int y) override;
  void pointer_released(int x, int y) override;
  void record(const FrameTarget& frame) override;

  int frames_written() const { return frames_; }
  int indicator_size() const { return size_; }

 private:
  FrameRecording(std::unique_ptr<Bitmap> picture, std::u16string_view archive);
  void draw_indicator(Bitmap& frame);

  std::unique_ptr<Bitmap> picture_;
  int start_size_ = 0;
  ZipWriter archive_;
  const RowOp* op_ = &translucency_op(0);
  int frames_ = 0;
  int x_ = 0;
  int y_ = 0;
  bool down_ = false;
  int size_ = 0;
  int target_ = 0;
};

// The program's recording: the trigger picture above and the archive
// "/Temp/" + the program file's name + ".zip".
// Null when the trigger picture is missing.
std::unique_ptr<FrameRecorder> start_program_recording();

}  // namespace lv
