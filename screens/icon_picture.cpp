/*
 * Converts a device ARGB picture into a ShellIcon: each pixel's colour packed with rgb565, plus a
 * one-byte mask marking it covered.
 */
#include "screens/icon_picture.h"

#include "gfx/pixel.h"

namespace lv {

std::unique_ptr<ShellIcon> shell_icon_from_picture(const platform::IconPicture& picture) {
  if (picture.width <= 0 || picture.height <= 0) return nullptr;
  const size_t count = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
  if (picture.argb.size() != count) return nullptr;
  std::vector<Pixel> pixels(count);
  std::vector<uint8_t> mask(count);
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = picture.argb[i];
    pixels[i] = rgb565(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
    // Alpha is the top byte: 0x80 and above is covered, so 0x7F is left out.
    mask[i] = (p >> 24) >= 0x80 ? 1 : 0;
  }
  return std::make_unique<ShellIcon>(Size{picture.width, picture.height}, std::move(pixels), std::move(mask));
}

}  // namespace lv
