// The ways a program reaches the display hardware of the phone, as its
// profile has them: the display driver's escapes, the game display library
// ("gx.dll"), the DMA library ("gxdma.dll"), the LCD controller registers
// of the processor, the graphics chip library ("CoreLinkLib.dll"), the
// processor's identification register and the display-settings function.
// Libraries are found through Library::load (library.h) by their exported
// names and cast back to the types below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/library.h"
#include "platform/window/window.h"

namespace platform::display {

// ---- display driver escapes ---------------------------------------------------------

constexpr int kEscapeQuerySupport = 8;  // in: the escape code asked about
constexpr int kEscapeGameInfo = 0x20000;
constexpr int kEscapeRawFramebuffer = 0x20001;
constexpr int kRawFormat565 = 1;

struct RawFramebufferInfo {
  uint16_t format = 0;
  uint16_t bits_per_pixel = 0;
  void* framebuffer = nullptr;  // screen pixel (0, 0)
  int32_t x_stride = 0;         // bytes to the pixel on the right
  int32_t y_stride = 0;         // bytes to the pixel below
  int32_t width = 0;            // pixels, as the screen is seen
  int32_t height = 0;
};

constexpr uint32_t kGameInfoVersion = 100;
constexpr uint32_t kGameInfoLandscape = 1u << 3;
struct GameInfo {
  uint32_t version = kGameInfoVersion;  // in: the record's version
  uint32_t width = 0;                   // of the portrait screen
  uint32_t height = 0;
  uint32_t format_flags = 0;  // kGameInfoLandscape: the buffer's rows run down the screen
  uint32_t pitch = 0;         // bytes per buffer row
  uint32_t bits_per_pixel = 0;
  void* framebuffer = nullptr;  // buffer pixel (0, 0)
  uint8_t reserved[96] = {};
};

// > 0 done, 0 not supported, < 0 failed.
int display_escape(int code, const void* in, size_t in_bytes, void* out, size_t out_bytes);

// ---- game display library ("gx.dll") --------------------------------------------------

constexpr uint32_t kGxFullScreen = 1;
struct GxDisplayProperties {
  uint32_t width = 0;  // of the portrait screen
  uint32_t height = 0;
  int32_t x_pitch = 0;  // bytes to the pixel on the right
  int32_t y_pitch = 0;  // bytes to the pixel below
  int32_t bits_per_pixel = 0;
  uint32_t format = 0;
};
struct GxKeyList {
  int16_t up, down, left, right, a, b, c, start;
};
using GxOpenDisplay = int (*)(WindowHandle window, uint32_t flags);
using GxVoid = int (*)();
using GxBeginDraw = void* (*)();  // screen pixel (0, 0)
using GxGetDisplayProperties = GxDisplayProperties (*)();
using GxGetDefaultKeys = GxKeyList (*)(int);
using GxSetViewport = int (*)(uint32_t top, uint32_t height, uint32_t, uint32_t);

// ---- DMA library ("gxdma.dll") -----------------------------------------------------------

using DmaCopy = int (*)(int x, int y, int width, int height);
using DmaReady = int (*)();

// ---- LCD controllers and the processor --------------------------------------------

constexpr uint32_t kStrongArmLcdRegisters = 0xB0100000;  // 44 bytes
constexpr uint32_t kXScaleLcdRegisters = 0x44000000;     // 544 bytes
// The processor's main identification register; 0 outside kernel mode.
uint32_t read_processor_id();
bool set_kernel_mode(bool on);  // the previous mode
// A pointer to `bytes` of physical memory (registers or video memory), or null.
void* map_physical(uint32_t address, size_t bytes);

// StrongARM controller, 32-bit registers by index.
namespace sa {
constexpr int control = 0;  // bit 0 enabled, bit 2 passive display
constexpr int line = 1;     // bits 0-9: pixels per line - 16
constexpr int panel = 2;    // bits 0-9: lines - 1
constexpr int frame_base = 4;
constexpr uint32_t enabled = 1u << 0;
constexpr uint32_t passive = 1u << 2;
}  // namespace sa
// XScale controller.
namespace xs {
constexpr int control = 0;             // bit 0 enabled
constexpr int line = 1;                // bits 0-9: pixels per line - 1
constexpr int panel = 2;               // bits 0-9: lines - 1
constexpr int depth = 3;               // bits 24-26: 0 1, 1 2, 2 4, 3 8, 4 16 bits per pixel
constexpr int descriptor = 0x200 / 4;  // physical address of the frame descriptor
constexpr uint32_t enabled = 1u << 0;
struct FrameDescriptor {
  uint32_t next;
  uint32_t source;  // physical address of the pixels
  uint32_t id;
  uint32_t command;
};
}  // namespace xs

// ---- graphics chip ("CoreLinkLib.dll") ---------------------------------------------

using ChipVoid = int (*)();
using ChipAllocSurface = int (*)(int width, int height, int bits_per_pixel);  // handle > 0
using ChipHandle = int (*)(int handle);
using ChipAllocOverlay = int (*)(int width, int height);
using ChipSetOverlay = int (*)(int overlay, int surface, int on);
using ChipBeginTransfer = void* (*)(int surface, int* pitch);
using ChipBlt = int (*)(int to, int from, int x, int y, int width, int height);

// ---- display settings ("coredll.dll") ---------------------------------------------------

constexpr uint32_t kDisplayOrientationField = 0x800000;
constexpr uint32_t kSettingsTest = 2;
constexpr uint32_t kSettingsReset = 0x40000000;
struct DevMode {
  uint32_t size = 192;
  uint32_t fields = 0;
  uint32_t orientation = 0;  // 0, 1 (90), 2 (180), 4 (270)
};
constexpr long kSettingsSuccessful = 0;
constexpr long kSettingsFailed = -1;
using ChangeDisplaySettingsEx = long (*)(const char16_t* device, DevMode* mode, WindowHandle, uint32_t flags,
                                         void*);
using AllKeys = int (*)(int on);
using SetKMode = int (*)(int on);
using ShFullScreen = int (*)(WindowHandle window, uint32_t flags);

// A frame is finished in the framebuffer: the LCD controller's next refresh
// shows it on the screen.
void refresh_panel();

// The display libraries' functions for Library::find; null otherwise.
bool has_display_library(std::u16string_view file_name);
Procedure find_display_procedure(std::u16string_view library, std::string_view name);

}  // namespace platform::display
