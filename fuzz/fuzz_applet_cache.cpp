// The cache of learned settings libraries "applets.cache" and the helper's
// records inside it: whatever the file holds, the reader stays in bounds,
// keeps only answers within the applet cap, loses nothing when what it read
// is written and read again, and settles on one text after a round.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "home/applet_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kCap = 8;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = lv::decode_applet_cache(text, kCap);
  for (const auto& [name, library] : read)
    for (const auto& applet : library.answer.applets)
      if (applet.index < 0 || applet.index >= kCap || applet.name.size() > 32 || applet.info.size() > 64)
        std::abort();
  const std::string once = lv::encode_applet_cache(read);
  const auto again = lv::decode_applet_cache(once, kCap);
  if (again.size() != read.size()) std::abort();
  const std::string twice = lv::encode_applet_cache(again);
  if (lv::encode_applet_cache(lv::decode_applet_cache(twice, kCap)) != twice) std::abort();
  // The records alone, as the helper's pipe carries them.
  if (const auto answer = platform::parse_answer_records(text, kCap))
    if (answer->applets.size() > static_cast<size_t>(kCap)) std::abort();
  return 0;
}
