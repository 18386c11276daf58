// The element tree of the forms on screen, for people and scripts outside
// the program (lumivale-ctl tree): each element's name (its id, else the
// skin node it was loaded from), kind, rectangle on the screen, whether it is
// shown, the text it shows and, for state elements, the state.
#pragma once

#include <string>

#include "gfx/geometry.h"

namespace lv {

class Element;
class ElementFormStack;

// One JSON array of the open forms' root objects, bottom form first; each
// object has "id", "kind", "x", "y", "width", "height", "visible", "text",
// "state" (-1 for elements without states) and "children". Positions are the
// screen's: `origin` is where the forms' window starts on the screen (below
// the taskbar when the program runs in a window).
std::string describe_forms_json(const ElementFormStack& stack, Point origin = {});
// The same as indented lines: NAME KIND X,Y WxH shown|hidden ["TEXT"] [state=N].
std::string describe_forms_text(const ElementFormStack& stack, Point origin = {});

}  // namespace lv
