/*
 * Turns the element trees of the open forms into reports: a JSON or indented-text dump of every
 * form, the element a screen point lands on, and a full inspection of that element with a command
 * line that taps it. Every walk goes through for_each_part, which hands over an element's children
 * with the parent's placement and then its drawn parts with a placement that moves them to where
 * they are drawn. facts_of gathers what each report prints. Hit testing (find_hit, element_at)
 * feeds inspect_element, and tap_line reuses it to check that a tap by id reaches the same
 * element.
 */
#include "ui/element_report.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "platform/unicode.h"
#include "skin/properties.h"
#include "ui/button_element.h"
#include "ui/element_form_stack.h"
#include "ui/form.h"
#include "ui/multinode_element.h"
#include "ui/text_element.h"

namespace lv {

namespace {

// What every report prints of one element; `state` stays -1 unless the element is a
// MultiNodeElement.
struct Facts {
  std::string name, kind, text;
  int32_t x = 0, y = 0;
  long state = -1;
};

// `shift` moves an element drawn away from its laid-out place (an icon on
// its page) to where it shows; `hidden` marks parts out of sight.
struct PartPlacement {
  // Added to the laid-out position; roots start with the window origin as their shift.
  Point shift;
  bool hidden = false;
  Point origin;  // the forms' window on the screen
};

// Calls `visit` for each child, then for each drawn part with its placement.
template <class Visit>
void for_each_part(const Element& e, PartPlacement place, Visit&& visit) {
  // Children share the parent's placement unchanged, so a hidden or shifted subtree stays hidden
  // or shifted all the way down.
  for (size_t i = 0; i < e.child_count(); ++i) visit(*e.child(i), place);
  e.visit_drawn_parts([&](const Element& part, Point at, bool in_sight) {
    // The new shift maps the part's layout position to its drawn one on the screen: a part laid
    // out at x 10 but drawn at 40, with origin 0, gets shift 30 and is reported at 10 + 30 = 40.
    visit(part, PartPlacement{{at.x - part.x() + place.origin.x, at.y - part.y() + place.origin.y},
                              place.hidden || !in_sight,
                              place.origin});
  });
}

Facts facts_of(const Element& e) {
  Facts f;
  // The id wins over the skin node name; only when both are empty does the root fallback below
  // apply.
  f.name = platform::to_utf8(e.id().empty() ? e.node_name() : e.id());
  if (f.name.empty() && e.parent() == nullptr) {
    // A nameless root without a parent takes its form's node name, so each top-level entry has a
    // name when its form has one.
    if (const auto* root = dynamic_cast<const ScreenRoot*>(&e); root && root->form())
      f.name = platform::to_utf8(root->form()->node_name());
  }
  f.kind = platform::to_utf8(e.kind());
  if (const auto* text = dynamic_cast<const TextElement*>(&e)) f.text = platform::to_utf8(text->text());
  // An element that is both kinds ends with the button text, since this check runs last.
  if (const auto* button = dynamic_cast<const ButtonElement*>(&e))
    f.text = platform::to_utf8(button->button_text());
  if (const auto* multi = dynamic_cast<const MultiNodeElement*>(&e))
    f.state = static_cast<long>(multi->current_state());
  // Layout places every element in screen coordinates.
  f.x = e.x();
  f.y = e.y();
  return f;
}

// Empty when the element has no skin record or the record gives no position.
std::string source_of(const Element& e) {
  const SourcePosition at = source_position_of(e.skin_record());
  return at ? at.text() : std::string();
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

void json_of(const Element& e, PartPlacement place, bool sources, std::string& out) {
  const Facts f = facts_of(e);
  char numbers[160];
  // The buffer holds five ints and the longest boolean word with room to spare.
  std::snprintf(numbers, sizeof numbers, "\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,\"visible\":%s,",
                f.x + place.shift.x, f.y + place.shift.y, e.width(), e.height(),
                e.on_screen() && !place.hidden ? "true" : "false");
  out += "{\"id\":" + json_string(f.name) + ",\"kind\":" + json_string(f.kind) + "," + numbers +
         "\"text\":" + json_string(f.text) + ",\"state\":" + std::to_string(f.state) + ",";
  if (sources) out += "\"source\":" + json_string(source_of(e)) + ",";
  out += "\"children\":[";
  bool first = true;
  for_each_part(e, place, [&](const Element& child, PartPlacement at) {
    // std::exchange returns the old flag, so the comma goes before every child but the first.
    if (!std::exchange(first, false)) out += ",";
    json_of(child, at, sources, out);
  });
  out += "]}";
}

void text_of(const Element& e, PartPlacement place, int depth, bool sources, std::string& out) {
  const Facts f = facts_of(e);
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %d,%d %dx%d %s", f.x + place.shift.x, f.y + place.shift.y,
                e.width(), e.height(), e.on_screen() && !place.hidden ? "shown" : "hidden");
  // Two spaces per depth level; children are written at depth + 1 right after their parent's line.
  out.append(static_cast<size_t>(depth) * 2, ' ');
  out += (f.name.empty() ? "-" : f.name) + " " + (f.kind.empty() ? "-" : f.kind) + numbers;
  if (!f.text.empty()) out += " " + json_string(f.text);
  if (f.state >= 0) out += " state=" + std::to_string(f.state);
  if (sources)
    if (const std::string at = source_of(e); !at.empty()) out += " @ " + at;
  out += "\n";
  for_each_part(e, place,
                [&](const Element& child, PartPlacement at) { text_of(child, at, depth + 1, sources, out); });
}

}  // namespace

std::string describe_forms_json(const ElementFormStack& stack, Point origin, bool sources) {
  std::string out = "[";
  for (size_t i = 0; i < stack.size(); ++i) {
    if (i) out += ",";
    // Each root starts with the origin as its shift, turning layout coordinates into screen ones.
    json_of(*stack.root_at(i), PartPlacement{origin, false, origin}, sources, out);
  }
  return out + "]\n";
}

std::string describe_forms_text(const ElementFormStack& stack, Point origin, bool sources) {
  std::string out;
  for (size_t i = 0; i < stack.size(); ++i)
    text_of(*stack.root_at(i), PartPlacement{origin, false, origin}, 0, sources, out);
  return out;
}

namespace {

Rect placed_rect(const Element& e, const PartPlacement& place) {
  return {e.x() + place.shift.x, e.y() + place.shift.y, e.width(), e.height()};
}

bool shown_at(const Element& e, const PartPlacement& place) {
  return e.on_screen() && !place.hidden;
}

// Pre-order like lumivale-ctl's search by id: a match's own parts are not searched.
void collect_named(const Element& e, PartPlacement place, const std::string& name,
                   std::vector<std::pair<const Element*, Rect>>& out) {
  // Hidden elements and everything under them are never matched, so the count below covers only
  // what can be tapped.
  if (!shown_at(e, place)) return;
  if (facts_of(e).name == name) {
    out.emplace_back(&e, placed_rect(e, place));
    return;
  }
  for_each_part(e, place,
                [&](const Element& child, PartPlacement at) { collect_named(child, at, name, out); });
}

// Only letters, digits and _ - . # / : may stand bare; an empty word is never safe, so it comes
// out as ''.
bool shell_safe(const std::string& text) {
  for (unsigned char c : text)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '#' || c == '/' || c == ':'))
      return false;
  return !text.empty();
}

