// "%app_path%/pages_grid.db", beside pages.db: the grid the user arranged
// the pages on, which pages.db cannot say. pages.db holds the arrangement
// itself, as always, so older files and other readers keep working; this
// file only tells how many icons an arranged page may hold, so that icons
// added on a smaller grid join the arrangement as made on the user's grid.
//
// Little-endian int32 fields: version (1), the capacity (icons a page of
// that grid holds), then the size and the FNV-1a hash of the pages.db it
// was written with. A file
// that does not match pages.db (another program rewrote it, a crash came
// between the two saves) is ignored: the grid is then taken from the pages.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

std::u16string arranged_grid_path();

std::vector<uint8_t> encode_arranged_grid(int32_t capacity, std::span<const uint8_t> pages_db);
// nullopt for a damaged file or one written with other pages.
std::optional<int32_t> decode_arranged_grid(std::span<const uint8_t> data, std::span<const uint8_t> pages_db);

// Written whole, after pages.db, from the pages.db on disk.
bool save_arranged_grid(std::u16string_view path, int32_t capacity, std::u16string_view pages_path);
std::optional<int32_t> load_arranged_grid(std::u16string_view path, std::u16string_view pages_path);

}  // namespace lv
