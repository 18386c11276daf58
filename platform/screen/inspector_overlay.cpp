/*
 * Draws the inspector's outline and label into a copy of a frame, and carries inspector events to
 * a program. It does this by posting to a window and message number that were set beforehand. The
 * target is held in two atomics. The message is stored before the window, so a poster that loads
 * the new window then loads a message at least that new.
 */
#include "platform/screen/inspector_overlay.h"

#include <algorithm>
#include <atomic>

namespace platform {
namespace {

std::atomic<WindowHandle> target_window{0};
std::atomic<uint32_t> target_message{0};

// Clips the rectangle to the frame. When top is not below bottom, the loop simply does not run.
void fill(uint16_t* frame, int width, int height, int left, int top, int right, int bottom, uint16_t colour) {
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, width), bottom = std::min(bottom, height);
  if (left >= right) return;  // wholly beside the frame
  for (int y = top; y < bottom; ++y)
    std::fill(frame + static_cast<size_t>(y) * width + left, frame + static_cast<size_t>(y) * width + right,
              colour);
}

// A one-pixel frame `inset` pixels inside the rectangle.
void frame_rect(uint16_t* frame, int width, int height, const Rect& r, int inset, uint16_t colour) {
  // For a rectangle from 10 to 20 with inset 1, the edges run from 11 to 19. Each of the four
  // fills is one pixel thick.
  const int l = r.left + inset, t = r.top + inset, ri = r.right - inset, b = r.bottom - inset;
  if (ri <= l || b <= t) return;
  fill(frame, width, height, l, t, ri, t + 1, colour);
  fill(frame, width, height, l, b - 1, ri, b, colour);
  fill(frame, width, height, l, t, l + 1, b, colour);
  fill(frame, width, height, ri - 1, t, ri, b, colour);
}

}  // namespace

void draw_inspector_overlay(const InspectorOverlay& overlay, uint16_t* frame, int width, int height) {
  if (!frame || width <= 0 || height <= 0) return;
  const Rect& r = overlay.outline;
  if (!r.empty()) {
    frame_rect(frame, width, height, r, 0, kInspectorLight);
    frame_rect(frame, width, height, r, 1, kInspectorDark);
  }
  const int lw = overlay.label_width, lh = overlay.label_height;
  // The label is drawn only when its pixel count equals exactly width times height.
  if (lw <= 0 || lh <= 0 || overlay.label.size() != static_cast<size_t>(lw) * static_cast<size_t>(lh)) return;
  // Below the outline, else above it, else at the bottom of the frame.
  int top = r.empty() ? 0 : r.bottom + 1;
  // For example, with height 320, an outline whose bottom is 300, and a label 30 high: top is 301,
  // but 331 exceeds 320, so top becomes r.top - 31. If that is negative, top becomes 290, which is
  // the frame's bottom.
  if (!r.empty() && top + lh > height) top = r.top - 1 - lh;
  if (top < 0) top = std::max(0, height - lh);
  // The label is shifted left to fit in the frame. A label wider than the frame starts at 0 and is
  // cut off by copy.
  const int left = std::clamp(r.empty() ? 0 : r.left, 0, std::max(0, width - lw));
  for (int y = 0; y < lh && top + y < height; ++y) {
    const int copy = std::min(lw, width - left);
    if (copy <= 0) break;
    std::copy_n(overlay.label.data() + static_cast<size_t>(y) * lw, copy,
                frame + static_cast<size_t>(top + y) * width + left);
  }
}

void set_inspector_target(WindowHandle window, uint32_t message) {
  target_message.store(message);
  target_window.store(window);
}

bool post_inspector_event(InspectorEvent event, int x, int y) {
  const WindowHandle window = target_window.load();
  if (!window) return false;
  // x keeps its low 16 bits and y sits above it. inspector_point sign-extends each half, so a
  // point such as (-1, 5) comes back unchanged.
  const auto point =
      static_cast<LParam>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF));
  return post_message(window, target_message.load(), static_cast<WParam>(event), point);
}

Point inspector_point(LParam lparam) {
  const auto v = static_cast<uint32_t>(lparam);
  return {static_cast<int>(static_cast<int16_t>(v & 0xFFFF)),
          static_cast<int>(static_cast<int16_t>(v >> 16))};
}

}  // namespace platform
