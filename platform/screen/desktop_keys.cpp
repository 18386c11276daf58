/*
 * Keeps one table of host keys and the phone keys they stand for, grouped into the rows of the
 * help. desktop_key_rows hands out the rows for the help text, and desktop_phone_key scans the
 * same rows to translate a key the window sees. An entry can cover a run of consecutive SDL codes,
 * such as the digits or the letters. Shifted entries match only while Shift is held, and they are
 * tried before any unshifted entry.
 */
#include "platform/screen/desktop_keys.h"

#include <SDL2/SDL_keycode.h>

#include "platform/keys.h"

namespace platform {
namespace {

constexpr HostKey kSoftKeys[] = {{SDLK_F1, vk::soft_left}, {SDLK_F2, vk::soft_right}};
constexpr HostKey kCallKeys[] = {
    {SDLK_F3, vk::talk}, {SDLK_HOME, vk::talk}, {SDLK_F4, vk::end_call}, {SDLK_END, vk::end_call}};
constexpr HostKey kHomeKey[] = {{SDLK_F5, vk::phone_home}};
constexpr HostKey kBackKeys[] = {{SDLK_ESCAPE, vk::escape}, {SDLK_BACKSPACE, vk::back}};
constexpr HostKey kEnterKeys[] = {{SDLK_RETURN, vk::enter}, {SDLK_KP_ENTER, vk::enter}};
constexpr HostKey kPadKeys[] = {
    {SDLK_LEFT, vk::left}, {SDLK_RIGHT, vk::right}, {SDLK_UP, vk::up}, {SDLK_DOWN, vk::down}};
// Shift+3 and Shift+8 are the host's '#' and '*' (the lookup tries them first).
constexpr HostKey kStarPoundKeys[] = {{SDLK_3, vk::pound, 1, true}, {SDLK_8, vk::star, 1, true},
                                      {SDLK_ASTERISK, vk::star},    {SDLK_KP_MULTIPLY, vk::star},
                                      {SDLK_F8, vk::star},          {SDLK_HASH, vk::pound},
                                      {SDLK_F9, vk::pound}};
// A run maps each key by its offset from the run's first code. SDLK_0 with count 10 covers '0' to
// '9', and SDLK_a with count 26 covers 'a' to 'z'. Keypad 0 has an entry of its own because SDL
// places it after keypad 9, not before keypad 1.
constexpr HostKey kTypingKeys[] = {{SDLK_0, vk::digit0, 10},
                                   {SDLK_KP_1, vk::numpad0 + 1, 9},
                                   {SDLK_KP_0, vk::numpad0},
                                   {SDLK_a, vk::letter_a, 26},
                                   {SDLK_SPACE, vk::space}};
constexpr HostKey kVolumeKeys[] = {{SDLK_PAGEUP, vk::volume_up},
                                   {SDLK_F6, vk::volume_up},
                                   {SDLK_PAGEDOWN, vk::volume_down},
                                   {SDLK_F7, vk::volume_down}};
constexpr HostKey kOperatorKeys[] = {{SDLK_KP_PLUS, vk::add},
                                     {SDLK_KP_MINUS, vk::subtract},
                                     {SDLK_KP_PERIOD, vk::decimal},
                                     {SDLK_KP_DIVIDE, vk::divide}};

// In the help's order.
constexpr DesktopKeyRow kRows[] = {
    {"F1, F2", "left, right soft key", kSoftKeys},
    {"F3 or Home, F4 or End", "talk, end call", kCallKeys},
    {"F5", "the phone's home key: back to Lumivale from the desktop or another program", kHomeKey},
    {"Escape or Backspace", "back (`lumivale-ctl key Backspace`)", kBackKeys},
    {"Enter", "action, the centre of the pad (`lumivale-ctl key Enter`)", kEnterKeys},
    {"arrows", "navigation pad", kPadKeys},
    {"0-9, keypad 0-9, A-Z, Space", "digits and letters", kTypingKeys},
    {"`*` or F8 (keypad `*`), `#` or F9", "star, pound", kStarPoundKeys},
    {"Page Up / Page Down (F6 / F7)", "volume up / down", kVolumeKeys},
    {"keypad + - . /", "the operator keys", kOperatorKeys},
    // The desktop window's own key: no phone key (the window handles it before the lookup).
    {"F12",
     "no phone key: the element inspector outlines what is under the mouse, and a click prints it to "
     "the terminal instead of tapping (see \"For skin authors\")",
     {}},
};

}  // namespace

// The span views the static array, so it stays valid for the whole run of the program.
std::span<const DesktopKeyRow> desktop_key_rows() {
  return kRows;
}

// Two passes. With Shift held, the first pass tries only the Shift entries, so Shift+3 gives
// pound. The second pass tries the unshifted entries, so Shift+A still gives letter_a. Without
// Shift, the first pass is skipped, so Shift entries never match.
uint32_t desktop_phone_key(int32_t host_key, bool shift) {
  // Keys with Shift first, so Shift+3 is '#' and not '3'.
  for (const bool with_shift : {true, false}) {
    if (with_shift && !shift) continue;
    for (const DesktopKeyRow& row : kRows) {
      for (const HostKey& k : row.keys) {
        if (k.shift != with_shift) continue;
        // For example, SDLK_5 against the digit run (SDLK_0, count 10) lies in range and yields
        // digit0 + 5. When ranges overlap, the earlier row wins.
        if (host_key >= k.host_key && host_key < k.host_key + k.count)
          return k.phone_key + static_cast<uint32_t>(host_key - k.host_key);
      }
    }
  }
  // 0 is returned for F12, whose row has no keys, and for any key that no row lists.
  return 0;
}

}  // namespace platform
