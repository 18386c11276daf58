/*
 * Draws the on-screen keyboard inside the panel rectangle that input_panel_info reports, and turns
 * stylus strokes on it into typed characters. keys() rebuilds the key rectangles on every call
 * from the current panel size, so painting and hit-testing always agree, and both give nothing
 * while the panel is down. input_panel_takes keeps one flag across a stroke: the press decides
 * whether the stroke is the panel's and types the key under it through route_characters, and later
 * events of that stroke get the same answer.
 */
#include "platform/window/input_panel.h"

#include <array>
#include <string_view>
#include <vector>

#include "platform/screen/screen.h"
#include "platform/text/text.h"
#include "platform/window/edit_control.h"
#include "platform/window/shell_ui.h"

namespace platform {
namespace {

// Four rows of keys; the last row ends in backspace and return, then space.
constexpr std::array<std::u16string_view, 5> kRows = {u"1234567890", u"qwertyuiop", u"asdfghjkl\b",
                                                      u"zxcvbnm.\r", u" "};
// Colours are 16-bit pixels, matching the uint16_t buffer that paint_input_panel fills and passes
// on with a stride of two bytes per pixel.
constexpr uint16_t kPanel = 0xC618;  // light grey
constexpr uint16_t kKey = 0xFFFF;
constexpr uint16_t kEdge = 0x8410;

struct Key {
  Rect rect;  // screen
  char16_t c;
};

// Rows share the panel's height equally and keys are a tenth of its width, with shorter rows
// centred. For a 240x80 panel: row height 16 and cell 24, so the nine-key row is indented (240 -
// 216) / 2 = 12, and the space bar spans 48..192.
std::vector<Key> keys() {
  const InputPanelInfo info = input_panel_info();
  std::vector<Key> out;
  if (!info.shown || info.panel.empty()) return out;
  const Rect& p = info.panel;
  const int row_height = p.height() / static_cast<int>(kRows.size());
  const int cell = p.width() / 10;
  for (size_t r = 0; r < kRows.size(); ++r) {
    const std::u16string_view row = kRows[r];
    const int top = p.top + static_cast<int>(r) * row_height;
    if (row == u" ") {  // the space bar, in the middle
      out.push_back({{p.left + 2 * cell, top, p.left + 8 * cell, top + row_height}, u' '});
      continue;
    }
    const int indent = (p.width() - cell * static_cast<int>(row.size())) / 2;
    for (size_t i = 0; i < row.size(); ++i) {
      const int left = p.left + indent + static_cast<int>(i) * cell;
      out.push_back({{left, top, left + cell, top + row_height}, row[i]});
    }
  }
  return out;
}

// Each call overwrites the one-character buffer, so a single-character view has to be used before
// the next call, as paint_input_panel does.
std::u16string_view label(char16_t c) {
  static char16_t one[2] = {};
  if (c == 8) return u"<-";
  if (c == u'\r') return u"ok";
  if (c == u' ') return u"space";
  one[0] = c;
  return {one, 1};
}

// Set by the press of a stroke and cleared by its release (action 2), so moves in between go where
// the press went.
bool g_stroke_in_panel = false;

}  // namespace

std::optional<char16_t> input_panel_key_at(Point screen) {
  for (const Key& k : keys()) {
    if (k.rect.contains(screen)) return k.c;
  }
  return std::nullopt;
}

void paint_input_panel() {
  const InputPanelInfo info = input_panel_info();
  if (!info.shown || info.panel.empty()) return;
  const Rect& p = info.panel;
  const int w = p.width(), h = p.height();
  std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, kPanel);
  const PixelBuffer target{pixels.data(), static_cast<size_t>(w) * 2, w, h};
  TextStyle centred;
  centred.halign = TextHAlign::center;
  centred.valign = TextVAlign::center;
  for (const Key& k : keys()) {
    // Each key is drawn in panel-relative coordinates, shrunk by one pixel on every side so that
    // neighbouring keys keep a gap between their outlines.
    const Rect r{k.rect.left - p.left + 1, k.rect.top - p.top + 1, k.rect.right - p.left - 1,
                 k.rect.bottom - p.top - 1};
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const bool edge = y == r.top || y == r.bottom - 1 || x == r.left || x == r.right - 1;
        pixels[static_cast<size_t>(y) * w + x] = edge ? kEdge : kKey;
      }
    }
    const PixelRect box{r.left, r.top, r.right, r.bottom};
    draw_text(target, box, stock_font(), label(k.c), box, centred, {0, 0, 0});
  }
  Screen& screen = Screen::instance();
  screen.copy_in(p.left, p.top, pixels.data(), static_cast<size_t>(w) * 2, w, h, p);
  screen.present();
}

namespace detail {

// Action 0 is the press. A press inside the panel but outside every key is still taken, and types
// nothing.
bool input_panel_takes(int action, Point screen) {
  if (action == 0) {
    const InputPanelInfo info = input_panel_info();
    g_stroke_in_panel = info.shown && info.panel.contains(screen);
    if (!g_stroke_in_panel) return false;
    if (const auto c = input_panel_key_at(screen)) route_characters(std::u16string(1, *c));
    return true;
  }
  const bool taken = g_stroke_in_panel;
  if (action == 2) g_stroke_in_panel = false;
  return taken;
}

}  // namespace detail
}  // namespace platform
