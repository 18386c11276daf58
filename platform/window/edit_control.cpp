/*
 * Implements a text field window. The caret, the password character and the horizontal scroll are
 * kept per window in a map behind a mutex, while the text itself is the window text. The window
 * procedure creates this state on create and erases it on destroy. Character and key messages edit
 * the text, store the caret, set the window text and send the parent an edit_changed command.
 * Painting draws the caret's line into an off-screen RGB565 buffer inside a frame and scrolls so
 * that the caret stays visible.
 */
#include "platform/window/edit_control.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/input_journal.h"
#include "platform/keys.h"
#include "platform/screen/screen.h"
#include "platform/text/text.h"
#include "platform/unicode.h"
#include "platform/window/window_ipc.h"
#include "platform/window/window_state.h"

namespace platform {
namespace {

constexpr int kPadding = 2;
constexpr uint16_t kPaper = 0xFFFF;
constexpr uint16_t kFrame = 0x8410;  // mid grey
constexpr uint16_t kInk = 0x0000;

// caret is an index in UTF-16 code units into the window text. A password of 0 means the text is
// shown as it is.
struct EditState {
  int caret = 0;
  char16_t password = 0;
  int scroll = 0;  // pixels of the text left of the visible part
};

std::mutex edits_mutex;
std::map<WindowHandle, EditState>& edits() {
  static auto* map = new std::map<WindowHandle, EditState>;  // used until the last window goes
  return *map;
}

// operator[] inserts a default state, so reading a window that has no entry creates one.
EditState get_state(WindowHandle window) {
  std::lock_guard lock(edits_mutex);
  return edits()[window];
}
void put_state(WindowHandle window, const EditState& s) {
  std::lock_guard lock(edits_mutex);
  edits()[window] = s;
}

// What the field shows: the text, or one password character per character.
std::u16string shown_text(WindowHandle window, const EditState& s) {
  std::u16string text = window_text(window);
  if (s.password) text.assign(text.size(), s.password);
  return text;
}

// The command's wparam packs the notification in the high 16 bits and the control id in the low
// 16. The id is 0 when no local record is found.
void notify_parent(WindowHandle window) {
  const WindowHandle parent = parent_window(window);
  if (!parent) return;
  int id = 0;
  {
    std::lock_guard lock(detail::state().mutex);
    if (detail::WindowRecord* r = detail::find_local(window)) id = r->control_id;
  }
  send_message(parent, msg::command, (WParam{edit_changed} << 16) | static_cast<uint16_t>(id),
               static_cast<LParam>(window));
}

void on_character(WindowHandle window, char16_t c) {
  EditState s = get_state(window);
  std::u16string text = window_text(window);
  // The caret is clamped because the window text can change without this code moving the caret.
  s.caret = std::clamp(s.caret, 0, static_cast<int>(text.size()));
  const auto at = static_cast<size_t>(s.caret);
  if (c == 8) {
    if (at == 0) return;
    // A line break goes as a whole.
    const size_t n = at >= 2 && text[at - 2] == u'\r' && text[at - 1] == u'\n' ? 2 : 1;
    text.erase(at - n, n);
    s.caret -= static_cast<int>(n);
  } else if (c == u'\r') {
    if (!(window_style(window) & style_edit_multiline)) return;  // single line: return does nothing
    text.insert(at, u"\r\n");
    s.caret += 2;
  } else if (c >= 0x20) {
    text.insert(at, 1, c);
    s.caret += 1;
  } else {
    return;
  }
  put_state(window, s);
  set_window_text(window, text);
  notify_parent(window);
}

void on_key(WindowHandle window, uint32_t key) {
  EditState s = get_state(window);
  std::u16string text = window_text(window);
  const int length = static_cast<int>(text.size());
  s.caret = std::clamp(s.caret, 0, length);
  bool changed = false;
  switch (key) {
    case vk::left:
      s.caret = std::max(0, s.caret - 1);
      break;
    case vk::right:
      s.caret = std::min(length, s.caret + 1);
      break;
    case vk::home:
    // Up and down jump to the start and end of the whole text, not to a neighbouring line.
    case vk::up:
      s.caret = 0;
      break;
    case vk::end:
    case vk::down:
      s.caret = length;
      break;
    case vk::del:
      // Delete removes one code unit, so unlike backspace it can split a "\r\n" pair.
      if (s.caret < length) {
        text.erase(static_cast<size_t>(s.caret), 1);
        changed = true;
      }
      break;
    default:
      return;
  }
  put_state(window, s);
  if (changed) {
    set_window_text(window, text);
    notify_parent(window);
  }
  // Every handled key repaints, caret moves included.
  invalidate_window(window);
}

void place_caret_at(WindowHandle window, int x) {
  EditState s = get_state(window);
  const std::u16string shown = shown_text(window, s);
  std::vector<int> ends;
  // ends[i] is used as the x where character i ends, measured from the start of the shown text.
  stock_font()->extent(shown, -1, &ends);
  // The tap is turned into text coordinates by removing the padding and adding back the
  // scrolled-off width.
  const int target = x - kPadding + s.scroll;
  int caret = 0;
  int start = 0;
  for (size_t i = 0; i < ends.size(); ++i) {
    // Example: character 0 ends at 8. A tap at 3 is left of its midpoint 4, so the caret stays at
    // 0; a tap at 5 gives caret 1.
    if (target < (start + ends[i]) / 2) break;  // left half of the character
    caret = static_cast<int>(i) + 1;
    start = ends[i];
  }
  s.caret = caret;
  put_state(window, s);
  invalidate_window(window);
}

void paint(WindowHandle window) {
  const Rect area = client_rect(window);
  const int w = area.width(), h = area.height();
  if (w <= 0 || h <= 0) return;
  EditState s = get_state(window);
  std::u16string shown = shown_text(window, s);
  // One line is shown: a multi-line field shows the line of the caret.
  s.caret = std::clamp(s.caret, 0, static_cast<int>(shown.size()));
  // Example: for "ab\r\ncd" with the caret at 5, rfind from 4 finds '\n' at 3, so the line starts
  // at 4. The search below finds no '\r', so the line is "cd" and the caret is at 1 within it.
  size_t line_start = shown.rfind(u'\n', s.caret > 0 ? static_cast<size_t>(s.caret - 1) : 0);
  line_start =
      line_start == std::u16string::npos || static_cast<int>(line_start) >= s.caret ? 0 : line_start + 1;
  size_t line_end = shown.find(u'\r', line_start);
  if (line_end == std::u16string::npos) line_end = shown.size();
  const std::u16string line = shown.substr(line_start, line_end - line_start);
  const int caret_in_line =
      std::clamp(s.caret - static_cast<int>(line_start), 0, static_cast<int>(line.size()));

  const Font* font = stock_font();
  std::vector<int> ends;
  if (font) font->extent(line, -1, &ends);
  // The caret sits at the end of the character before it, or at 0 at the start of the line.
  const int caret_x = caret_in_line > 0 && !ends.empty() ? ends[static_cast<size_t>(caret_in_line - 1)] : 0;
  // Keep the caret inside the field.
  const int inner = std::max(1, w - 2 * kPadding - 1);
  // Example: with inner 50, caret_x 80 and scroll 0, the scroll becomes 30 and the caret is drawn
  // 50 pixels in from the padding.
  if (caret_x - s.scroll > inner) s.scroll = caret_x - inner;
  if (caret_x < s.scroll) s.scroll = caret_x;
  put_state(window, s);

  std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, kPaper);
  for (int x = 0; x < w; ++x)
    pixels[static_cast<size_t>(x)] = pixels[static_cast<size_t>(h - 1) * w + x] = kFrame;
  for (int y = 0; y < h; ++y)
    pixels[static_cast<size_t>(y) * w] = pixels[static_cast<size_t>(y) * w + w - 1] = kFrame;
  const PixelBuffer target{pixels.data(), static_cast<size_t>(w) * 2, w, h};
  const PixelRect inside{1, 1, w - 1, h - 1};
  TextStyle style;
  style.valign = TextVAlign::center;
  // The 4096-pixel box, shifted left by the scroll, keeps the text from being cut or aligned to
  // the field. The inside clip keeps the frame unpainted.
  draw_text(target, inside, font, line, {kPadding - s.scroll, 0, kPadding - s.scroll + 4096, h}, style,
            {0, 0, 0});
  if (get_focus() == window) {
    const int cx = kPadding + caret_x - s.scroll;
    const int line_height = font ? font->metrics().height : h - 4;
    const int top = std::max(1, (h - line_height) / 2);
    const int bottom = std::min(h - 1, top + line_height);
    // The test on cx keeps the caret off the frame columns; a caret scrolled outside them is not
    // drawn at all.
    for (int y = top; y < bottom && cx >= 1 && cx < w - 1; ++y)
      pixels[static_cast<size_t>(y) * w + cx] = kInk;
  }
  blit_to_window(window, 0, 0, pixels.data(), static_cast<size_t>(w) * 2, w, h);
  validate_window(window);
}

}  // namespace

