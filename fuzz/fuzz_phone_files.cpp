// The phone's files that every process of a device reads: the hardware state
// (ROOT/system/phone.state) and the registered message names
// (ROOT/system/window_messages). The first byte picks the parser.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/phone/phone_state.h"
#include "platform/window/window_registered.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    for (const auto& name : platform::parse_registered_messages(text))
      if (name.size() > 255) std::abort();
    return 0;
  }
  const platform::PhoneState state = platform::parse_phone_state(text);
  // What was read is within range, and writing it back reads the same.
  if (state.bluetooth_mode < 0 || state.bluetooth_mode > 2 || state.orientation < 0 ||
      state.orientation > 3 || state.memory_load < 0 || state.memory_load > 100 || state.sound < 0 ||
      state.sound > 3)
    std::abort();
  if (!(platform::parse_phone_state(platform::format_phone_state(state)) == state)) std::abort();
  return 0;
}
