// Shortcut files as the shell and the launcher read them. The first line of
// the input is a table of shell applications ("NAME=COMMAND" separated by
// "|"), the rest the shortcut file's bytes.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>
#include <string>

#include "device/shortcut.h"
#include "platform/programs/shortcut_file.h"
#include "platform/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  size_t split = 0;
  while (split < size && data[split] != '\n') ++split;
  std::map<std::u16string, std::u16string> applications;
  const std::u16string table = platform::decode_shortcut_bytes(bytes.first(split));
  for (size_t start = 0; start <= table.size();) {
    size_t end = table.find(u'|', start);
    if (end == std::u16string::npos) end = table.size();
    const std::u16string entry = table.substr(start, end - start);
    if (const size_t eq = entry.find(u'='); eq != std::u16string::npos)
      applications[entry.substr(0, eq)] = entry.substr(eq + 1);
    start = end + 1;
  }
  const auto lookup = [&](std::u16string_view name) -> std::optional<std::u16string> {
    const auto it = applications.find(std::u16string(name));
    if (it == applications.end()) return std::nullopt;
    return it->second;
  };

  const std::u16string text = platform::decode_shortcut_bytes(bytes.subspan(split < size ? split + 1 : size));
  if (text.size() > platform::kMaxShortcutBytes) std::abort();
  const auto target = lv::shortcut_target_of_text(text, lookup);
  const auto word = lv::shortcut_command_word_of_text(text, lookup);
  if (!target.empty() && target[0] != u'\\') std::abort();  // always a full path
  if (const auto command = platform::shortcut_command(text)) {
    const auto line = platform::split_command_line(*command);
    if (line.program.size() + line.arguments.size() > command->size()) std::abort();
  }
  (void)word;
  return 0;
}
