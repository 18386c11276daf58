// The grid beside pages.db ("pages_grid.db"): whatever it holds, the reader
// stays in bounds, and a grid it takes is one a page can hold, which writes
// back to the same file.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "home/page_grid_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The file's own bytes as the pages.db it must match: taken only when the
  // hash of the data matches the data, so mostly refused, and the rest stays
  // in bounds.
  const std::span<const uint8_t> file(data, size);
  const std::span<const uint8_t> pages = size > 16 ? file.subspan(16) : std::span<const uint8_t>();
  const auto capacity = lv::decode_arranged_grid(file, pages);
  if (!capacity) return 0;
  if (*capacity < 1) std::abort();
  const auto again = lv::encode_arranged_grid(*capacity, pages);
  if (lv::decode_arranged_grid(again, pages) != capacity) std::abort();
  return 0;
}
