// The shell's reading of shortcut files (".lnk"): a text whose command follows
// the first "#": a quoted program path or one ended by white space, then the
// arguments; or ":" and the name of a shell application, whose command line
// is the string value "1" of HKEY_LOCAL_MACHINE\Software\Microsoft\Shell\Rai\:NAME.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Shortcut files are small; anything longer is not read past this many bytes.
inline constexpr size_t kMaxShortcutBytes = 4096;

// The key below HKEY_LOCAL_MACHINE that names the shell applications.
inline constexpr std::u16string_view kShellApplicationKey = u"Software\\Microsoft\\Shell\\Rai\\";

// A shortcut file's bytes as text: UTF-16LE after its byte-order mark, else
// UTF-8 when the bytes are valid UTF-8, else one character per byte.
// At most kMaxShortcutBytes bytes are taken.
std::u16string decode_shortcut_bytes(std::span<const uint8_t> bytes);

// A command line split into the program and what follows it: a quoted
// program ends at its closing quote (an unclosed quote takes the rest), an
// unquoted one at the first space, tab, carriage return or line feed. The
// arguments lose the white space in front of them and line breaks at the end.
struct CommandLine {
  std::u16string program;
  std::u16string arguments;
};
CommandLine split_command_line(std::u16string_view command);

// The command after the first "#" of a shortcut's text, or nullopt without "#".
std::optional<std::u16string> shortcut_command(std::u16string_view text);

// The shell's resolution of a shortcut's text: a ":" name is looked up
// (up to four times, for names that name names), a program without a folder
// lives in \Windows. nullopt for a text without "#" or an unknown name.
std::optional<CommandLine> resolve_shortcut_text(std::u16string_view text);

// Reads a shortcut file of the current device; nullopt when it cannot be read.
std::optional<std::u16string> read_shortcut_file(std::u16string_view path);

}  // namespace platform
