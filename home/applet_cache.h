// What the launcher learned of each settings library, kept in
// "%app_path%/applets.cache" so that a library is asked again only when its
// file changed (size or modification time): its applets with their names
// and pictures, or why it offers nothing (a crash, a time-out, a bad
// answer), so that a failing library is not asked at every start.
//
// The file is text: "lumivale applets 1", then per library a line
// "library NAME SIZE MODIFIED" (tab-separated) followed by the helper's
// records of its answer up to "end" (platform/applet_query.h). It is
// rewritten whole; a damaged library block is dropped (that library is
// simply asked again) and the others are kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/applet_query.h"

namespace lv {

struct LearnedLibrary {
  uint64_t size = 0;
  uint64_t modified = 0;  // the file's last write time
  platform::LibraryAnswer answer;
};

// By lower-case file name.
using LearnedLibraries = std::map<std::u16string, LearnedLibrary, std::less<>>;

// Larger files are not read; more libraries are not kept.
inline constexpr size_t kMaxAppletCacheBytes = 64u << 20;
inline constexpr size_t kMaxLearnedLibraries = 1024;

std::string encode_applet_cache(const LearnedLibraries& libraries);
LearnedLibraries decode_applet_cache(std::string_view text, int max_applets);

// "%app_path%/applets.cache", expanded.
std::u16string applet_cache_path();
LearnedLibraries read_applet_cache(std::u16string_view path, int max_applets);
// Written beside, flushed and renamed (base/whole_file.h).
bool write_applet_cache(std::u16string_view path, const LearnedLibraries& libraries);

}  // namespace lv
