// The message queue's files, which every process of the device rewrites:
// the reader stays in bounds and what it read formats back to the same.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/queue/queue_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  const auto messages = platform::parse_queue_messages(bytes);
  if (platform::parse_queue_messages(platform::format_queue_messages(messages)) != messages) std::abort();
  if (const auto limits = platform::parse_queue_limits(bytes);
      limits && (limits->first == 0 || limits->second == 0))
    std::abort();
  return 0;
}
