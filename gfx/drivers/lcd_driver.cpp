/*
 * Finds an on-chip LCD framebuffer by mapping the controller's registers. Each detect checks that
 * the panel is enabled, reads its size and insists on 16 bits per pixel. It then maps width ×
 * height × 2 bytes of pixels into the video information through found. Both drivers draw into that
 * memory directly and refresh the panel at present.
 */
#include "gfx/drivers/lcd_driver.h"

#include "gfx/drivers/video_detect.h"
#include "platform/display/display_hardware.h"

namespace lv {
namespace {

namespace pd = platform::display;

constexpr uint32_t kPaletteBytes = 32;  // 16 entries before the pixels

// Records a packed layout, 2 bytes per pixel with no row padding. A failed mapping means no
// display.
bool found(VideoInfo& info, int width, int height, void* pixels) {
  if (!pixels) return false;
  info.width = width;
  info.height = height;
  info.pitch = width * 2;
  info.framebuffer = pixels;
  return true;
}

}  // namespace

bool StrongARM::detect(VideoInfo& info) {
  const auto* regs = static_cast<const uint32_t*>(pd::map_physical(pd::kStrongArmLcdRegisters, 44));
  // A disabled controller or a passive panel is refused.
  if (!regs || !(regs[pd::sa::control] & pd::sa::enabled) || (regs[pd::sa::control] & pd::sa::passive))
    return false;
  // The fields hold width minus 16 and height minus 1: a line field of 224 gives 240 pixels.
  const int width = static_cast<int>(regs[pd::sa::line] & 0x3FF) + 16;
  const int height = static_cast<int>(regs[pd::sa::panel] & 0x3FF) + 1;
  const uint32_t base = regs[pd::sa::frame_base];
  // The frame base starts with the palette, whose first entry carries the depth bits. The pixels
  // follow the palette bytes.
  const auto* palette = static_cast<const uint16_t*>(pd::map_physical(base, kPaletteBytes));
  if (!palette) return false;
  static constexpr int depth[] = {4, 8, 16, 0};
  // Only the depth code that maps to 16 passes.
  if (depth[(palette[0] >> 12) & 3] != 16) return false;
  return found(
      info, width, height,
      pd::map_physical(base + kPaletteBytes, static_cast<size_t>(width) * static_cast<size_t>(height) * 2));
}

bool XScale::detect(VideoInfo& info) {
  const auto* regs = static_cast<const uint32_t*>(pd::map_physical(pd::kXScaleLcdRegisters, 544));
  if (!regs || !(regs[pd::xs::control] & pd::xs::enabled)) return false;
  // Here both size fields hold the size minus 1.
  const int width = static_cast<int>(regs[pd::xs::line] & 0x3FF) + 1;
  const int height = static_cast<int>(regs[pd::xs::panel] & 0x3FF) + 1;
  static constexpr int depth[] = {1, 2, 4, 8, 16, 0, 0, 0};
  if (depth[(regs[pd::xs::depth] >> 24) & 7] != 16) return false;
  // The pixels are found through the frame descriptor the register points to.
  const auto* descriptor = static_cast<const pd::xs::FrameDescriptor*>(
      pd::map_physical(regs[pd::xs::descriptor], sizeof(pd::xs::FrameDescriptor)));
  if (!descriptor) return false;
  return found(
      info, width, height,
      pd::map_physical(descriptor->source, static_cast<size_t>(width) * static_cast<size_t>(height) * 2));
}

bool StrongARM::initialize(platform::WindowHandle, const DisplayParameters&, const VideoInfo& info) {
  // The native orientation is taken modulo 4 to land in 0 to 3 for non-negative values.
  return use_framebuffer({static_cast<uint8_t*>(info.framebuffer), info.width, info.height, info.pitch,
                          info.native_orientation % 4},
                         BufferKind::direct);
}

void StrongARM::unlock_and_present(int) {
  pd::refresh_panel();
}

bool XScale::initialize(platform::WindowHandle, const DisplayParameters&, const VideoInfo& info) {
  return use_framebuffer({static_cast<uint8_t*>(info.framebuffer), info.width, info.height, info.pitch,
                          info.native_orientation % 4},
                         BufferKind::direct);
}

void XScale::unlock_and_present(int) {
  pd::refresh_panel();
}

}  // namespace lv
