// A hotlist as the favorites screen reads it: every name and address is a
// line piece of the decoded text, and each bookmark needs its own "#URL".
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/unicode.h"
#include "screens/favorites_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<lv::Favorite> favorites;
  lv::read_hotlist(bytes, favorites);
  const std::u16string text = platform::from_utf8(bytes);
  size_t marks = 0;
  for (size_t at = text.find(u"#URL"); at != std::u16string::npos; at = text.find(u"#URL", at + 1)) ++marks;
  if (favorites.size() > marks) std::abort();
  for (const auto& favorite : favorites) {
    if (favorite.name.find(u'\n') != std::u16string::npos ||
        favorite.address.find(u'\n') != std::u16string::npos)
      std::abort();
    if (text.find(u"NAME==" + favorite.name) == std::u16string::npos) std::abort();
    if (text.find(u"URL==" + favorite.address) == std::u16string::npos) std::abort();
  }
  return 0;
}