std::string shell_word(const std::string& text) {
  if (shell_safe(text)) return text;
  std::string out = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// "lumivale-ctl tap --id NAME[#N]" when that finds this element and its
// centre reaches it; else the point itself.
std::string tap_line(const ElementFormStack& stack, const ElementHit& hit, Point screen, Point origin) {
  const std::string point = "lumivale-ctl tap " + std::to_string(screen.x) + " " + std::to_string(screen.y);
  const std::string name = facts_of(*hit.element).name;
  if (name.empty()) return point;
  std::vector<std::pair<const Element*, Rect>> matches;
  // Searches from the top form down and stops at the first form with any match, so the #N index
  // counts within that form only.
  for (size_t i = stack.size(); i-- > 0 && matches.empty();)
    collect_named(*stack.root_at(i), PartPlacement{origin, false, origin}, name, matches);
  for (size_t k = 0; k < matches.size(); ++k) {
    if (matches[k].first != hit.element) continue;
    const Rect r = matches[k].second;
    // Tapping the centre of the match must land on the element or something inside it (its path);
    // an element covered at its centre falls back to the point tap. For a rect at 100,200 of 50x20
    // the centre is 125,210.
    const auto centre = element_at(stack, {r.x + r.width / 2, r.y + r.height / 2}, origin);
    if (!centre || std::find(centre->path.begin(), centre->path.end(), hit.element) == centre->path.end())
      return point;
    // The index is 1-based in pre-order; a unique name needs none.
    const std::string id = matches.size() == 1 ? name : name + "#" + std::to_string(k + 1);
    return "lumivale-ctl tap --id " + shell_word(id);
  }
  return point;
}

std::string summary(const Element& e) {
  const Facts f = facts_of(e);
  std::string out = (f.name.empty() ? "-" : f.name) + " " + (f.kind.empty() ? "-" : f.kind);
  if (const std::string at = source_of(e); !at.empty()) out += " @ " + at;
  return out;
}

}  // namespace

