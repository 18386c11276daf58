/*
 * Keeps a drawing target together with its clip, and counts in a process-wide total how many
 * pixels all surfaces hold. Every change of target goes through set_target, which subtracts the
 * old bitmap's pixels and adds the new one's. ClipScope narrows the clip and raises a depth
 * counter; recreating, adopting or releasing the target is fatal while that depth is non-zero.
 */
#include "gfx/render_surface.h"

#include <algorithm>
#include <utility>

#include "base/fatal.h"

namespace lv {

namespace {

int64_t g_pixel_count = 0;

int64_t pixels_of(const Bitmap* bitmap) {
  return bitmap ? static_cast<int64_t>(bitmap->width()) * bitmap->height() : 0;
}

}  // namespace

RenderSurface::RenderSurface() = default;

RenderSurface::RenderSurface(Size size) {
  recreate(size);
}

RenderSurface::~RenderSurface() {
  // Subtracts directly, without set_target; the owned bitmap is freed afterwards by the member's
  // destructor.
  g_pixel_count -= pixels_of(target_);
}

RenderSurface::RenderSurface(RenderSurface&& other) noexcept {
  swap(other);
}

RenderSurface& RenderSurface::operator=(RenderSurface&& other) noexcept {
  // The old contents of *this end up in the temporary, whose destructor takes their pixels off the
  // total.
  RenderSurface(std::move(other)).swap(*this);
  return *this;
}

RenderSurface RenderSurface::wrap(Bitmap& bitmap) {
  RenderSurface surface;
  surface.set_target(&bitmap, nullptr);
  surface.clip_ = {0, 0, bitmap.width(), bitmap.height()};
  return surface;
}

int64_t RenderSurface::pixel_count() {
  return g_pixel_count;
}

void RenderSurface::check_no_clip() const {
  if (clip_depth_ != 0) fatal_report(u"RenderSurface::recreate", u"Clip is in effect, cannot resize");
}

void RenderSurface::set_target(Bitmap* target, std::unique_ptr<Bitmap> owned) {
  g_pixel_count -= pixels_of(target_);
  owned_ = std::move(owned);
  target_ = target;
  g_pixel_count += pixels_of(target_);
}

bool RenderSurface::recreate(Size size) {
  // For example, an owned 100 x 50 bitmap asked for 100 x 50 returns false; with no owned bitmap
  // (even while a wrapped one is the target), only 0 x 0 is skipped.
  if (owned_ ? owned_->size() == size : size == Size{}) return false;
  check_no_clip();
  set_target(nullptr, nullptr);  // the old pixels go before the new ones come
  std::unique_ptr<Bitmap> bitmap = MemoryBitmap::create(size);
  Bitmap* raw = bitmap.get();
  set_target(raw, std::move(bitmap));
  // A failed allocation leaves no target and an empty clip.
  clip_ = raw ? Rect{0, 0, raw->width(), raw->height()} : Rect{};
  return true;
}

void RenderSurface::adopt(std::unique_ptr<Bitmap> bitmap) {
  check_no_clip();
  Bitmap* raw = bitmap.get();
  set_target(raw, std::move(bitmap));
  // Keeps the clip's top-left corner; for example, a clip at x 10 on a 100-wide bitmap gets width
  // 90.
  clip_.width = (raw ? raw->width() : 0) - clip_.x;
  clip_.height = (raw ? raw->height() : 0) - clip_.y;
}

std::unique_ptr<Bitmap> RenderSurface::release() {
  check_no_clip();
  std::unique_ptr<Bitmap> bitmap = std::move(owned_);
  set_target(nullptr, nullptr);
  // A width of -x puts right() at 0, so the clip is empty.
  clip_.width = -clip_.x;
  clip_.height = -clip_.y;
  return bitmap;
}

void RenderSurface::swap(RenderSurface& other) noexcept {
  std::swap(clip_, other.clip_);
  std::swap(clip_depth_, other.clip_depth_);
  std::swap(target_, other.target_);
  std::swap(owned_, other.owned_);
}

Size RenderSurface::size() const {
  return target_ ? target_->size() : Size{};
}

void RenderSurface::set_clip(const Rect& requested) {
  const Size s = size();
  clip_ = requested.intersected({0, 0, s.width, s.height});
}

ClipScope::ClipScope(RenderSurface& surface, Point position, Size size)
    : surface_(surface), saved_(surface.clip_) {
  ++surface_.clip_depth_;
  // The destructor restores the exact saved clip, so nested scopes must end in reverse order of
  // creation.
  surface_.set_clip(saved_.intersected(make_rect(position, size)));
}

ClipScope::~ClipScope() {
  surface_.set_clip(saved_);
  --surface_.clip_depth_;
}

}  // namespace lv
