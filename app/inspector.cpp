/*
 * Builds the inspector's overlay for one element and answers the desktop window's hover and pick
 * events. inspector_overlay turns an ElementInspection into an outline given by its edges and a
 * label bitmap of 16-bit pixels, with one text line for each fact. answer_inspector finds the
 * element under a screen point, measured from the main window's client origin, and then either
 * shows that overlay or prints the element's report.
 */
#include "app/inspector.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game_base.h"
#include "platform/screen/screen.h"
#include "platform/text/text.h"
#include "platform/unicode.h"
#include "ui/element_form_stack.h"

namespace lv {
namespace {

constexpr uint16_t kLabelBackground = 0x10A2;  // near black
constexpr platform::TextColor kLabelInk{255, 255, 255};
constexpr platform::TextColor kLabelSource{255, 230, 0};
constexpr int kPad = 3;
constexpr size_t kMostParents = 5;

}  // namespace

platform::InspectorOverlay inspector_overlay(const ElementInspection& found, int screen_width) {
  platform::InspectorOverlay overlay;
  // The outline is given as edges, not as a size: a 30x40 rectangle at 10,20 becomes {10, 20, 40,
  // 60}.
  overlay.outline = {found.rect.x, found.rect.y, found.rect.x + found.rect.width,
                     found.rect.y + found.rect.height};
  std::vector<std::pair<std::string, platform::TextColor>> lines;
  // An empty name or kind prints as "-", so every first line has the same layout, for example "-
  // button 60x20 at 4,100".
  lines.emplace_back((found.name.empty() ? "-" : found.name) + " " + (found.kind.empty() ? "-" : found.kind) +
                         " " + std::to_string(found.rect.width) + "x" + std::to_string(found.rect.height) +
                         " at " + std::to_string(found.rect.x) + "," + std::to_string(found.rect.y),
                     kLabelInk);
  lines.emplace_back(found.source.empty() ? std::string("(no source map)") : found.source, kLabelSource);
  // Parents are read from the end of the path so that the nearest comes first. Only kMostParents
  // are listed: a path of 7 gives its last 5 lines and then "< ...".
  for (size_t i = 0; i < found.path.size() && i < kMostParents; ++i)
    lines.emplace_back("< " + found.path[found.path.size() - 1 - i], kLabelInk);
  if (found.path.size() > kMostParents) lines.emplace_back("< ...", kLabelInk);

  const platform::Font* font = platform::stock_font();
  // With no stock font, lines are 14 pixels high and every text width counts as 0, so the label is
  // only padding wide (6 pixels).
  const int line_height = font ? font->metrics().height : 14;
  int width = 0;
  for (const auto& [text, colour] : lines)
    width = std::max(width, font ? font->extent(platform::from_utf8(text)).width : 0);
  // The width is at least 1 and at most the screen width, or 1 when that width is not positive.
  // Longer lines are cut with the ellipsis: with the widest text at 200 and a 240-pixel screen,
  // the label is 206 wide.
  overlay.label_width = std::clamp(width + 2 * kPad, 1, std::max(1, screen_width));
  overlay.label_height = static_cast<int>(lines.size()) * line_height + 2 * kPad;
  overlay.label.assign(static_cast<size_t>(overlay.label_width) * overlay.label_height, kLabelBackground);
  // The row stride is label_width * 2 bytes, because each pixel of the label is two bytes.
  const platform::PixelBuffer target{overlay.label.data(), static_cast<size_t>(overlay.label_width) * 2,
                                     overlay.label_width, overlay.label_height};
  const platform::PixelRect all{0, 0, overlay.label_width, overlay.label_height};
  platform::TextStyle style;
  style.end_ellipsis = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Line i starts at kPad + i * line_height. With 14-pixel lines, the third line starts at 31,
    // and its box is inset by kPad on the left and right.
    const int top = kPad + static_cast<int>(i) * line_height;
    platform::draw_text(target, all, font, platform::from_utf8(lines[i].first),
                        {kPad, top, overlay.label_width - kPad, top + line_height}, style, lines[i].second);
  }
  return overlay;
}

void answer_inspector(Application& application, platform::InspectorEvent event, Point screen,
                      std::FILE* out) {
  if (event == platform::InspectorEvent::off) return;
  const platform::WindowHandle window = application.game_base().main_window();
  const auto* stack = dynamic_cast<const ElementFormStack*>(&application.form_stack());
  std::optional<ElementInspection> found;
  const platform::WindowHandle front = platform::get_foreground_window();
  // The element is only looked up when the form stack is element-based and the foreground window
  // is absent or belongs to this process. Otherwise found stays empty: a hover then passes an
  // empty overlay, and a pick prints the "nothing" line.
  if (stack && (!front || platform::window_process_id(front) == platform::window_process_id(window))) {
    const platform::Point at = platform::client_to_screen(window, {0, 0});
    found = inspect_element(*stack, screen, {at.x, at.y});
  }
  if (event == platform::InspectorEvent::hover) {
    platform::Screen& s = platform::Screen::instance();
    s.show_inspector_overlay(found ? inspector_overlay(*found, s.width()) : platform::InspectorOverlay{});
    return;
  }
  // A pick writes the report, then one more newline, then flushes, so a reader of `out` gets each
  // answer at once.
  const std::string text = found ? inspection_text(*found)
                                 : "nothing of Lumivale's forms at " + std::to_string(screen.x) + "," +
                                       std::to_string(screen.y) + "\n";
  std::fputs(text.c_str(), out);
  std::fputs("\n", out);
  std::fflush(out);
}

}  // namespace lv
