#include "device/shortcut.h"

#include <chrono>
#include <mutex>
#include <unordered_map>

#include "base/paths.h"
#include "base/registry.h"
#include "platform/clock.h"
#include "platform/programs/shortcut_file.h"
#include "platform/unicode.h"

namespace lv {
namespace {

bool is_space(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A ":" name is cut at its first "?".
std::u16string_view application_name(std::u16string_view item) {
  const size_t q = item.find(u'?');
  return q == std::u16string_view::npos ? item : item.substr(0, q);
}

// The text after the first "#", or nullopt.
std::optional<std::u16string_view> after_hash(std::u16string_view text) {
  const size_t hash = text.find(u'#');
  if (hash == std::u16string_view::npos) return std::nullopt;
  return text.substr(hash + 1);
}

std::optional<std::u16string> read_text(std::u16string_view lnk) {
  return platform::read_shortcut_file(expand_path(lnk));
}

// Shortcut texts read before, by path, with the listing's view of the file
// when it was read.
struct KeptText {
  uint64_t volume = 0;
  uint64_t file_id = 0;
  uint64_t size = 0;
  platform::FileTime last_write_time = 0;
  std::optional<std::u16string> text;

  bool same_file(const platform::FindData& found) const {
    return volume == found.volume && file_id == found.file_id && size == found.size &&
           last_write_time == found.last_write_time;
  }
};

// More than a walk can list (it ends at 20,000 entries); past it the kept
// texts are dropped and gathered again.
constexpr size_t kMaxKeptTexts = 20000;
constexpr int64_t kSettleSeconds = 2;

std::optional<std::u16string> kept_text(std::u16string_view lnk, const platform::FindData& found) {
  static std::mutex lock;
  static std::unordered_map<std::u16string, KeptText> kept;
  const std::lock_guard hold(lock);
  const auto it = kept.find(std::u16string(lnk));
  if (it != kept.end() && it->second.same_file(found)) return it->second.text;
  auto text = read_text(lnk);
  // A file written moments ago may be written again within the same tick of
  // the file system's clock, size unchanged: its text is not kept. Nor is a
  // failed read, which may pass the next time.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now);
  const platform::FileTime settled = platform::unix_to_local_file_time(seconds.count() - kSettleSeconds, 0);
  if (!text || found.last_write_time >= settled) {
    kept.erase(std::u16string(lnk));
    return text;
  }
  if (kept.size() >= kMaxKeptTexts) kept.clear();
  kept.insert_or_assign(std::u16string(lnk),
                        KeptText{found.volume, found.file_id, found.size, found.last_write_time, text});
  return text;
}

}  // namespace

std::u16string first_command_item(std::u16string_view command) {
  if (!command.empty() && command[0] == u'"') {
    const size_t close = command.find(u'"', 1);
    if (close == std::u16string_view::npos) return std::u16string(command);  // unclosed: unchanged
    return std::u16string(command.substr(1, close - 1));
  }
  size_t end = 0;
  while (end < command.size() && !is_space(command[end])) ++end;
  return std::u16string(command.substr(0, end));
}

std::optional<std::u16string> read_shell_application(std::u16string_view name) {
  std::u16string value;
  if (!reg_read_string(std::u16string(kShellApplicationsKey) + std::u16string(name), u"1", value))
    return std::nullopt;
  return value;
}

std::u16string shortcut_target_of_text(std::u16string_view text, const ShellApplicationLookup& lookup) {
  const auto command = after_hash(text);
  if (!command) return {};
  std::u16string kept(*command);
  // Names may name names; a loop among them ends when a lookup would repeat.
  for (int steps = 0;; ++steps) {
    kept = first_command_item(kept);
    if (kept.empty() || kept[0] != u':') break;
    const auto value = steps < 16 ? lookup(application_name(kept)) : std::nullopt;
    if (!value) {
      kept.clear();
      break;
    }
    kept = *value;
  }
  if (!kept.empty() && kept[0] != u'\\') kept = u"\\Windows\\" + kept;
  return platform::to_lower(kept);
}

std::u16string shortcut_command_word_of_text(std::u16string_view text, const ShellApplicationLookup& lookup) {
  const auto command = after_hash(text);
  if (!command) return {};
  const std::u16string item = first_command_item(*command);
  if (item.empty() || item[0] != u':') return item;
  const auto value = lookup(application_name(item));
  if (!value) return {};
  if (!value->empty() && (*value)[0] == u'\\') return platform::to_lower(*value);
  const size_t space = value->find(u' ');
  return platform::to_lower(space == std::u16string::npos ? *value : value->substr(space + 1));
}

std::u16string shortcut_target(std::u16string_view lnk) {
  const auto text = read_text(lnk);
  return text ? shortcut_target_of_text(*text, read_shell_application) : std::u16string();
}

std::u16string shortcut_target(std::u16string_view lnk, const platform::FindData& found) {
  // An entry without an identity (not from a listing) cannot tell a change.
  if (found.file_id == 0) return shortcut_target(lnk);
  const auto text = kept_text(lnk, found);
  return text ? shortcut_target_of_text(*text, read_shell_application) : std::u16string();
}

std::u16string shortcut_command_word(std::u16string_view lnk) {
  const auto text = read_text(lnk);
  return text ? shortcut_command_word_of_text(*text, read_shell_application) : std::u16string();
}

}  // namespace lv
