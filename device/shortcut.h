// Reading the launcher's view of a shortcut file (".lnk"): the program it
// starts and, for a shortcut naming a shell application (":NAME"), the
// command word after the program name (Pocket Outlook's "calendar").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace lv {

// The key whose subkey ":NAME" holds a shell application's command line in
// its string value "1".
inline constexpr std::u16string_view kShellApplicationsKey =
    u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Shell\\Rai\\";

// The first item of a command: the text between a leading quotation mark and
// the next one (the whole text when the quote is not closed), else the text
// up to the first space, tab, carriage return or line feed.
std::u16string first_command_item(std::u16string_view command);

// Looks up a shell application's command line by its ":" name (the part
// before any "?"); nullopt when the value cannot be read.
using ShellApplicationLookup = std::function<std::optional<std::u16string>(std::u16string_view name)>;
// The registry's lookup.
std::optional<std::u16string> read_shell_application(std::u16string_view name);

// The target and command word of a shortcut's text, with the lookup given
// (the parts of shortcut_target and shortcut_command_word after the file is read).
std::u16string shortcut_target_of_text(std::u16string_view text, const ShellApplicationLookup& lookup);
std::u16string shortcut_command_word_of_text(std::u16string_view text, const ShellApplicationLookup& lookup);

// The lower-case program path a shortcut starts, or empty.
std::u16string shortcut_target(std::u16string_view lnk);
// The same for a shortcut a folder walk listed: the file's text is kept in
// memory between calls and read again only when its identity, size or write
// time in `found` differ from the last read (the applications catalogue asks
// for thousands at every opening).
std::u16string shortcut_target(std::u16string_view lnk, const platform::FindData& found);
// The command word of a shell-application shortcut (lower case), else the
// shortcut's first command item as it stands.
std::u16string shortcut_command_word(std::u16string_view lnk);

}  // namespace lv
