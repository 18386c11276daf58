// lumivale-ctl card: the device's storage card, taken out and put back as a
// user would. The folder "\Storage Card" vanishes and returns for every
// program of the device at once.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/storage_card.h"
#include "tools/ctl.h"

namespace ctl {

int run_card(const std::vector<std::string>& args) {
  platform::Device& device = *platform::Device::current();
  if (args.empty()) {
    std::puts(platform::card_inserted(device) ? "inserted" : "removed");
    return 0;
  }
  if (args.size() != 1 || (args[0] != "insert" && args[0] != "remove")) {
    return usage("card", "expected insert or remove");
  }
  std::string error;
  const bool insert = args[0] == "insert";
  const platform::CardChange change =
      insert ? platform::insert_card(device, &error) : platform::remove_card(device, &error);
  if (change == platform::CardChange::failed) {
    std::fprintf(stderr, "lumivale-ctl card: %s\n", error.c_str());
    return 1;
  }
  if (change == platform::CardChange::already) std::puts(insert ? "already inserted" : "already removed");
  return 0;
}

}  // namespace ctl
