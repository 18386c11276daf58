/*
 * Serialises the icon list's key and position entries as a count followed by pairs, through the
 * shared binary reader and writer. It reads the file, or rewrites it, as a whole.
 */
#include "home/icons/icon_list_file.h"

#include "base/paths.h"
#include "base/whole_file.h"
#include "home/pages_file.h"
#include "platform/files.h"

namespace lv {

std::vector<uint8_t> encode_icon_list(std::span<const IconListEntry> entries) {
  BinaryWriter writer;
  writer.write_int32(static_cast<int32_t>(entries.size()));
  for (const IconListEntry& entry : entries) {
    writer.write_string(entry.key);
    writer.write_int32(entry.position);
  }
  return writer.bytes();
}

IconListContent decode_icon_list(std::span<const uint8_t> data) {
  IconListContent content;
  content.found = !data.empty();
  BinaryReader reader(data);
  const auto count = reader.read_int32();
  // A missing or negative count ends reading with no entries. It counts as damage only when there
  // was data, so an empty or absent file is simply not found.
  if (!count || *count < 0) {
    content.damaged = content.found;
    return content;
  }
  // Every entry reads at least its prefix byte and position, so a count
  // beyond the data ends at the first short read.
  for (int32_t i = 0; i < *count; ++i) {
    auto key = reader.read_string();
    const auto position = key ? reader.read_int32() : std::nullopt;
    // With no key, or a key without a position, the entries already read are kept and damage is
    // flagged.
    if (!position) {
      content.damaged = true;
      break;
    }
    content.entries.push_back({std::move(*key), *position});
  }
  return content;
}

std::u16string icon_list_file_path() {
  return expand_path(u"%app_path%/settings_cache.db");
}

IconListContent read_icon_list_file(std::u16string_view path) {
  const auto data = platform::read_whole_file(path);
  if (!data) return {};
  return decode_icon_list(*data);
}

bool write_icon_list_file(std::u16string_view path, std::span<const IconListEntry> entries,
                          size_t fail_after) {
  return write_file_whole(path, encode_icon_list(entries), fail_after);
}

}  // namespace lv
