// The program's half of the desktop window's inspector
// (platform/screen/inspector_overlay.h): the window posts where the mouse is
// and what was clicked; the answer is found here, on the program's thread,
// by the same lookup as lumivale-ctl inspect.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gfx/geometry.h"
#include "platform/screen/inspector_overlay.h"
#include "ui/element_report.h"

namespace lv {

class Application;

// Posted by the desktop window to the main window (wparam: the event,
// lparam: the point).
inline constexpr uint32_t kInspectorMessage = 0x0424;

// The outline and label for an element: its name, kind and rectangle, its
// place in the skin's source and its parents, nearest first. The label is
// at most `screen_width` wide.
platform::InspectorOverlay inspector_overlay(const ElementInspection& found, int screen_width);

// A hover shows the overlay of the element under the point (nothing while
// another program is in front); a pick prints the element's path,
// properties and tap line to `out`.
void answer_inspector(Application& application, platform::InspectorEvent event, Point screen,
                      std::FILE* out = stdout);

}  // namespace lv
