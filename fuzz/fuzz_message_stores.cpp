// The device's message-store list file.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/programs/messaging.h"
#include "platform/programs/running_programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto names = platform::parse_message_store_names(text);
  if (names.size() > platform::kMaxMessageStores) std::abort();
  for (const auto& name : names) {
    if (name.empty() || name.size() > platform::kMaxStoreNameLength) std::abort();
    for (char16_t c : name)
      if (c < 0x20) std::abort();
  }
  // The program-run record is a line file of the same kind.
  for (const auto& run : platform::parse_program_runs(text))
    if (run.program.find(u'\n') != std::u16string::npos) std::abort();
  return 0;
}
