// The element tree of the forms on screen, for people and scripts outside
// the program (lumivale-ctl tree): each element's name (its id, else the
// skin node it was loaded from), kind, rectangle on the screen, whether it is
// shown, the text it shows and, for state elements, the state.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gfx/geometry.h"

namespace lv {

class Element;
class ElementFormStack;

// One JSON array of the open forms' root objects, bottom form first; each
// object has "id", "kind", "x", "y", "width", "height", "visible", "text",
// "state" (-1 for elements without states) and "children". Positions are the
// screen's: `origin` is where the forms' window starts on the screen (below
// the taskbar when the program runs in a window). With `sources`, each object
// also has "source", where its node is in the skin's source ("default.xml:412",
// empty when the skin does not say).
std::string describe_forms_json(const ElementFormStack& stack, Point origin = {}, bool sources = false);
// The same as indented lines: NAME KIND X,Y WxH shown|hidden ["TEXT"] [state=N]
// [@ SOURCE].
std::string describe_forms_text(const ElementFormStack& stack, Point origin = {}, bool sources = false);

// The element a tap at a screen point lands on, the way the program hands a
// pointer down: in the top form, the deepest shown element whose rectangle
// holds the point, the last drawn first (a page's icons and a list's rows
// before the children under them).
struct ElementHit {
  const Element* element = nullptr;
  Rect rect;                         // on the screen
  std::vector<const Element*> path;  // the form's root first, the element last
  std::vector<Rect> path_rects;      // each one's rectangle on the screen
};
std::optional<ElementHit> element_at(const ElementFormStack& stack, Point screen, Point origin = {});

// Everything a skin author wants of the element at a point.
struct ElementInspection {
  std::string name, kind, text;
  Rect rect;
  std::string source;                   // "default.xml:412", or empty
  std::vector<std::string> path;        // "NAME KIND [@ SOURCE]", the root first, without the element
  std::vector<std::string> properties;  // the node's attributes as the skin gives them
  std::string tap;                      // the lumivale-ctl command whose tap reaches it
};
std::optional<ElementInspection> inspect_element(const ElementFormStack& stack, Point screen,
                                                 Point origin = {});
// As lumivale-ctl inspect prints it; "" when nothing is there.
std::string inspection_text(const ElementInspection& found);
std::string inspection_json(const ElementInspection& found);

}  // namespace lv
