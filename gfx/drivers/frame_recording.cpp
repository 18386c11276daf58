/*
 * Records every frame into a zip archive. start reads the trigger picture and opens the archive.
 * The pointer calls store the position and the press state. record draws the indicator into the
 * frame while the pointer is down, then appends the frame as the next numbered bitmap. The
 * indicator's size changes only inside record while the pointer is down, so after a release it
 * keeps its last size until the next press.
 */
#include "gfx/drivers/frame_recording.h"

#include <cstdio>

#include "base/log.h"
#include "base/paths.h"
#include "gfx/bmp.h"
#include "gfx/render_surface.h"

namespace lv {

std::unique_ptr<FrameRecording> FrameRecording::start(std::u16string_view trigger_picture,
                                                      std::u16string_view archive) {
  std::unique_ptr<Bitmap> picture = read_bmp_565_file(trigger_picture);
  // A picture with no width would give a zero start size and an empty source square, so it counts
  // as no trigger.
  if (!picture || picture->width() <= 0) return nullptr;
  std::unique_ptr<FrameRecording> recording(new FrameRecording(std::move(picture), archive));
  // The constructor opens the archive, and a failure there shows only through is_open. Returning
  // null destroys the half-made recording.
  if (!recording->archive_.is_open()) {
    log() << u"FrameRecording: cannot create " << archive << u"\n";
    return nullptr;
  }
  return recording;
}

// start_size_ is 1.5 times the picture's width, truncated: a 21-pixel picture gives 31.
FrameRecording::FrameRecording(std::unique_ptr<Bitmap> picture, std::u16string_view archive)
    : picture_(std::move(picture)),
      start_size_(static_cast<int>(picture_->width() * 3 * 0.5)),
      archive_(archive) {}

void FrameRecording::pointer_moved(int x, int y) {
  x_ = x;
  y_ = y;
}

void FrameRecording::pointer_pressed(int x, int y) {
  pointer_moved(x, y);
  down_ = true;
  target_ = start_size_;  // the size grows from where it was
}

void FrameRecording::pointer_released(int x, int y) {
  pointer_moved(x, y);
  down_ = false;
  target_ = 0;
}

void FrameRecording::draw_indicator(Bitmap& frame) {
  // The square is drawn at the size from before this frame's step. So the first frame after a
  // press from 0 draws nothing, and each later frame shows the previous step.
  const int drawn = size_;
  // Steps size_ 4 pixels toward target_, or snaps to it when it is less than 4 away.
  if (target_ - size_ >= 4)
    size_ += 4;
  else if (size_ - target_ >= 4)
    size_ -= 4;
  else
    size_ = target_;
  if (drawn > 0) {
    RenderSurface surface = RenderSurface::wrap(frame);
    const int half = static_cast<int>(drawn * 0.5);
    // The picture's top-left square, scaled.
    const int side = picture_->width();
    // Only the picture's top-left square, width by width, is the source. It is scaled to drawn by
    // drawn around the pointer and blended through the translucency op.
    blit_scaled(*picture_, surface, {x_ - half, y_ - half, drawn, drawn}, {0, 0, side, side}, *op_);
  }
  // With a 20-pixel picture the start size is 30, so the sizes run 4, 8, ... 28, then snap to 30.
  // The target then falls to 20, giving 26, 22, then 20, where the size stays.
  if (size_ >= start_size_) target_ = picture_->width();
  if (size_ < 0) size_ = 0;
}

void FrameRecording::record(const FrameTarget& frame) {
  if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
  Bitmap bitmap(frame.width, frame.height, static_cast<int>(frame.stride), frame.pixels);
  if (down_) draw_indicator(bitmap);
  char name[16];
  // Names are frames_ zero-padded to five digits, so frame 7 becomes 00007.bmp.
  std::snprintf(name, sizeof name, "%05d.bmp", frames_);
  std::u16string entry(name, name + std::char_traits<char>::length(name));
  // A lost frame is only logged, and its number is still used up, so later frames keep their own
  // numbers.
  if (!archive_.add_file(entry) || !write_bmp(bitmap, archive_))
    log() << u"FrameRecording: frame " << entry << u" lost\n";
  ++frames_;
}

std::unique_ptr<FrameRecorder> start_program_recording() {
  // The archive goes under /Temp/ and is named after the %app_name% expansion.
  return FrameRecording::start(kRecordTriggerPicture, u"/Temp/" + expand_path(u"%app_name%.zip"));
}

}  // namespace lv
