/*
 * Keeps the arranged grid's capacity in a 16-byte record tied to one pages.db: encode writes the
 * version, the capacity, and the size and 32-bit FNV-1a hash of the pages bytes. Decode returns
 * the capacity only when all four fields read and both size and hash match the pages.db given now.
 * Save and load read pages.db from disk themselves, so a save must follow the pages.db save it
 * describes.
 */
#include "home/page_grid_file.h"

#include "base/log.h"
#include "base/paths.h"
#include "base/whole_file.h"
#include "home/pages_file.h"
#include "platform/files.h"

namespace lv {
namespace {

constexpr int32_t kVersion = 1;

// The 32-bit FNV-1a hash: xor each byte in, then multiply, wrapping in uint32_t.
uint32_t fnv1a(std::span<const uint8_t> bytes) {
  uint32_t hash = 2166136261u;
  for (uint8_t b : bytes) hash = (hash ^ b) * 16777619u;
  return hash;
}

}  // namespace

std::u16string arranged_grid_path() {
  return expand_path(u"%app_path%/pages_grid.db");
}

std::vector<uint8_t> encode_arranged_grid(int32_t capacity, std::span<const uint8_t> pages_db) {
  BinaryWriter writer;
  writer.write_int32(kVersion);
  writer.write_int32(capacity);
  writer.write_int32(static_cast<int32_t>(pages_db.size()));
  writer.write_int32(static_cast<int32_t>(fnv1a(pages_db)));
  return writer.bytes();
}

std::optional<int32_t> decode_arranged_grid(std::span<const uint8_t> data,
                                            std::span<const uint8_t> pages_db) {
  BinaryReader reader(data);
  const auto version = reader.read_int32();
  const auto capacity = reader.read_int32();
  const auto size = reader.read_int32(), hash = reader.read_int32();
  // A failed read leaves the position where it was, so a missing capacity or size makes the later
  // hash read fail too; checking hash covers them.
  if (!version || *version != kVersion || !hash || *capacity < 1) return std::nullopt;
  if (static_cast<uint32_t>(*size) != pages_db.size() || static_cast<uint32_t>(*hash) != fnv1a(pages_db))
    return std::nullopt;
  return *capacity;
}

bool save_arranged_grid(std::u16string_view path, int32_t capacity, std::u16string_view pages_path) {
  const auto pages_db = platform::read_whole_file(pages_path);
  return pages_db && write_file_whole(path, encode_arranged_grid(capacity, *pages_db));
}

std::optional<int32_t> load_arranged_grid(std::u16string_view path, std::u16string_view pages_path) {
  const auto data = platform::read_whole_file(path);
  const auto pages_db = platform::read_whole_file(pages_path);
  if (!data || !pages_db) return std::nullopt;
  const auto capacity = decode_arranged_grid(*data, *pages_db);
  if (!capacity) log() << u"pages grid: damaged or written with other pages, ignored\n";
  return capacity;
}

}  // namespace lv
