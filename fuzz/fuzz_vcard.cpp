// vCard address books: reading, and writing what was read back again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/pim/vcard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::pim;
  const VcardFile file = read_vcards(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& contact : file.contacts) {
    // What the writer makes of a card, the reader takes back whole.
    const VcardFile again = read_vcards(write_vcard(contact.props, contact.photo));
    if (again.contacts.size() != 1) std::abort();
  }
  return 0;
}
