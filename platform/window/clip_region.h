// What of a window its own painting may cover: its rectangle less the raised
// input panel and, with style_clip_children, less its visible children, so
// that a parent repainting its picture leaves the controls on top alone.
#pragma once

#include <vector>

#include "platform/window/window.h"

namespace platform {

// Screen rectangles, not overlapping; empty for no window.
std::vector<Rect> paint_region(WindowHandle window);
// `a` less `b`: at most four rectangles.
std::vector<Rect> subtract_rect(const Rect& a, const Rect& b);

}  // namespace platform
