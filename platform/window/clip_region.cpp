/*
 * Computes a window's paint region by cutting holes out of its rectangle one after another.
 * subtract_rect splits a rectangle into full-width strips above and below the cut and side pieces
 * limited to the cut's rows, so the pieces never overlap. paint_region subtracts each hole from
 * every piece produced so far.
 */
#include "platform/window/clip_region.h"

#include <algorithm>

#include "platform/window/shell_ui.h"

namespace platform {

std::vector<Rect> subtract_rect(const Rect& a, const Rect& b) {
  const Rect cut{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
  // With no overlap, a is returned whole, or nothing at all when a is empty.
  if (cut.empty()) return a.empty() ? std::vector<Rect>{} : std::vector<Rect>{a};
  std::vector<Rect> out;
  if (cut.top > a.top) out.push_back({a.left, a.top, a.right, cut.top});
  if (cut.bottom < a.bottom) out.push_back({a.left, cut.bottom, a.right, a.bottom});
  if (cut.left > a.left) out.push_back({a.left, cut.top, cut.left, cut.bottom});
  if (cut.right < a.right) out.push_back({cut.right, cut.top, a.right, cut.bottom});
  return out;
}

std::vector<Rect> paint_region(WindowHandle window) {
  if (!is_window(window)) return {};
  std::vector<Rect> holes;
  // Hidden children cut nothing, and no child cuts anything unless the window has
  // style_clip_children.
  if (window_style(window) & style_clip_children) {
    for (const WindowHandle child : child_windows(window)) {
      if (is_window_visible(child)) holes.push_back(window_rect(child));
    }
  }
  // The raised input panel lies over every window.
  if (const InputPanelInfo panel = input_panel_info(); panel.shown) holes.push_back(panel.panel);
  std::vector<Rect> region{window_rect(window)};
  for (const Rect& hole : holes) {
    std::vector<Rect> next;
    for (const Rect& r : region) {
      for (const Rect& part : subtract_rect(r, hole)) next.push_back(part);
    }
    region = std::move(next);
  }
  return region;
}

}  // namespace platform
