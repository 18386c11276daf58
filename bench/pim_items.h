// The sample contacts and appointments the benchmarks that grow the address
// book and the calendar fill their stores with.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pim/pim_store.h"

namespace bench_support {

// Item `i` of `folder`: a contact with a name, company, number and mail, or a
// half-hour appointment an hour after item i - 1's, the first at `first_start`;
// every fourth appointment recurs on weekdays without end, begun a year
// earlier, so that its next occurrence has to be found.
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
  if (i % 4 == 3) {
    constexpr uint64_t kYear = 365 * 864'000'000'000ull;
    const uint64_t began = start > kYear ? start - kYear : start;
    store.create(
        folder,
        {PropValue::text_value(pim::prop::subject, u"Stand-up " + n),
         PropValue::number_value(pim::prop::start, began),
         PropValue::number_value(pim::prop::end, began + 9'000'000'000ull),
         PropValue::number_value(pim::prop::duration, 15), PropValue::number_value(pim::prop::recurring, 1),
         PropValue::number_value(pim::prop::recurrence_type, 1),
         PropValue::number_value(pim::prop::pattern_start, began),
         PropValue::number_value(pim::prop::no_end, 1), PropValue::number_value(pim::prop::interval, 1),
         PropValue::number_value(pim::prop::day_of_week_mask, 0x3E),
         PropValue::number_value(pim::prop::occurrence_duration, 15)});
    return;
  }
  store.create(folder, {PropValue::text_value(pim::prop::subject, u"Meeting " + n),
                        PropValue::text_value(pim::prop::location, u"Room 4"),
                        PropValue::number_value(pim::prop::start, start),
                        PropValue::number_value(pim::prop::end, start + 18'000'000'000ull),
                        PropValue::number_value(pim::prop::duration, 30),
                        PropValue::number_value(pim::prop::all_day, 0)});
}

}  // namespace bench_support
