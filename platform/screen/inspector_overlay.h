// The desktop window's element inspector. A host key (F12) turns it on: the
// window then tells the program where the mouse is, the program answers with
// what to show over the element under it (an outline and a label), and a
// click goes to the program as a pick instead of a tap. The overlay is drawn
// over the frame the window shows only; the device's screen and screenshots
// never see it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/window.h"

namespace platform {

struct InspectorOverlay {
  Rect outline;  // on the screen; empty: nothing outlined
  int label_width = 0;
  int label_height = 0;
  std::vector<uint16_t> label;  // RGB565 rows, label_width * label_height
};

// Outline colours: light and dark, so that one shows on any picture.
inline constexpr uint16_t kInspectorLight = 0xFFE0;  // yellow
inline constexpr uint16_t kInspectorDark = 0x0000;

// Draws the overlay into `frame` (a copy of the screen's picture, `width` x
// `height`, rows of `width` pixels): the outline's edge in the light colour
// with a dark line inside it, the label below the outline, or above it when
// there is no room, kept on the frame. Everything is clipped to the frame.
void draw_inspector_overlay(const InspectorOverlay& overlay, uint16_t* frame, int width, int height);

// What the inspector tells the program, as a message posted to the window
// set here: wparam the event, lparam the screen point (x | y << 16).
enum class InspectorEvent : uint64_t { off = 0, hover = 1, pick = 2 };
void set_inspector_target(WindowHandle window, uint32_t message);
// Posts the event to the target; false without one.
bool post_inspector_event(InspectorEvent event, int x, int y);
// The point of an event's lparam.
Point inspector_point(LParam lparam);

}  // namespace platform
