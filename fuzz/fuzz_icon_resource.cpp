// Icon resources of the device's modules: the PNG bytes a library hands out
// are read or refused, never read past, and always scaled to the size asked.
// The first byte of the input is the icon size, the rest the resource.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/icon_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int side = data[0] % 80;  // 0 and a few past the usual sizes are refused or served alike
  const auto picture = platform::decode_icon_resource(std::span(data + 1, size - 1), side);
  if (picture && (picture->width != side || picture->height != side ||
                  picture->argb.size() != static_cast<size_t>(side) * static_cast<size_t>(side)))
    std::abort();
  return 0;
}
