/*
 * Emulates the display hardware a phone program can reach: driver escapes, a game display library,
 * a DMA library, LCD controller registers handed out as physical memory, a graphics chip with
 * surfaces and an overlay, and the display-settings and key functions. What exists follows
 * current_profile(), read on every call. Each library in kLibraries and each of its exports
 * carries a present() predicate, and find_display_procedure returns a function only when both
 * hold. State lives in function-local statics shared by all callers, and the LCD registers are
 * rebuilt whenever the profile name changes. Drawing paths end in Panel::scan_out. When the
 * program draws into a memory buffer, end-draw or DmaDRAMtoVRAM first copies the pixels into the
 * framebuffer.
 */
#include "platform/display/display_hardware.h"

#include <array>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/display/panel.h"
#include "platform/keys.h"
#include "platform/phone/system.h"
#include "platform/profile.h"
#include "platform/unicode.h"
#include "platform/window/shell_ui.h"

namespace platform::display {
namespace {

// The profile is read again on each call, so a profile switch changes which paths answer without
// any reset in this file.
DisplayHardware hardware() {
  return current_profile().display_hardware;
}

// Guards the game display state and map_physical; the DMA, chip and escape functions run without
// it.
std::mutex hw_mutex;

// ---- escapes ---------------------------------------------------------------------------

bool supports_escape(int code) {
  // The query escape is always supported. Each of the other two is supported only on its matching
  // hardware, so asking about kEscapeGameInfo on raw-framebuffer hardware yields 0.
  switch (code) {
    case kEscapeRawFramebuffer:
      return hardware() == DisplayHardware::raw_framebuffer;
    case kEscapeGameInfo:
      return hardware() == DisplayHardware::game_info;
    case kEscapeQuerySupport:
      return true;
    default:
      return false;
  }
}

// The game-information escape's buffer: the framebuffer itself, or with the
// DMA library a memory copy of it that the library moves into video memory.
std::vector<uint8_t>& dma_buffer() {
  // Empty until game_info_buffer sizes it. The DMA copies return 0 while its size differs from
  // panel.bytes().
  static std::vector<uint8_t> buffer;
  return buffer;
}

bool dma_in_use() {
  return current_profile().dma_library && hardware() == DisplayHardware::game_info;
}

uint8_t* game_info_buffer() {
  Panel& panel = Panel::current();
  // Without the DMA library the program writes straight into the framebuffer. With it, the program
  // writes into the memory copy and must call DmaDRAMtoVRAM before the pixels appear.
  if (!dma_in_use()) return panel.framebuffer();
  std::vector<uint8_t>& buffer = dma_buffer();
  // A size change reallocates and zeroes the buffer, so pointers handed out earlier no longer
  // hold; an unchanged size keeps the contents.
  if (buffer.size() != panel.bytes()) buffer.assign(panel.bytes(), 0);
  return buffer.data();
}

// ---- game display library ------------------------------------------------------------------

struct GameDisplay {
  bool open = false;
  bool drawing = false;
  // While set, gx_begin_draw hands out no buffer.
  bool suspended = false;
  // Only the memory-buffer path of gx_end_draw reads the viewport; the direct path ignores it.
  uint32_t viewport_top = 0;
  uint32_t viewport_rows = 0;  // 0: all
  std::vector<uint8_t> dram;   // the memory buffer the library copies itself
};
GameDisplay& gx() {
  static GameDisplay state;
  return state;
}

// Both hardware kinds get gx.dll, and the functions below treat them alike.
bool has_game_display() {
  return hardware() == DisplayHardware::game_display || hardware() == DisplayHardware::slow_video_memory;
}

int gx_open_display(WindowHandle window, uint32_t) {
  std::lock_guard lock(hw_mutex);
  // An unknown window leaves the state closed; the flags argument is ignored.
  if (!is_window(window)) return 0;
  gx().open = true;
  return 1;
}
int gx_close_display() {
  std::lock_guard lock(hw_mutex);
  gx().open = false;
  return 1;
}
bool dram() {
  return current_profile().game_display_dram;
}

// Native pixel (0, 0) of the buffer the library hands out, turned into the
// screen pixel (0, 0) the library reports.
void* gx_begin_draw() {
  std::lock_guard lock(hw_mutex);
  Panel& panel = Panel::current();
  // drawing stays false here, so a matching gx_end_draw returns 0 and does not scan out.
  if (!gx().open || gx().suspended) return nullptr;
  gx().drawing = true;
  // Screen pixel (0, 0) need not be the framebuffer's first byte, since the screen may be rotated
  // against the native layout.
  if (!dram()) return panel.screen_pixel(0, 0);
  if (gx().dram.size() != panel.bytes()) gx().dram.assign(panel.bytes(), 0);
  // The memory buffer gets the same byte offset that screen pixel (0, 0) has in the framebuffer,
  // so the layouts match and end-draw copies rows one to one. Example: offset 1000 gives
  // dram.data() + 1000.
  return gx().dram.data() + (panel.screen_pixel(0, 0) - panel.framebuffer());
}
int gx_end_draw() {
  std::lock_guard lock(hw_mutex);
  Panel& panel = Panel::current();
  // An end without a begin returns 0 and skips the scan-out.
  if (!gx().drawing) return 0;
  gx().drawing = false;
  if (dram()) {
    // Only the viewport's rows reach video memory.
    const uint32_t rows = static_cast<uint32_t>(panel.height());
    const uint32_t top = std::min(gx().viewport_top, rows);
    // Example with 320 rows: top 300 and rows 0 copy 20 rows; top 300 and rows 50 copy min(50, 20)
    // = 20; top 400 is clamped to 320 and copies none.
    const uint32_t count = gx().viewport_rows ? std::min(gx().viewport_rows, rows - top) : rows - top;
    std::memcpy(panel.framebuffer() + static_cast<size_t>(top) * panel.pitch(),
                gx().dram.data() + static_cast<size_t>(top) * panel.pitch(),
                static_cast<size_t>(count) * panel.pitch());
  }
  // The scan-out happens even when the viewport copies no rows.
  panel.scan_out();
  return 1;
}
int gx_true() {
  return 1;
}
int gx_suspend() {
  std::lock_guard lock(hw_mutex);
  gx().suspended = true;
  return 1;
}
int gx_resume() {
  std::lock_guard lock(hw_mutex);
  gx().suspended = false;
  return 1;
}
GxDisplayProperties gx_get_display_properties() {
  Panel& panel = Panel::current();
  GxDisplayProperties p;
  // Integer division halves the reported size, e.g. 240x320 becomes 120x160, while the pitches
  // stay the panel's own strides.
  const int shrink = current_profile().game_display_half_size ? 2 : 1;
  p.width = static_cast<uint32_t>(panel.screen_width() / shrink);
  p.height = static_cast<uint32_t>(panel.screen_height() / shrink);
  p.x_pitch = panel.x_stride();
  p.y_pitch = panel.y_stride();
  p.bits_per_pixel = 16;
  p.format = 0x80;  // 565
  return p;
}
GxKeyList gx_get_default_keys(int) {
  // The values follow GxKeyList's field order: up, down, left, right, a, b, c, start.
  return {static_cast<int16_t>(vk::up),    static_cast<int16_t>(vk::down), static_cast<int16_t>(vk::left),
          static_cast<int16_t>(vk::right), static_cast<int16_t>(0xC1),     static_cast<int16_t>(0xC2),
          static_cast<int16_t>(0xC3),      static_cast<int16_t>(vk::enter)};
}
// The last two arguments are ignored. The viewport takes effect only at the next memory-buffer
// gx_end_draw.
int gx_set_viewport(uint32_t top, uint32_t rows, uint32_t, uint32_t) {
  std::lock_guard lock(hw_mutex);
  gx().viewport_top = top;
  gx().viewport_rows = rows;
  return 1;
}
int gx_is_display_dram_buffer() {
  return dram() ? 1 : 0;
}

// ---- DMA library -----------------------------------------------------------------------------

int dma_dram_to_vram(int x, int y, int width, int height) {
  Panel& panel = Panel::current();
  // The right and bottom edges are clamped to the panel, the left and top to 0. Example: x -10 and
  // width 30 on a 240-wide panel give x 0 and x1 20, so 20 pixels (40 bytes) per row.
  const int x1 = std::min(x + width, panel.width()), y1 = std::min(y + height, panel.height());
  x = std::max(x, 0);
  y = std::max(y, 0);
  // Returns 0 for an empty rectangle, or when the game-information escape has not yet sized the
  // buffer for this panel.
  if (x1 <= x || y1 <= y || dma_buffer().size() != panel.bytes()) return 0;
  for (int row = y; row < y1; ++row) {
    const size_t at =
        static_cast<size_t>(row) * static_cast<size_t>(panel.pitch()) + static_cast<size_t>(x) * 2;
    // Source and destination use the same byte offsets, since the buffer mirrors the framebuffer's
    // pitch.
    std::memcpy(panel.framebuffer() + at, dma_buffer().data() + at, static_cast<size_t>(x1 - x) * 2);
  }
  panel.scan_out();
  return 1;
}
int dma_vram_to_dram(int x, int y, int width, int height) {
  Panel& panel = Panel::current();
  const int x1 = std::min(x + width, panel.width()), y1 = std::min(y + height, panel.height());
  // An unsized buffer returns 0; an empty rectangle copies nothing and still returns 1.
  if (dma_buffer().size() != panel.bytes()) return 0;
  for (int row = std::max(y, 0); row < y1; ++row) {
    const size_t at = static_cast<size_t>(row) * static_cast<size_t>(panel.pitch()) +
                      static_cast<size_t>(std::max(x, 0)) * 2;
    if (x1 > x)
      std::memcpy(dma_buffer().data() + at, panel.framebuffer() + at,
                  static_cast<size_t>(x1 - std::max(x, 0)) * 2);
  }
  return 1;
}
int dma_ready() {
  return 1;
}

// ---- LCD controllers -----------------------------------------------------------------------

constexpr uint32_t kPalettePhysical = 0xC0000000;  // the StrongARM's palette, then the pixels
constexpr uint32_t kPixelsPhysical = 0xC0000020;
constexpr uint32_t kDescriptorPhysical = 0xA0000000;

struct Lcd {
  // 11 registers make the 44 bytes map_physical allows, and 136 registers make 544 bytes. The
  // descriptor register's index, 0x200 / 4 = 128, lies inside that block.
  std::array<uint32_t, 11> strong_arm{};
  std::array<uint32_t, 136> xscale{};
  std::array<uint16_t, 16> palette{};
  xs::FrameDescriptor descriptor{};
  // The profile name the registers were built for.
  std::string profile;
};

Lcd& lcd() {
  static Lcd state;
  const DeviceProfile& profile = current_profile();
  // A profile change resets every register, including values a program wrote through a mapped
  // pointer. The arrays sit inside the static object, so pointers handed out earlier keep their
  // address.
  if (state.profile != profile.name) {
    state = Lcd{};
    state.profile = profile.name;
    const int w = profile.screen_width, h = profile.screen_height;
    state.strong_arm[sa::control] = sa::enabled;
    // Example: a 240x320 screen stores 224 here, 319 in the panel register, and 239 in the other
    // controller's line register, each masked to 10 bits.
    state.strong_arm[sa::line] = static_cast<uint32_t>(w - 16) & 0x3FF;
    state.strong_arm[sa::panel] = static_cast<uint32_t>(h - 1) & 0x3FF;
    state.strong_arm[sa::frame_base] = kPalettePhysical;
    state.palette[0] = 2u << 12;  // 16 bits per pixel
    state.xscale[xs::control] = xs::enabled;
    state.xscale[xs::line] = static_cast<uint32_t>(w - 1) & 0x3FF;
    state.xscale[xs::panel] = static_cast<uint32_t>(h - 1) & 0x3FF;
    state.xscale[xs::depth] = 4u << 24;
    state.xscale[xs::descriptor] = kDescriptorPhysical;
    // The descriptor's next field is its own address, so the chain repeats one frame whose source
    // is the pixel address.
    state.descriptor = {kDescriptorPhysical, kPixelsPhysical, 0, 0};
  }
  return state;
}

// Set through SetKMode or set_kernel_mode and read by read_processor_id; no lock guards it.
bool kernel_mode = false;

// ---- graphics chip ---------------------------------------------------------------------------

struct Surface {
  int width = 0, height = 0, pitch = 0;
  std::vector<uint8_t> pixels;
};
struct Chip {
  bool attached = false;
  // A freed surface keeps its slot with empty pixels, so handles are never reused.
  std::vector<Surface> surfaces;  // handle = index + 1
  int overlay_surface = 0;
  bool overlay_on = false;
  // overlay records that an overlay was allocated; overlay_on records that it is shown.
  bool overlay = false;
};
Chip& chip() {
  static Chip state;
  return state;
}
Surface* surface(int handle) {
  if (handle <= 0 || static_cast<size_t>(handle) > chip().surfaces.size()) return nullptr;
  Surface& s = chip().surfaces[static_cast<size_t>(handle - 1)];
  // A freed surface looks up as null, so every chip function refuses its handle.
  return s.pixels.empty() ? nullptr : &s;
}
void show_overlay() {
  Chip& c = chip();
  Surface* s = surface(c.overlay_surface);
  Panel& panel = Panel::current();
  // The surface must match the panel's width and height; it is then scanned out in place of the
  // framebuffer.
  if (c.overlay_on && s && s->width == panel.width() && s->height == panel.height())
    panel.scan_out(s->pixels.data(), s->pitch);
}
int chip_attach() {
  // Attach discards all surfaces and the overlay. Detach does the same but leaves attached false,
  // so allocation fails afterwards.
  chip() = Chip{};
  chip().attached = true;
  return 1;
}
int chip_detach() {
  chip() = Chip{};
  return 1;
}
int chip_alloc_surface(int width, int height, int bits) {
  if (!chip().attached || bits != 16 || width <= 0 || height <= 0) return 0;
  // Row bytes are rounded up to a multiple of 32: width 100 gives 200 bytes, so pitch 224; width
  // 240 gives 480, unchanged.
  Surface s{width, height, (width * 2 + 31) & ~31, {}};
  s.pixels.assign(static_cast<size_t>(s.pitch) * static_cast<size_t>(height), 0);
  chip().surfaces.push_back(std::move(s));
  // The new size equals index + 1, so the first surface is handle 1 and 0 can signal failure.
  return static_cast<int>(chip().surfaces.size());
}
int chip_free_surface(int handle) {
  Surface* s = surface(handle);
  if (!s) return 0;
  // Only the pixels go; the slot stays to keep the other handles stable.
  s->pixels.clear();
  return 1;
}
int chip_alloc_overlay(int width, int height) {
  Panel& panel = Panel::current();
  // The overlay must match the screen as seen. Only a flag is kept, so allocating again simply
  // succeeds.
  if (!chip().attached || width != panel.screen_width() || height != panel.screen_height()) return 0;
  chip().overlay = true;
  return 1;
}
int chip_free_overlay(int) {
  chip().overlay = false;
  chip().overlay_on = false;
  return 1;
}
int chip_set_overlay(int, int surface_handle, int on) {
  // Turning the overlay off needs no live surface; turning it on does. The overlay argument is
  // ignored.
  if (!chip().overlay || (on && !surface(surface_handle))) return 0;
  chip().overlay_surface = surface_handle;
  chip().overlay_on = on != 0;
  show_overlay();
  return 1;
}
void* chip_begin_transfer(int handle, int* pitch) {
  Surface* s = surface(handle);
  if (!s) return nullptr;
  // The program writes straight into the surface memory, and changes reach the screen at
  // chip_end_transfer.
  if (pitch) *pitch = s->pitch;
  return s->pixels.data();
}
int chip_end_transfer(int) {
  show_overlay();
  return 1;
}
int chip_wait_idle() {
  return 1;
}
int chip_front_buffer(int) {
  return 1;
}
int chip_blt(int to, int from, int x, int y, int width, int height) {
  Surface *a = surface(to), *b = surface(from);
  // Copies the same rectangle at the same position from `from` to `to`, bounded by the smaller of
  // the two surfaces.
  if (!a || !b || x < 0 || y < 0 || x + width > std::min(a->width, b->width) ||
      y + height > std::min(a->height, b->height))
    return 0;
  for (int row = y; row < y + height; ++row)
    std::memcpy(a->pixels.data() + static_cast<size_t>(row) * a->pitch + x * 2,
                b->pixels.data() + static_cast<size_t>(row) * b->pitch + x * 2,
                static_cast<size_t>(width) * 2);
  return 1;
}

// ---- display settings and keys -----------------------------------------------------------

constexpr uint32_t kCodes[] = {0, 1, 2, 4};
// Gives 0 to 3 for the codes 0, 1, 2, 4 and -1 for any other code, e.g. 3.
int orientation_of_code(uint32_t code) {
  for (int i = 0; i < 4; ++i)
    if (kCodes[i] == code) return i;
  return -1;
}
// The models with the shifted function report 4 for 0, 0 for 1, 1 for 2, 2
// for 4, and take the same shifted codes on a reset.
uint32_t shifted(uint32_t code) {
  // Any code other than 0, 1 or 2 becomes 2.
  switch (code) {
    case 0:
      return 4;
    case 1:
      return 0;
    case 2:
      return 1;
    default:
      return 2;
  }
}
uint32_t unshifted(uint32_t code) {
  switch (code) {
    case 4:
      return 0;
    case 0:
      return 1;
    case 1:
      return 2;
    default:
      // Any code other than 4, 0 or 1 becomes 4.
      return 4;
  }
}

// Over the phone's own display settings (phone/system.h); a test-mode call
// for the orientation field reads the current orientation.
long change_display_settings_ex(const char16_t*, DevMode* mode, WindowHandle, uint32_t flags, void*) {
  // Only orientation changes are handled. The size check demands the three uint32 fields; the
  // device name, window and last argument are ignored.
  if (!mode || mode->size < 12 || !(mode->fields & kDisplayOrientationField)) return kSettingsFailed;
  const bool shift = current_profile().display_settings_shifted;
  DisplayMode phone_mode;
  if (flags & kSettingsTest) {
    phone_mode.fields = dm_display_query_orientation;
    if (change_display_settings(&phone_mode, cds_test) != disp_change_successful) return kSettingsFailed;
    // On shifted profiles the phone's code is mapped back before reporting: phone 4 is reported as
    // 0, and phone 0 as 1.
    mode->orientation = shift ? unshifted(phone_mode.display_orientation) : phone_mode.display_orientation;
    return kSettingsSuccessful;
  }
  uint32_t code = mode->orientation;
  // Only a reset is shifted. Example: a reset asking for 0 sends 4 to the phone; a plain change
  // sends the code as given.
  if (shift && (flags & kSettingsReset)) code = shifted(code);
  // Codes outside 0, 1, 2, 4 fail before reaching the phone.
  if (orientation_of_code(code) < 0) return kSettingsFailed;
  phone_mode.fields = dm_display_orientation;
  phone_mode.display_orientation = code;
  // Of the caller's flags, only the reset bit is passed on.
  return change_display_settings(&phone_mode, flags & kSettingsReset) == disp_change_successful
             ? kSettingsSuccessful
             : kSettingsFailed;
}

int all_keys(int on) {
  set_all_keys(on != 0);
  return 1;
}
int set_k_mode(int on) {
  const bool was = kernel_mode;
  kernel_mode = on != 0;
  // Reports the mode that was in force before the call.
  return was ? 1 : 0;
}
int sh_full_screen(WindowHandle window, uint32_t flags) {
  return set_full_screen(window, flags) ? 1 : 0;
}

struct Export {
  std::string_view name;
  Procedure procedure;
  bool (*present)();
};
template <class F>
Procedure proc(F f) {
  // Any function pointer becomes a Procedure; callers must cast it back to the exact type in the
  // header before calling it.
  return reinterpret_cast<Procedure>(f);
}
bool always() {
  return true;
}
bool settings() {
  return current_profile().display_settings;
}
bool full_screen() {
  return current_profile().shell_full_screen;
}
bool chip_present() {
  return hardware() == DisplayHardware::graphics_chip;
}

// The library is always present, but ChangeDisplaySettingsEx resolves only on profiles with
// display_settings.
const Export kCore[] = {
    {"AllKeys", proc(&all_keys), always},
    {"SetKMode", proc(&set_k_mode), always},
    {"ChangeDisplaySettingsEx", proc(&change_display_settings_ex), settings},
};
const Export kShell[] = {{"SHFullScreen", proc(&sh_full_screen), full_screen}};
// Lookups compare these names as exact strings. Open and close input share gx_true, which does
// nothing.
const Export kGx[] = {
    {"?GXOpenDisplay@@YAHPAUHWND__@@K@Z", proc(&gx_open_display), always},
    {"?GXCloseDisplay@@YAHXZ", proc(&gx_close_display), always},
    {"?GXBeginDraw@@YAPAXXZ", proc(&gx_begin_draw), always},
    {"?GXEndDraw@@YAHXZ", proc(&gx_end_draw), always},
    {"?GXOpenInput@@YAHXZ", proc(&gx_true), always},
    {"?GXCloseInput@@YAHXZ", proc(&gx_true), always},
    {"?GXGetDisplayProperties@@YA?AUGXDisplayProperties@@XZ", proc(&gx_get_display_properties), always},
    {"?GXGetDefaultKeys@@YA?AUGXKeyList@@H@Z", proc(&gx_get_default_keys), always},
    {"?GXSuspend@@YAHXZ", proc(&gx_suspend), always},
    {"?GXResume@@YAHXZ", proc(&gx_resume), always},
    {"?GXSetViewport@@YAHKKKK@Z", proc(&gx_set_viewport), always},
    {"?GXIsDisplayDRAMBuffer@@YAHXZ", proc(&gx_is_display_dram_buffer), always},
};
const Export kDma[] = {
    {"DmaVRAMtoDRAM", proc(&dma_vram_to_dram), always},
    {"DmaDRAMtoVRAM", proc(&dma_dram_to_vram), always},
    {"IsDMAReady", proc(&dma_ready), always},
};
const Export kChip[] = {
    {"AtiCore_ProcessAttach", proc(&chip_attach), always},
    {"AtiCore_ProcessDetach", proc(&chip_detach), always},
    {"AtiCore_AllocSurface", proc(&chip_alloc_surface), always},
    {"AtiCore_FreeSurface", proc(&chip_free_surface), always},
    {"AtiCore_AllocOverlay", proc(&chip_alloc_overlay), always},
    {"AtiCore_ReleaseOverlay", proc(&chip_free_overlay), always},
    {"AtiCore_SetOverlayOnOff", proc(&chip_set_overlay), always},
    {"AtiCore_BeginDisplayAccess", proc(&chip_begin_transfer), always},
    {"AtiCore_EndDisplayAccess", proc(&chip_end_transfer), always},
    {"AtiCore_BitBlt", proc(&chip_blt), always},
    {"AtiCore_SetFrontBuffer", proc(&chip_front_buffer), always},
    {"AtiCore_WaitComplete", proc(&chip_wait_idle), always},
};

struct Library {
  std::u16string_view name;
  std::span<const Export> exports;
  bool (*present)();
};
// coredll and aygshell are present on every profile, so only their export predicates decide. The
// other three depend on the hardware.
const Library kLibraries[] = {
    {u"coredll.dll", kCore, always},           {u"aygshell.dll", kShell, always},
    {u"gx.dll", kGx, has_game_display},        {u"gxdma.dll", kDma, dma_in_use},
    {u"CoreLinkLib.dll", kChip, chip_present},
};

const Library* library_named(std::u16string_view name) {
  // The first library in table order that iequals accepts is taken.
  for (const Library& l : kLibraries)
    if (iequals(l.name, name)) return &l;
  return nullptr;
}

}  // namespace

int display_escape(int code, const void* in, size_t in_bytes, void* out, size_t out_bytes) {
  if (code == kEscapeQuerySupport) {
    int asked = 0;
    // Reads the escape code asked about as an int from `in`; a missing or short input returns -1.
    if (!in || in_bytes < sizeof asked) return -1;
    std::memcpy(&asked, in, sizeof asked);
    return supports_escape(asked) ? 1 : 0;
  }
  if (!supports_escape(code)) return 0;
  Panel& panel = Panel::current();
  if (code == kEscapeRawFramebuffer) {
    // A null or short output returns -1. The record describes the screen as seen, from screen
    // pixel (0, 0), through its strides.
    if (!out || out_bytes < sizeof(RawFramebufferInfo)) return -1;
    RawFramebufferInfo info;
    info.format = kRawFormat565;
    info.bits_per_pixel = 16;
    info.framebuffer = panel.screen_pixel(0, 0);
    info.x_stride = panel.x_stride();
    info.y_stride = panel.y_stride();
    info.width = panel.screen_width();
    info.height = panel.screen_height();
    std::memcpy(out, &info, sizeof info);
    return 1;
  }
  // Game information.
  GameInfo asked;
  // Only the leading version is read from `in`; the rest of the caller's record is ignored.
  if (!in || in_bytes < sizeof(uint32_t) || !out || out_bytes < sizeof(GameInfo)) return -1;
  std::memcpy(&asked.version, in, sizeof asked.version);
  if (asked.version != kGameInfoVersion) return -1;
  GameInfo info;
  info.width = static_cast<uint32_t>(panel.screen_width());
  info.height = static_cast<uint32_t>(panel.screen_height());
  // In landscape the width and height stay the screen's; only the flag changes.
  info.format_flags = panel.orientation() == 1 ? kGameInfoLandscape : 0;
  info.pitch = static_cast<uint32_t>(panel.pitch());
  info.bits_per_pixel = 16;
  // This escape sizes the DMA buffer, so DmaDRAMtoVRAM fails until a program has asked for game
  // information.
  info.framebuffer = game_info_buffer();
  std::memcpy(out, &info, sizeof info);
  return 1;
}

void refresh_panel() {
  Panel::current().scan_out();
}

uint32_t read_processor_id() {
  // Returns 0 whenever kernel mode is off, whatever the profile holds.
  return kernel_mode ? current_profile().processor_id : 0;
}

bool set_kernel_mode(bool on) {
  // Shares kernel_mode with the SetKMode export, so either route sees the other's change.
  return set_k_mode(on ? 1 : 0) != 0;
}

void* map_physical(uint32_t address, size_t bytes) {
  std::lock_guard lock(hw_mutex);
  const DisplayHardware hw = hardware();
  Lcd& state = lcd();
  Panel& panel = Panel::current();
  if (hw == DisplayHardware::strong_arm_lcd) {
    // The address must equal a block's base exactly, and any request longer than the block returns
    // null.
    if (address == kStrongArmLcdRegisters && bytes <= 44) return state.strong_arm.data();
    if (address == kPalettePhysical && bytes <= sizeof state.palette) return state.palette.data();
  }
  if (hw == DisplayHardware::xscale_lcd) {
    if (address == kXScaleLcdRegisters && bytes <= 544) return state.xscale.data();
    if (address == kDescriptorPhysical && bytes <= sizeof state.descriptor) return &state.descriptor;
  }
  // The pixel address maps the live framebuffer on both controllers, so writes there show at the
  // next scan_out.
  if ((hw == DisplayHardware::strong_arm_lcd || hw == DisplayHardware::xscale_lcd) &&
      address == kPixelsPhysical && bytes <= panel.bytes())
    return panel.framebuffer();
  return nullptr;
}

bool has_display_library(std::u16string_view file_name) {
  const Library* l = library_named(file_name);
  return l && l->present();
}

Procedure find_display_procedure(std::u16string_view library, std::string_view name) {
  const Library* l = library_named(library);
  if (!l || !l->present()) return nullptr;
  for (const Export& e : l->exports)
    if (e.name == name) return e.present() ? e.procedure : nullptr;
  return nullptr;
}

}  // namespace platform::display
