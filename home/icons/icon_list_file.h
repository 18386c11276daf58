// The icon list file "%app_path%/settings_cache.db": the keys of the icon
// list (shortcut paths, file paths, applet references) with the position of
// each one's icon, in key order. It is rewritten whole at shutdown; a
// damaged file gives the entries read before the damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

struct IconListEntry {
  std::u16string key;
  int32_t position = 0;
  bool operator==(const IconListEntry&) const = default;
};

struct IconListContent {
  bool found = false;    // the file exists and is not empty
  bool damaged = false;  // it ended inside an entry, or its count ran past the data
  std::vector<IconListEntry> entries;
};

// The count, then each key and position, in the launcher's binary encoding.
std::vector<uint8_t> encode_icon_list(std::span<const IconListEntry> entries);
IconListContent decode_icon_list(std::span<const uint8_t> data);

// "%app_path%/settings_cache.db", expanded.
std::u16string icon_list_file_path();
IconListContent read_icon_list_file(std::u16string_view path);
// Written beside, flushed and renamed: a failed or interrupted write keeps
// the old file. `fail_after` as for save_pages (tests only).
bool write_icon_list_file(std::u16string_view path, std::span<const IconListEntry> entries,
                          size_t fail_after = SIZE_MAX);

}  // namespace lv