namespace {

// Depth first, the last drawn first; an element made by code that shows
// nothing (no kind, no record, nothing of its own under the point: a frame
// hook over the whole form) passes the point on, as it passes a tap on.
bool find_hit(const Element& e, PartPlacement place, Point screen, ElementHit& hit) {
  // The path grows as the walk descends and is popped again on a miss, so when the walk succeeds
  // it runs from the root to the hit.
  hit.path.push_back(&e);
  hit.path_rects.push_back(placed_rect(e, place));
  std::vector<std::pair<const Element*, PartPlacement>> under;
  for_each_part(e, place, [&](const Element& child, PartPlacement at) {
    if (shown_at(child, at) && placed_rect(child, at).contains(screen)) under.emplace_back(&child, at);
  });
  // Drawn parts come after the children and are drawn over them.
  for (auto it = under.rbegin(); it != under.rend(); ++it)
    if (find_hit(*it->first, it->second, screen, hit)) return true;
  // An element is a hit when nothing under it is, if it is the root or shows something (a kind or
  // a skin record); otherwise it is taken off the path and its earlier siblings get their turn.
  if (hit.path.size() == 1 || !e.kind().empty() || e.skin_record()) return true;
  hit.path.pop_back();
  hit.path_rects.pop_back();
  return false;
}

}  // namespace

std::optional<ElementHit> element_at(const ElementFormStack& stack, Point screen, Point origin) {
  // Only the top form receives taps, so only its root is tested.
  if (stack.size() == 0) return std::nullopt;
  const Element& root = *stack.root_at(stack.size() - 1);
  const PartPlacement place{origin, false, origin};
  if (!shown_at(root, place) || !placed_rect(root, place).contains(screen)) return std::nullopt;
  ElementHit hit;
  // The root always ends on the path because find_hit accepts a path of length one, so back() is
  // valid.
  find_hit(root, place, screen, hit);
  hit.element = hit.path.back();
  hit.rect = hit.path_rects.back();
  return hit;
}

std::optional<ElementInspection> inspect_element(const ElementFormStack& stack, Point screen, Point origin) {
  const auto hit = element_at(stack, screen, origin);
  if (!hit) return std::nullopt;
  const Element& e = *hit->element;
  const Facts f = facts_of(e);
  ElementInspection out;
  out.name = f.name;
  out.kind = f.kind;
  out.text = f.text;
  out.rect = hit->rect;
  out.source = source_of(e);
  // The hit element itself is left out of `path`; only its ancestors are summarised.
  for (size_t i = 0; i + 1 < hit->path.size(); ++i) out.path.push_back(summary(*hit->path[i]));
  if (const NodeRecord record = e.skin_record()) {
    const SkinFile& file = *record.file();
    // Attributes are listed type by type, in the record's order within each type.
    for (size_t t = 0; t < skin_format::kAttrTypeCount; ++t) {
      const auto type = static_cast<AttrType>(t);
      for (size_t i = 0; i < record.attribute_count(type); ++i)
        out.properties.push_back(file.attribute_text(type, file.attribute(record, type, i)));
    }
  }
  out.tap = tap_line(stack, *hit, screen, origin);
  return out;
}

std::string inspection_text(const ElementInspection& found) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %d,%d %dx%d", found.rect.x, found.rect.y, found.rect.width,
                found.rect.height);
  std::string out =
      (found.name.empty() ? "-" : found.name) + " " + (found.kind.empty() ? "-" : found.kind) + numbers;
  if (!found.text.empty()) out += " " + json_string(found.text);
  out += "\n";
  out += "source: " + (found.source.empty() ? std::string("(the skin does not say)") : found.source) + "\n";
  out += "path:\n";
  // Each ancestor is indented two more spaces than its parent, starting at two.
  for (size_t i = 0; i < found.path.size(); ++i) out += std::string(2 + 2 * i, ' ') + found.path[i] + "\n";
  out += "properties:\n";
  for (const std::string& p : found.properties) out += "  " + p + "\n";
  out += "tap: " + found.tap + "\n";
  return out;
}

std::string inspection_json(const ElementInspection& found) {
  auto list = [](const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + json_string(items[i]);
    return out + "]";
  };
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,", found.rect.x,
                found.rect.y, found.rect.width, found.rect.height);
  return "{\"id\":" + json_string(found.name) + ",\"kind\":" + json_string(found.kind) + "," + numbers +
         "\"text\":" + json_string(found.text) + ",\"source\":" + json_string(found.source) +
         ",\"path\":" + list(found.path) + ",\"properties\":" + list(found.properties) +
         ",\"tap\":" + json_string(found.tap) + "}\n";
}

}  // namespace lv
