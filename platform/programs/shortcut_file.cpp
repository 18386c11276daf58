/*
 * Turns a shortcut file into the command the shell would run. read_shortcut_file takes the file's
 * first bytes and decode_shortcut_bytes makes text of them. shortcut_command cuts out what follows
 * the first "#", and resolve_shortcut_text splits that with split_command_line, following ":"
 * names through the device registry until a real program is reached. Only the registry lookup
 * needs Device::current(); the other functions are plain text work.
 */
#include "platform/programs/shortcut_file.h"

#include <vector>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Only these four end an unquoted program name; the trim before the arguments uses just space and
// tab.
bool is_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Strict UTF-8 check (no overlongs, no surrogates, nothing above U+10FFFF).
bool valid_utf8(std::span<const uint8_t> b) {
  size_t i = 0;
  while (i < b.size()) {
    const uint8_t c = b[i];
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte and its n continuation bytes must all lie inside the span: with 2 bytes left,
    // a 3-byte sequence (n == 2) is rejected.
    if (b.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    // Example: C0 80 decodes to 0 with n == 1, which is below 0x80, so that overlong form is
    // refused.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::u16string decode_shortcut_bytes(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxShortcutBytes) bytes = bytes.first(kMaxShortcutBytes);
  std::u16string out;
  // After the FF FE mark the bytes are taken as little-endian pairs; a final odd byte is dropped.
  if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      out.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    return out;
  }
  if (valid_utf8(bytes))
    return from_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  // Fallback: each byte becomes the character of the same value, so bytes that are not valid UTF-8
  // still give text.
  for (uint8_t b : bytes) out.push_back(b);
  return out;
}

CommandLine split_command_line(std::u16string_view command) {
  CommandLine out;
  size_t rest = 0;
  if (!command.empty() && command[0] == u'"') {
    const size_t close = command.find(u'"', 1);
    if (close == std::u16string_view::npos) {
      out.program = std::u16string(command.substr(1));
      rest = command.size();
    } else {
      out.program = std::u16string(command.substr(1, close - 1));
      rest = close + 1;
    }
  } else {
    size_t end = 0;
    while (end < command.size() && !is_space(command[end])) ++end;
    out.program = std::u16string(command.substr(0, end));
    rest = end;
  }
  while (rest < command.size() && (command[rest] == u' ' || command[rest] == u'\t')) ++rest;
  std::u16string_view args = command.substr(rest);
  // A shortcut's command ends at its line break.
  const size_t line_end = args.find_first_of(u"\r\n");
  if (line_end != std::u16string_view::npos) args = args.substr(0, line_end);
  while (!args.empty() && (args.back() == u' ' || args.back() == u'\t')) args.remove_suffix(1);
  out.arguments = std::u16string(args);
  return out;
}

std::optional<std::u16string> shortcut_command(std::u16string_view text) {
  const size_t hash = text.find(u'#');
  if (hash == std::u16string_view::npos) return std::nullopt;
  return std::u16string(text.substr(hash + 1));
}

std::optional<CommandLine> resolve_shortcut_text(std::u16string_view text) {
  const auto command = shortcut_command(text);
  if (!command) return std::nullopt;
  CommandLine line = split_command_line(*command);
  std::u16string extra;  // arguments of the shortcut itself follow the application's own
  // Each pass replaces a ":" program by its registered command line. Example: with "#:A x", where
  // A's value is ":B y" and B's value is "app z", the result is program "\Windows\app" with
  // arguments "z y x".
  for (int depth = 0; !line.program.empty() && line.program[0] == u':'; ++depth) {
    // depth reaches 4 only after four lookups, so a fifth ":" name gives nullopt; this also covers
    // a name that leads back to itself.
    if (depth == 4) return std::nullopt;
    std::u16string name = line.program;
    // Only the part before "?" names the registry key.
    if (const size_t q = name.find(u'?'); q != std::u16string::npos) name.resize(q);
    Device* device = Device::current();
    RegValue value;
    if (!device ||
        device->registry().query(RegRoot::local_machine, std::u16string(kShellApplicationKey) + name, u"1",
                                 value) != RegStatus::ok ||
        (value.type != RegType::string && value.type != RegType::expand_string))
      return std::nullopt;
    if (!line.arguments.empty()) extra = line.arguments + (extra.empty() ? u"" : u" ") + extra;
    line = split_command_line(value.as_string());
  }
  if (line.program.empty()) return std::nullopt;
  if (line.program[0] != u'\\' && line.program[0] != u'/') line.program = u"\\Windows\\" + line.program;
  if (!extra.empty()) line.arguments += (line.arguments.empty() ? u"" : u" ") + extra;
  return line;
}

std::optional<std::u16string> read_shortcut_file(std::u16string_view path) {
  // Only the head of the file is read: a shortcut never needs more.
  const auto file = FileHandle::open(path, FileAccess::read, Disposition::open_existing);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes(kMaxShortcutBytes);
  const auto used = file->read(bytes.data(), bytes.size());  // up to the end or the limit
  if (!used) return std::nullopt;
  bytes.resize(*used);
  return decode_shortcut_bytes(bytes);
}

}  // namespace platform