int edit_caret(WindowHandle edit) {
  std::lock_guard lock(edits_mutex);
  const auto it = edits().find(edit);
  // find is used here, so unlike get_state this never creates an entry.
  return it == edits().end() ? 0 : it->second.caret;
}

namespace detail {

LResult edit_control_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  switch (message) {
    case msg::create:
      put_state(window, EditState{});
      return 0;
    case msg::destroy: {
      std::lock_guard lock(edits_mutex);
      edits().erase(window);
      return 0;
    }
    case msg::character:
      on_character(window, static_cast<char16_t>(wparam));
      return 0;
    case msg::key_down:
      on_key(window, static_cast<uint32_t>(wparam));
      return 0;
    case msg::pointer_down:
      // Focus is taken before the caret is placed, so the repaint that follows draws the caret.
      set_focus(window);
      place_caret_at(window, pointer_x(lparam));
      return 0;
    case msg::set_focus:
    case msg::kill_focus:
    case msg::size:
      invalidate_window(window);
      return 0;
    case msg::paint:
      paint(window);
      return 0;
    case em::set_sel: {
      EditState s = get_state(window);
      // Only lparam is read, so there is only a caret and no selection range.
      s.caret = std::clamp(static_cast<int>(lparam), 0, static_cast<int>(window_text(window).size()));
      put_state(window, s);
      invalidate_window(window);
      return 0;
    }
    case em::get_sel: {
      const int caret = get_state(window).caret;
      // The caret is returned in both 16-bit halves, as a selection whose start equals its end.
      return (static_cast<LResult>(caret) << 16) | caret;
    }
    case em::set_password_char: {
      EditState s = get_state(window);
      s.password = static_cast<char16_t>(wparam);
      put_state(window, s);
      invalidate_window(window);
      return 0;
    }
    case em::get_password_char:
      return get_state(window).password;
    default:
      return default_window_proc(window, message, wparam, lparam);
  }
}

