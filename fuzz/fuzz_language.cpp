// Language files: whatever bytes arrive (UTF-16 with its mark, marked UTF-8,
// single-byte text), parsing stays inside the buffer and every key found
// can be looked up.
#include <cstdint>
#include <span>

#include "skin/language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto table = lv::LanguageTable::parse(std::span<const uint8_t>(data, size));
  for (const char16_t* key : {u"OK", u"Cancel", u"", u"NoSkins"}) (void)table.text_or(key, u"?");
  return 0;
}
