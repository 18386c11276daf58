// "--json" on the console's listings: one JSON array of objects, the same
// facts as the tab-separated lines, for programs that read the output.
#pragma once

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ctl {

// Takes "--json" out of `args`; true when it was there.
inline bool take_json_flag(std::vector<std::string>& args) {
  const auto it = std::find(args.begin(), args.end(), "--json");
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

// The value as one line of JSON on standard output. Text that is not valid
// UTF-8 is written with replacement characters rather than refused.
inline void print_json(const nlohmann::json& value) {
  std::puts(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

}  // namespace ctl
