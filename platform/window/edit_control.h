// The device's edit control, the built-in window class "Edit": a field that
// shows its text (or one password character per character) with a caret,
// takes characters and the caret keys while it has the focus, and tells its
// parent of every change (msg::command, notification edit_changed).
//
// Typing on the input panel reaches it as well: the panel sends characters to
// the focus window of the program in front.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/window.h"

namespace platform {

// Messages of the "Edit" class.
namespace em {
constexpr uint32_t get_sel = 0x00B0;            // returns (end << 16) | start of the selection
constexpr uint32_t set_sel = 0x00B1;            // wparam start, lparam end; the caret goes to the end
constexpr uint32_t set_password_char = 0x00CC;  // wparam: the character, 0 for none
constexpr uint32_t get_password_char = 0x00D2;
}  // namespace em

// The caret of an edit window of this process, in code units of its text.
int edit_caret(WindowHandle edit);

// Types `text` on the input panel: each character goes to the focus window of
// the program in front, as msg::character. False with `error` when no program
// is in front, or no field of it has the focus (nothing is typed then).
bool type_on_input_panel(std::u16string_view text, std::string* error = nullptr);

namespace detail {
LResult edit_control_procedure(WindowHandle window, uint32_t message, WParam wparam, LParam lparam);
// The characters of the input panel on this process's main thread: to the
// focused window inside the active one, else (unless `focus_only`) to the
// active window itself. False when nothing took them.
bool route_characters(std::u16string_view text, bool focus_only = false);
}  // namespace detail

}  // namespace platform
