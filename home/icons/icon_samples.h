// Believable records for every icon type, for the preview tool, the toolkit
// demo, the benchmarks and the tests: a calculator shortcut, a url with a
// title, a contact with a name.
#pragma once

#include <string_view>
#include <vector>

#include "home/icons/item_record.h"

namespace lv {

ItemRecord sample_item(std::u16string_view type);
// One type per icon class, in the factory's order.
std::vector<std::u16string_view> sample_types();

}  // namespace lv
