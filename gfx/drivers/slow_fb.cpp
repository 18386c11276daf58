#include "gfx/drivers/slow_fb.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "gfx/drivers/display.h"

namespace lv {
namespace {

constexpr size_t kBlock = 64;
constexpr size_t kWordsPerBlock = kBlock / 4;

// Whether the two 64-byte blocks hold the same bytes.
inline bool same_block(const uint32_t* a, const uint32_t* b) {
#if defined(__SSE2__)
  const auto* x = reinterpret_cast<const __m128i*>(a);
  const auto* y = reinterpret_cast<const __m128i*>(b);
  const __m128i d0 = _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(x), _mm_loadu_si128(y)),
                                  _mm_xor_si128(_mm_loadu_si128(x + 1), _mm_loadu_si128(y + 1)));
  const __m128i d1 = _mm_or_si128(_mm_xor_si128(_mm_loadu_si128(x + 2), _mm_loadu_si128(y + 2)),
                                  _mm_xor_si128(_mm_loadu_si128(x + 3), _mm_loadu_si128(y + 3)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(d0, d1), _mm_setzero_si128())) == 0xFFFF;
#else
  return std::memcmp(a, b, kBlock) == 0;
#endif
}

}  // namespace

bool SlowFB::initialize(platform::WindowHandle window, const DisplayParameters& requested,
                        const VideoInfo& info) {
  if (!slow_->initialize(window, requested, info)) return false;
  const size_t bytes = static_cast<size_t>(slow_->height()) * static_cast<size_t>(slow_->pitch());
  const bool native =
      requested.orientation == kAnyOrientation || requested.orientation == slow_->orientation();
  keep_ = requested.swap_effect == kSwapCopy && native;
  if (bytes == 0 || bytes % kBlock != 0) {
    // Blocks would run past the end: everything goes to the framebuffer.
    describe(slow_->width(), slow_->height(), slow_->pitch(), slow_->orientation(), slow_->buffer_kind());
    return true;
  }
  for (auto& b : buffers_) b.assign(bytes / 4, 0);
  current_ = 0;
  everything_ = true;
  drawn_ = std::make_unique<Bitmap>(slow_->width(), slow_->height(), slow_->pitch(), buffers_[0].data());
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
  if (!buffered() || !framebuffer) return framebuffer;
  return drawn_.get();
}

void SlowFB::unlock_and_present(int flags) {
  if (!buffered()) {
    slow_->unlock_and_present(flags);
    return;
  }
  Bitmap* framebuffer = slow_->lock();
  if (!framebuffer) return;
  auto* screen = reinterpret_cast<uint32_t*>(framebuffer->pixels());
  const uint32_t* now = buffers_[current_].data();
  uint32_t* before = buffers_[1 - current_].data();
  const size_t row_bytes = static_cast<size_t>(pitch());
  const Rect all{0, 0, width(), height()};
  const Rect& r = (everything_ || (flags & kPresentAll)) ? all : update_rect();
  if (everything_ || (flags & kPresentAll)) {
    slow_->write_words(screen, now, buffers_[current_].size());
    words_written_ += buffers_[current_].size();
    if (keep_) std::memcpy(before, now, buffers_[current_].size() * 4);
  } else if (r.width > 0 && r.height > 0) {
    // The update area's bytes, widened to whole blocks (the buffers are a
    // whole number of blocks long).
    const size_t first = (static_cast<size_t>(r.y) * row_bytes + static_cast<size_t>(r.x) * 2) / kBlock;
    const size_t last = (static_cast<size_t>(r.y + r.height - 1) * row_bytes +
                         static_cast<size_t>(r.x + r.width) * 2 + kBlock - 1) /
                        kBlock;
    for (size_t block = first; block < last; ++block) {
      const size_t w0 = block * kWordsPerBlock;
      if (same_block(now + w0, before + w0)) continue;
      for (size_t w = w0; w < w0 + kWordsPerBlock; ++w) {
        if (now[w] == before[w]) continue;
        size_t end = w + 1;
        while (end < w0 + kWordsPerBlock && now[end] != before[end]) ++end;
        slow_->write_words(screen + w, now + w, end - w);
        words_written_ += end - w;
        if (keep_) std::memcpy(before + w, now + w, (end - w) * 4);
        w = end;
      }
    }
  }
  everything_ = false;
  slow_->unlock_and_present(flags);
  if (!keep_) {
    current_ = 1 - current_;
    drawn_ = std::make_unique<Bitmap>(width(), height(), pitch(), buffers_[current_].data());
  }
}

}  // namespace lv
