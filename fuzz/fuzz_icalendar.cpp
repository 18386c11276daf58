// iCalendar files: events and their rules mapped onto appointment fields.
#include <cstdint>
#include <string_view>

#include "platform/pim/icalendar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::pim;
  const IcalFile file = read_icalendar(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<PropList> items;
  for (const auto& e : file.events) items.push_back(e.props);
  if (!items.empty()) read_icalendar(write_icalendar(items));
  return 0;
}
