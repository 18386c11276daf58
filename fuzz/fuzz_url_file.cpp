// A favorite's ".url" file as the favorites screen reads it: the address is
// a piece of the decoded text, never longer than it and free of line feeds.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/unicode.h"
#include "screens/favorites_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::u16string address = lv::url_file_address(bytes);
  const std::u16string text = platform::from_utf8(bytes);
  if (address.size() > text.size()) std::abort();
  if (address.find(u'\n') != std::u16string::npos) std::abort();
  if (!address.empty() && text.find(u"URL=" + address) == std::u16string::npos) std::abort();
  return 0;
}
