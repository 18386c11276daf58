// The sample contacts and appointments the benchmarks that grow the address
// book and the calendar fill their stores with.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pim/pim_store.h"

namespace bench_support {

// Item `i` of `folder`: a contact with a name, company, number and mail, or a
// half-hour appointment an hour after item i - 1's, the first at `first_start`.
inline void add_sample_item(platform::pim::Store& store, uint32_t folder, int64_t i, uint64_t first_start) {
  namespace pim = platform::pim;
  using pim::PropValue;
  const std::u16string n = u"n" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
  if (folder == pim::kFolderContacts) {
    store.create(folder, {PropValue::text_value(pim::prop::first_name, u"First" + n),
                          PropValue::text_value(pim::prop::last_name, u"Last" + n),
                          PropValue::text_value(pim::prop::company, u"Company " + n),
                          PropValue::text_value(pim::prop::mobile_tel, u"+1 555 0100"),
                          PropValue::text_value(pim::prop::email1, u"someone@example.com")});
    return;
  }
  const uint64_t start = first_start + static_cast<uint64_t>(i) * 36'000'000'000ull;
  store.create(folder, {PropValue::text_value(pim::prop::subject, u"Meeting " + n),
                        PropValue::text_value(pim::prop::location, u"Room 4"),
                        PropValue::number_value(pim::prop::start, start),
                        PropValue::number_value(pim::prop::end, start + 18'000'000'000ull),
                        PropValue::number_value(pim::prop::duration, 30),
                        PropValue::number_value(pim::prop::all_day, 0)});
}

}  // namespace bench_support
