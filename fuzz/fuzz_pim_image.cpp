// Contact photos: JPEG and PNG decoding and thumbnails.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/pim/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto decoder = platform::pim::ImageDecoder::open(std::span<const uint8_t>(data, size));
  if (!decoder) return 0;
  std::vector<uint16_t> pixels;
  // Keep the work per input small: pictures that claim to be huge are only
  // asked for a small thumbnail.
  if (static_cast<uint64_t>(decoder->width()) * static_cast<uint64_t>(decoder->height()) <= 4u << 20)
    decoder->thumbnail(17, 13, pixels);
  return 0;
}
