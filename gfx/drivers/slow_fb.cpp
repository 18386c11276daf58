/*
 * Puts two memory buffers in front of a slow framebuffer driver and writes to the framebuffer only
 * the 32-bit words that changed. In kept mode the program always draws into buffer 0, and buffer 1
 * is kept equal to the screen. In flipped mode the buffers alternate on each present, so the other
 * buffer holds the frame drawn last time. When the buffer size is not a whole number of scan
 * blocks, no buffers are made: drawn_ stays null and lock and present pass straight through to the
 * slow driver.
 */
#include "gfx/drivers/slow_fb.h"

#include <cstring>

#include "gfx/drivers/change_scan.h"
#include "gfx/drivers/display.h"

namespace lv {
namespace {

// Writes each run of changed words to the framebuffer; with a kept buffer
// the previous frame takes the run too, so that it stays the screen's copy.
class WriteRuns final : public ChangedRuns {
 public:
  WriteRuns(VideoDriver& slow, uint32_t* screen, const uint32_t* now, uint32_t* before)
      : slow_(slow), screen_(screen), now_(now), before_(before) {}
  // first and count are word indices. The same offsets are used for the framebuffer, since both
  // buffers have the slow driver's pitch and height.
  void changed(size_t first, size_t count) override {
    slow_.write_words(screen_ + first, now_ + first, count);
    if (before_) std::memcpy(before_ + first, now_ + first, count * sizeof(uint32_t));
    // Counts only the words that were actually written, for words_written.
    written += count;
  }
  size_t written = 0;

 private:
  VideoDriver& slow_;
  uint32_t* screen_;
  const uint32_t* now_;
  uint32_t* before_;
};

}  // namespace

bool SlowFB::initialize(platform::WindowHandle window, const DisplayParameters& requested,
                        const VideoInfo& info) {
  if (!slow_->initialize(window, requested, info)) return false;
  const size_t bytes = static_cast<size_t>(slow_->height()) * static_cast<size_t>(slow_->pitch());
  const bool native =
      requested.orientation == kAnyOrientation || requested.orientation == slow_->orientation();
  // Keeping needs a copy swap effect and no turn; otherwise the two buffers alternate.
  keep_ = requested.swap_effect == kSwapCopy && native;
  if (bytes == 0 || bytes % kScanBlockBytes != 0) {
    // Blocks would run past the end: everything goes to the framebuffer.
    describe(slow_->width(), slow_->height(), slow_->pitch(), slow_->orientation(), slow_->buffer_kind());
    return true;
  }
  for (int i = 0; i < 2; ++i) {
    buffers_[i] = AlignedBuffer(bytes);
    if (!buffers_[i].data()) return false;
    // Each view uses the slow driver's own pitch, so buffer words line up one to one with
    // framebuffer words.
    views_[i] = std::make_unique<Bitmap>(slow_->width(), slow_->height(), slow_->pitch(), buffers_[i].data());
  }
  current_ = 0;
  // The framebuffer's contents are unknown, so the first present writes the whole buffer.
  everything_ = true;
  drawn_ = views_[0].get();
  describe(slow_->width(), slow_->height(), slow_->pitch(), slow_->orientation(),
           keep_ ? BufferKind::kept : BufferKind::flipped);
  set_update_rect({0, 0, width(), height()});
  return true;
}

void SlowFB::set_update_rect(const Rect& rect) {
  VideoDriver::set_update_rect(rect);
  slow_->set_update_rect(rect);
}

Bitmap* SlowFB::lock() {
  Bitmap* framebuffer = slow_->lock();
  // When unbuffered, or when the framebuffer cannot be locked, the framebuffer's bitmap (or null)
  // is returned as it is.
  if (!buffered() || !framebuffer) return framebuffer;
  return drawn_;
}

void SlowFB::unlock_and_present(int flags) {
  if (!buffered()) {
    slow_->unlock_and_present(flags);
    return;
  }
  Bitmap* framebuffer = slow_->lock();
  if (!framebuffer) return;
  auto* screen = reinterpret_cast<uint32_t*>(framebuffer->pixels());
  const uint32_t* now = words(current_);
  // before holds the previous frame: the screen copy when kept, or the buffer drawn last time when
  // flipped.
  uint32_t* before = words(1 - current_);
  const size_t total = buffers_[current_].size() / sizeof(uint32_t);
  const Rect& r = update_rect();
  // kPresentAll, like the first present, writes every word without comparing. In kept mode it also
  // refreshes the screen copy.
  if (everything_ || (flags & kPresentAll)) {
    slow_->write_words(screen, now, total);
    words_written_ += total;
    if (keep_) std::memcpy(before, now, total * sizeof(uint32_t));
  } else if (r.width > 0 && r.height > 0) {
    // The update area's bytes, widened to whole blocks (the buffers are a
    // whole number of blocks long).
    const size_t row_bytes = static_cast<size_t>(pitch());
    // Worked example with 64-byte blocks, pitch 480 and r = {10, 2, 20, 3}: first = (960 + 20) /
    // 64 = 15 and last = (1920 + 60 + 63) / 64 = 31. The end byte is rounded up, and every byte of
    // the rows in between is compared too.
    const size_t first =
        (static_cast<size_t>(r.y) * row_bytes + static_cast<size_t>(r.x) * 2) / kScanBlockBytes;
    const size_t last = (static_cast<size_t>(r.y + r.height - 1) * row_bytes +
                         static_cast<size_t>(r.x + r.width) * 2 + kScanBlockBytes - 1) /
                        kScanBlockBytes;
    // The screen copy is updated only in kept mode. In flipped mode the buffer drawn next is the
    // program's to overwrite.
    WriteRuns runs(*slow_, screen, now, keep_ ? before : nullptr);
    scan_changed_words(now, before, first, last, runs);
    words_written_ += runs.written;
  }
  everything_ = false;
  slow_->unlock_and_present(flags);
  // When flipped, the program next draws into the other buffer, and this frame becomes the one
  // compared against.
  if (!keep_) {
    current_ = 1 - current_;
    drawn_ = views_[current_].get();
  }
}

}  // namespace lv
