#include "ui/element_report.h"

#include <cstdio>
#include <utility>

#include "platform/unicode.h"
#include "ui/button_element.h"
#include "ui/element_form_stack.h"
#include "ui/form.h"
#include "ui/multinode_element.h"
#include "ui/text_element.h"

namespace lv {

namespace {

struct Facts {
  std::string name, kind, text;
  int32_t x = 0, y = 0;
  long state = -1;
};

// `shift` moves an element drawn away from its laid-out place (an icon on
// its page) to where it shows; `hidden` marks parts out of sight.
struct PartPlacement {
  Point shift;
  bool hidden = false;
  Point origin;  // the forms' window on the screen
};

// Calls `visit` for each child, then for each drawn part with its placement.
template <class Visit>
void for_each_part(const Element& e, PartPlacement place, Visit&& visit) {
  for (size_t i = 0; i < e.child_count(); ++i) visit(*e.child(i), place);
  e.visit_drawn_parts([&](const Element& part, Point at, bool in_sight) {
    visit(part, PartPlacement{{at.x - part.x() + place.origin.x, at.y - part.y() + place.origin.y},
                              place.hidden || !in_sight,
                              place.origin});
  });
}

Facts facts_of(const Element& e) {
  Facts f;
  f.name = platform::to_utf8(e.id().empty() ? e.node_name() : e.id());
  if (f.name.empty() && e.parent() == nullptr) {
    if (const auto* root = dynamic_cast<const ScreenRoot*>(&e); root && root->form())
      f.name = platform::to_utf8(root->form()->node_name());
  }
  f.kind = platform::to_utf8(e.kind());
  if (const auto* text = dynamic_cast<const TextElement*>(&e)) f.text = platform::to_utf8(text->text());
  if (const auto* button = dynamic_cast<const ButtonElement*>(&e))
    f.text = platform::to_utf8(button->button_text());
  if (const auto* multi = dynamic_cast<const MultiNodeElement*>(&e))
    f.state = static_cast<long>(multi->current_state());
  // Layout places every element in screen coordinates.
  f.x = e.x();
  f.y = e.y();
  return f;
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

void json_of(const Element& e, PartPlacement place, std::string& out) {
  const Facts f = facts_of(e);
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,\"visible\":%s,",
                f.x + place.shift.x, f.y + place.shift.y, e.width(), e.height(),
                e.on_screen() && !place.hidden ? "true" : "false");
  out += "{\"id\":" + json_string(f.name) + ",\"kind\":" + json_string(f.kind) + "," + numbers +
         "\"text\":" + json_string(f.text) + ",\"state\":" + std::to_string(f.state) + ",\"children\":[";
  bool first = true;
  for_each_part(e, place, [&](const Element& child, PartPlacement at) {
    if (!std::exchange(first, false)) out += ",";
    json_of(child, at, out);
  });
  out += "]}";
}

void text_of(const Element& e, PartPlacement place, int depth, std::string& out) {
  const Facts f = facts_of(e);
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %d,%d %dx%d %s", f.x + place.shift.x, f.y + place.shift.y,
                e.width(), e.height(), e.on_screen() && !place.hidden ? "shown" : "hidden");
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += (f.name.empty() ? "-" : f.name) + " " + (f.kind.empty() ? "-" : f.kind) + numbers;
  if (!f.text.empty()) out += " " + json_string(f.text);
  if (f.state >= 0) out += " state=" + std::to_string(f.state);
  out += "\n";
  for_each_part(e, place,
                [&](const Element& child, PartPlacement at) { text_of(child, at, depth + 1, out); });
}

}  // namespace

std::string describe_forms_json(const ElementFormStack& stack, Point origin) {
  std::string out = "[";
  for (size_t i = 0; i < stack.size(); ++i) {
    if (i) out += ",";
    json_of(*stack.root_at(i), PartPlacement{origin, false, origin}, out);
  }
  return out + "]\n";
}

std::string describe_forms_text(const ElementFormStack& stack, Point origin) {
  std::string out;
  for (size_t i = 0; i < stack.size(); ++i)
    text_of(*stack.root_at(i), PartPlacement{origin, false, origin}, 0, out);
  return out;
}

}  // namespace lv
