/*
 * Turns the learned libraries into the cache text and back, and reads or writes that text as a
 * file. Encoding writes the header, then for each library with a settled answer its "library" line
 * followed by the answer's records. Decoding cuts the text after the header into blocks, each from
 * one "library" line up to the next, and keeps a block only when both its head line and its
 * records parse. Reading gives an empty map for a missing, directory or oversized file, so every
 * library is then asked again.
 */
#include "home/applet_cache.h"

#include <charconv>

#include "base/log.h"
#include "base/paths.h"
#include "base/whole_file.h"
#include "platform/files.h"

namespace lv {
namespace {

constexpr std::string_view kHeader = "lumivale applets 1\n";
constexpr std::string_view kLibrary = "library\t";

// Accepts only a non-empty run of decimal digits that fills the whole text and fits in 64 bits:
// "42" gives 42, while "", "42 " or "4x" give nullopt.
std::optional<uint64_t> number(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "NAME SIZE MODIFIED" after "library".
bool read_library_line(std::string_view line, std::u16string& name, LearnedLibrary& library) {
  const size_t a = line.find('\t');
  const size_t b = a == std::string_view::npos ? a : line.find('\t', a + 1);
  // Exactly two tabs are required, giving three fields: a line with one tab (no b) or with a third
  // tab fails.
  if (b == std::string_view::npos || line.find('\t', b + 1) != std::string_view::npos) return false;
  const auto text = platform::text_of_record(line.substr(0, a));
  const auto size = number(line.substr(a + 1, b - a - 1));
  const auto modified = number(line.substr(b + 1));
  if (!text || text->empty() || !size || !modified) return false;
  name = *text;
  library.size = *size;
  library.modified = *modified;
  return true;
}

}  // namespace

std::string encode_applet_cache(const LearnedLibraries& libraries) {
  std::string text(kHeader);
  for (const auto& [name, library] : libraries) {
    // Libraries whose answer is not settled get no entry, so they are absent at the next read.
    if (!library.answer.settled()) continue;
    text += std::string(kLibrary) + platform::record_text(name) + "\t" + std::to_string(library.size) + "\t" +
            std::to_string(library.modified) + "\n";
    text += platform::answer_records(library.answer);
  }
  return text;
}

LearnedLibraries decode_applet_cache(std::string_view text, int max_applets) {
  LearnedLibraries libraries;
  if (!text.starts_with(kHeader)) return libraries;
  text.remove_prefix(kHeader.size());
  // Each block runs from its "library" line to the next one.
  while (!text.empty() && libraries.size() < kMaxLearnedLibraries) {
    const size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (!line.starts_with(kLibrary)) continue;  // the rest of a damaged block
    size_t next = 0;
    // Skips whole lines until one starts with "library\t" or the text ends; the lines skipped are
    // this library's records.
    while (next < text.size() && !text.substr(next).starts_with(kLibrary)) {
      const size_t end = text.find('\n', next);
      next = end == std::string_view::npos ? text.size() : end + 1;
    }
    const std::string_view block = text.substr(0, next);
    text.remove_prefix(next);
    std::u16string name;
    LearnedLibrary library;
    // The block is already consumed, so a bad head line drops just this library and the loop
    // resumes at the next "library" line.
    if (!read_library_line(line.substr(kLibrary.size()), name, library)) continue;
    auto answer = platform::parse_answer_records(block, max_applets);
    if (!answer || !answer->settled()) {
      log() << u"applets.cache: the entry of " << name << u" is damaged; it will be asked again\n";
      continue;
    }
    library.answer = std::move(*answer);
    // A later block with the same name replaces an earlier one.
    libraries.insert_or_assign(std::move(name), std::move(library));
  }
  return libraries;
}

std::u16string applet_cache_path() {
  return expand_path(u"%app_path%/applets.cache");
}

LearnedLibraries read_applet_cache(std::u16string_view path, int max_applets) {
  const auto info = platform::file_information(path);
  if (!info || info->is_directory) return {};
  // The size is checked before reading, so an oversized file is never loaded into memory.
  if (info->size > kMaxAppletCacheBytes) {
    log() << u"applets.cache is too large; every library will be asked again\n";
    return {};
  }
  const auto bytes = platform::read_whole_file(path);
  if (!bytes) return {};
  return decode_applet_cache(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                             max_applets);
}

bool write_applet_cache(std::u16string_view path, const LearnedLibraries& libraries) {
  const std::string text = encode_applet_cache(libraries);
  return write_file_whole(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace lv
