// The browsers' favorites as the favorites screen lists them: the address
// of a ".url" file and the bookmarks of a hotlist file. Both readers take
// the file's bytes as they are (UTF-8) and never read beyond them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

struct Favorite {
  std::u16string name;
  std::u16string address;
  friend bool operator==(const Favorite&, const Favorite&) = default;
};

// The text after the first "URL=" up to the next line feed (a carriage
// return before it stays); empty without "URL=".
std::u16string url_file_address(std::string_view bytes);

// Appends every bookmark of a hotlist: after each "#URL" the text after
// "NAME==" and then after "URL==", each up to the next line feed. The
// markers are matched exactly, two equals signs each.
void read_hotlist(std::string_view bytes, std::vector<Favorite>& out);

// The whole of a device file, or nullopt when it cannot be opened or is
// larger than `limit` bytes.
std::optional<std::string> read_small_file(std::u16string_view path, size_t limit);

// The ".url" files under "%favorites%" (name: the file name without folder
// and extension) and the first "opera6.adr" under "%appdata%", in the order
// found.
std::vector<Favorite> load_favorites();

}  // namespace lv