bool route_characters(std::u16string_view text, bool focus_only) {
  WindowHandle target = 0;
  bool focused = false;
  {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (const WindowRecord* active = s.active ? find_local(s.active) : nullptr) {
      const WindowHandle focus = active->queue->focus;
      target = s.active;
      // The focus counts when it lies inside the active window.
      for (WindowRecord* r = focus ? find_local(focus) : nullptr; r;
           r = r->parent ? find_local(r->parent) : nullptr) {
        if (r->handle == s.active) {
          target = focus;
          focused = focus != s.active;  // a field, not the window itself
          break;
        }
      }
    }
  }
  if (!target) return false;
  // With focus_only, the call fails unless a field inside the active window holds the focus.
  if (focus_only && !focused) return false;
  // Each code unit is posted as its own character message, so a surrogate pair arrives as two
  // messages.
  for (const char16_t c : text) post_local(Message{target, msg::character, c, 1, 0, {}});
  return true;
}

}  // namespace detail

bool type_on_input_panel(std::u16string_view text, std::string* error) {
  using namespace detail;
  const std::string dir = run_dir();
  if (dir.empty()) {
    if (error) *error = "no device";
    return false;
  }
  const WindowHandle front = device_foreground(dir);
  if (!front) {
    if (error) *error = "no program window is in front on the device (is the program running?)";
    return false;
  }
  Request r;
  r.kind = RequestKind::characters;
  r.has_data = true;
  // Each code unit is sent as two bytes, low byte first; for example 0x00E9 becomes E9 00.
  r.data.resize(text.size() * 2);
  for (size_t i = 0; i < text.size(); ++i) {
    r.data[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
    r.data[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  const auto reply = call(process_of(front), r, 2000);
  if (!reply) {
    if (error) *error = "process " + std::to_string(process_of(front)) + " does not take the input";
    return false;
  }
  // A refusal from the device is reported as no focused field, matching route_characters with
  // focus_only.
  if (!reply->ok) {
    if (error)
      *error = "no field has the focus in the program in front (tap a field first); nothing was typed";
    return false;
  }
  InputEvent typed;
  typed.kind = InputKind::type;
  typed.text = to_utf8(text);
  // The text is journaled only after the device has accepted it.
  journal_input(typed);
  return true;
}

}  // namespace platform
