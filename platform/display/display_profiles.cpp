/*
 * Builds the device profiles that differ only in display hardware and appends them, in a fixed
 * order, to the caller's list. A local helper fills the fields they all share: name, description,
 * hardware, OEM string and emergency numbers. Each profile then sets only what its hardware needs,
 * such as screen size, dpi, row pitch, panel orientation, a processor id or a library flag. One
 * DeviceProfile is reused, so each entry is copied into the list before the next helper call
 * overwrites it.
 */
#include "platform/display/display_profiles.h"

namespace platform {
namespace {

DeviceProfile display_profile(const char* name, const char* description, DisplayHardware hardware) {
  DeviceProfile p;
  p.name = name;
  p.description = description;
  p.display_hardware = hardware;
  p.oem_info = u"Lumivale Reference Pocket PC";
  p.emergency_numbers = {u"112", u"911"};
  return p;
}

}  // namespace

void add_display_profiles(std::vector<DeviceProfile>& profiles) {
  DeviceProfile p =
      display_profile("rawfb", "Pocket PC, 480x640, 192 dpi, raw framebuffer escape, padded rows",
                      DisplayHardware::raw_framebuffer);
  p.screen_width = 480;
  p.screen_height = 640;
  p.dpi = 192;
  // Rows are padded: 480 two-byte pixels take 960 bytes, which leaves 64 spare bytes in each
  // 1024-byte row.
  p.framebuffer_pitch = 1024;
  profiles.push_back(p);

  // Reassigning p clears every field set for the previous profile, because display_profile starts
  // from a fresh DeviceProfile.
  p = display_profile(
      "gamedisplay",
      "Pocket PC, 240x320, game display library with a memory buffer, panel turned 270 degrees",
      DisplayHardware::game_display);
  p.panel_orientation = 3;
  p.game_display_dram = true;
  profiles.push_back(p);

  p = display_profile("gameinfo",
                      "Pocket PC, 240x320 on a landscape panel, game-information escape and DMA library",
                      DisplayHardware::game_info);
  p.panel_orientation = 1;
  p.dma_library = true;
  p.framebuffer_pitch = 704;
  profiles.push_back(p);

  p = display_profile("strongarm", "Pocket PC, 240x320, the StrongARM processor's LCD controller",
                      DisplayHardware::strong_arm_lcd);
  p.processor_id = 0x6901B118;
  profiles.push_back(p);

  p = display_profile("xscale", "Pocket PC, 240x320, the XScale processor's LCD controller",
                      DisplayHardware::xscale_lcd);
  p.processor_id = 0x69052D06;
  profiles.push_back(p);

  // The graphics chip library is only used on the two models known to have it.
  p = display_profile("graphicschip", "Pocket PC, 240x320, graphics chip with surfaces and an overlay",
                      DisplayHardware::graphics_chip);
  p.oem_info = u"Toshiba e740";
  profiles.push_back(p);

  p = display_profile("slowvram", "Pocket PC, 240x320, slow video memory behind the game display library",
                      DisplayHardware::slow_video_memory);
  profiles.push_back(p);
}

}  // namespace platform
