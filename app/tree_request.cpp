/*
 * Answers a copied-data request. Its first character picks text or JSON, with or without sources,
 * or an inspection at a point, and the rest names the answer file. The answer comes from the
 * element form stack, with coordinates offset by the window's screen origin. It is written to a
 * file beside the target, which then replaces the target.
 */
#include "app/tree_request.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/game_base.h"
#include "platform/files.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "ui/element_form_stack.h"
#include "ui/element_report.h"

namespace lv {

bool answer_tree_request(Application& application, const platform::CopyData& request) {
  // The size must cover at least two UTF-16 units (the format letter and one path character), and
  // more than 2048 bytes is refused. An odd byte count drops its last byte.
  if (!request.data || request.size < 2 * sizeof(char16_t) || request.size > 2048) return false;
  const std::u16string payload(static_cast<const char16_t*>(request.data), request.size / sizeof(char16_t));
  const char16_t format = payload.front();
  std::u16string path = payload.substr(1);
  const bool json = format == u'j' || format == u'J' || format == u'I';
  std::optional<Point> point;
  if (format == u'i' || format == u'I') {
    // For "i12,34|out", the head "12,34" gives x 12 and y 34. Any character after the numbers
    // makes sscanf return 3, and the request is refused.
    const std::string head = platform::to_utf8(path.substr(0, path.find(u'|')));
    int x = 0, y = 0;
    char end = 0;
    if (path.find(u'|') == std::u16string::npos || std::sscanf(head.c_str(), "%d,%d%c", &x, &y, &end) != 2)
      return false;
    point = Point{x, y};
    path = path.substr(path.find(u'|') + 1);
  } else if (format != u'j' && format != u't' && format != u'J' && format != u'T') {
    return false;
  }
  if (path.empty()) return false;
  std::string answer;
  // The console taps in screen coordinates: the tree gives the same, also
  // when the program runs in a window below the taskbar.
  const platform::Point at = platform::client_to_screen(application.game_base().main_window(), {0, 0});
  const Point origin{at.x, at.y};
  const auto* stack = dynamic_cast<const ElementFormStack*>(&application.form_stack());
  if (point) {
    // Nothing at the point: an empty answer.
    if (const auto found = stack ? inspect_element(*stack, *point, origin) : std::nullopt)
      answer = json ? inspection_json(*found) : inspection_text(*found);
  } else if (stack) {
    // Upper-case J and T also include sources.
    const bool sources = format == u'J' || format == u'T';
    answer =
        json ? describe_forms_json(*stack, origin, sources) : describe_forms_text(*stack, origin, sources);
  } else {
    answer = json ? "[]\n" : "";
  }
  // Written beside and renamed: the reader never sees half an answer.
  const std::u16string beside = path + u".new";
  if (!platform::write_whole_file(beside, answer.data(), answer.size())) return false;
  return platform::replace_file(beside, path);
}

}  // namespace lv
