// Inside the window system: the device's list of registered message names
// (see register_window_message in window.h). Not for program code.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The names of the list's text in order, the first being 0xC000; a line that
// is too long counts as an empty name, which no registration matches.
std::vector<std::u16string> parse_registered_messages(std::string_view text);

}  // namespace platform
