// The launcher's program aliases: different builds of the same phone
// program get one name, and with it one picture and one meaning.
#pragma once

#include <string>
#include <string_view>

namespace lv {

// Maps a lower-case program name (the file name without folder and
// extension, as the applications list takes it) to its alias. The table's
// rows apply one after another to the same text, so a row's result is
// mapped again by a later row. Pocket Outlook's alias is the command word of
// the shortcut `lnk` (shortcut.h); "friendface" is "contacts" unless the
// shortcut's own name is friendface.
std::u16string program_alias(std::u16string_view name, std::u16string_view lnk);

}  // namespace lv
