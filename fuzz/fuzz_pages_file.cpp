// The page layout file "pages.db": whatever it holds, the reader stays in
// bounds, reads no more than kMaxPageRecords records, and what it read
// writes back to a file that reads the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "home/pages_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto content = lv::decode_pages(std::span(data, size));
  if (content.records.size() > static_cast<size_t>(lv::kMaxPageRecords)) std::abort();
  const auto again = lv::decode_pages(lv::encode_pages(content.records));
  if (again.damaged || again.records != content.records) std::abort();
  return 0;
}
