/*
 * Recognises a framebuffer in slow video memory by timing how long clearing it takes, then draws
 * into it directly. write_words copies words and reports each access to the video bus. The address
 * and layout come from a driver detected earlier.
 */
#include "gfx/drivers/media_q_driver.h"

#include <chrono>
#include <cstring>

#include "gfx/drivers/video_detect.h"
#include "platform/display/display_hardware.h"
#include "platform/display/panel.h"

namespace lv {
namespace {

namespace pd = platform::display;

uint32_t ticks() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

bool MediaQ::detect(const VideoInfo& info) {
  auto* fb = static_cast<uint8_t*>(info.framebuffer);
  if (!fb) return false;
  const size_t bytes = static_cast<size_t>(info.pitch) * static_cast<size_t>(info.height);
  // Addresses outside the accepted range and frames larger than the size limit are refused before
  // anything is written.
  if ((reinterpret_cast<uintptr_t>(fb) & 0x7FFFF) < 0x42000 || bytes > 0x40000) return false;
  // Start on a fresh tick, then clear from the end one byte at a time.
  const uint32_t start = ticks();
  uint32_t from = start;
  // Spins until the tick changes, so the timing starts on a tick boundary.
  while ((from = ticks()) == start) {
  }
  // Every byte is cleared and its bus access reported, so the frame is blank after detection
  // whether it qualifies or not.
  for (size_t i = bytes; i-- > 0;) {
    fb[i] = 0;
    pd::video_bus_access(fb + i, 1, 1);
  }
  // Ordinary memory clears far faster.
  return ticks() - from > 14;
}

bool MediaQ::initialize(platform::WindowHandle, const DisplayParameters&, const VideoInfo& info) {
  return use_framebuffer({static_cast<uint8_t*>(info.framebuffer), info.width, info.height, info.pitch,
                          info.native_orientation % 4},
                         BufferKind::direct);
}

void MediaQ::unlock_and_present(int) {
  pd::refresh_panel();
}

void MediaQ::write_words(uint32_t* at, const uint32_t* from, size_t count) {
  std::memcpy(at, from, count * sizeof(uint32_t));
  // The bus is told the byte count and the word count after the copy.
  pd::video_bus_access(at, count * sizeof(uint32_t), count);
}

}  // namespace lv
