// What icon taps share: the settings applet of a kind, the expanded and
// lower-cased program paths handed to shortcuts, the companion programs.
#pragma once

#include <string>
#include <string_view>

namespace lv {

// Starts the control panel with the applet the launcher document keeps for
// the kind; an empty applet reference does nothing. True when started.
bool open_applet_for_kind(std::u16string_view kind);

// The settings catalogue's name for an applet reference; when the reference
// is empty, the name of the applet the document keeps for `kind`. Empty when
// neither is known.
std::u16string setting_name(std::u16string_view applet, std::u16string_view kind);

// A fixed program path expanded and in lower case, as shortcuts get it for
// their argument text.
std::u16string lower_expanded(std::u16string_view path);

// The maker's social contacts program, when installed; empty otherwise.
std::u16string installed_friendface();
// The maker's chat program, when installed; empty otherwise.
std::u16string installed_chatterly();

}  // namespace lv
