#include "ui/element_report.h"

#include <cstdio>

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

void json_of(const Element& e, std::string& out) {
  const Facts f = facts_of(e);
  char numbers[160];
  std::snprintf(numbers, sizeof numbers, "\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,\"visible\":%s,", f.x,
                f.y, e.width(), e.height(), e.on_screen() ? "true" : "false");
  out += "{\"id\":" + json_string(f.name) + ",\"kind\":" + json_string(f.kind) + "," + numbers +
         "\"text\":" + json_string(f.text) + ",\"state\":" + std::to_string(f.state) + ",\"children\":[";
  for (size_t i = 0; i < e.child_count(); ++i) {
    if (i) out += ",";
    json_of(*e.child(i), out);
  }
  out += "]}";
}

void text_of(const Element& e, int depth, std::string& out) {
  const Facts f = facts_of(e);
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %d,%d %dx%d %s", f.x, f.y, e.width(), e.height(),
                e.on_screen() ? "shown" : "hidden");
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += (f.name.empty() ? "-" : f.name) + " " + (f.kind.empty() ? "-" : f.kind) + numbers;
  if (!f.text.empty()) out += " " + json_string(f.text);
  if (f.state >= 0) out += " state=" + std::to_string(f.state);
  out += "\n";
  for (size_t i = 0; i < e.child_count(); ++i) text_of(*e.child(i), depth + 1, out);
}

}  // namespace

std::string describe_forms_json(const ElementFormStack& stack) {
  std::string out = "[";
  for (size_t i = 0; i < stack.size(); ++i) {
    if (i) out += ",";
    json_of(*stack.root_at(i), out);
  }
  return out + "]\n";
}

std::string describe_forms_text(const ElementFormStack& stack) {
  std::string out;
  for (size_t i = 0; i < stack.size(); ++i) text_of(*stack.root_at(i), 0, out);
  return out;
}

}  // namespace lv
