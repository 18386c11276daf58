// The icon list file "settings_cache.db": whatever it holds, the reader
// stays in bounds, what it read writes back to a file that reads the same,
// and the start-up rule never lets a key point outside the icons held.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "home/icons/icon_list.h"
#include "home/icons/icon_list_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto content = lv::decode_icon_list(std::span(data, size));
  const auto again = lv::decode_icon_list(lv::encode_icon_list(content.entries));
  if (again.damaged || again.entries != content.entries) std::abort();
  lv::IconList list(nullptr);
  for (int i = 0; i < 3; ++i) list.add_icon(std::u16string(1, static_cast<char16_t>(u'a' + i)), nullptr);
  list.accept_entries(content.entries);
  for (const auto& entry : list.entries())
    if (entry.position < 0 || static_cast<size_t>(entry.position) >= list.icon_count()) std::abort();
  return 0;
}
