/*
 * Gathers favorites from two sources: each ".url" file under the favorites folder becomes one
 * entry named after the file, and the first hotlist file under the app data folder appends its
 * bookmarks after them. Each file is read whole under a size cap and decoded from UTF-8 before the
 * plain text searches.
 */
#include "screens/favorites_reader.h"

#include "base/file.h"
#include "base/folder_walker.h"
#include "base/paths.h"
#include "platform/unicode.h"

namespace lv {

namespace {

// Favorites files are small; anything larger is not one.
constexpr size_t kUrlFileLimit = 64 * 1024;
constexpr size_t kHotlistLimit = 16 * 1024 * 1024;

std::u16string up_to_line_feed(const std::u16string& text, size_t from) {
  const size_t end = text.find(u'\n', from);
  // Without a line feed the text runs to its end.
  return text.substr(from, end == std::u16string::npos ? std::u16string::npos : end - from);
}

}  // namespace

std::u16string url_file_address(std::string_view bytes) {
  const std::u16string text = platform::from_utf8(bytes);
  const size_t at = text.find(u"URL=");
  if (at == std::u16string::npos) return {};
  // at + 4 skips the four characters of "URL=" itself.
  return up_to_line_feed(text, at + 4);
}

void read_hotlist(std::string_view bytes, std::vector<Favorite>& out) {
  const std::u16string text = platform::from_utf8(bytes);
  size_t pos = 0;
  for (;;) {
    const size_t entry = text.find(u"#URL", pos);
    if (entry == std::u16string::npos) return;
    const size_t name = text.find(u"NAME==", entry);
    // A marker missing after an entry ends the whole read, keeping the bookmarks already appended.
    if (name == std::u16string::npos) return;
    const size_t url = text.find(u"URL==", name);
    if (url == std::u16string::npos) return;
    out.push_back({up_to_line_feed(text, name + 6), up_to_line_feed(text, url + 5)});
    // Searching resumes at the address marker, so each "#URL" starts at most one bookmark.
    pos = url;
  }
}

std::optional<std::string> read_small_file(std::u16string_view path, size_t limit) {
  File file(path, FileMode::read);
  if (!file.is_open()) return std::nullopt;
  const uint64_t size = file.size();
  // Checked before allocating, so an oversized file never gets a buffer: 64 KiB for ".url" files,
  // 16 MiB for a hotlist.
  if (size > limit) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t got = file.read(bytes.data() + done, bytes.size() - done);
    // A zero read ends early and the string shrinks to what arrived, so a short read yields fewer
    // bytes instead of nullopt.
    if (got == 0) break;
    done += got;
  }
  bytes.resize(done);
  return bytes;
}

std::vector<Favorite> load_favorites() {
  std::vector<Favorite> favorites;
  for (const auto& path : list_files(u"%favorites%", u"*.url", u"*", true)) {
    std::u16string name = path_file_name(path);
    if (const auto dot = path_extension_pos(name)) name.resize(*dot);
    const auto bytes = read_small_file(path, kUrlFileLimit);
    // An unreadable or oversized ".url" file is still listed by name, with an empty address.
    favorites.push_back({std::move(name), bytes ? url_file_address(*bytes) : std::u16string()});
  }
  const auto hotlists = list_files(u"%appdata%", u"opera6.adr", u"*", true);
  if (!hotlists.empty())
    if (const auto bytes = read_small_file(hotlists.front(), kHotlistLimit)) read_hotlist(*bytes, favorites);
  return favorites;
}

}  // namespace lv
