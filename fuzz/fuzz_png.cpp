// The PNG reader (skin sources, golden pictures): any file is read or
// refused, never read past its data or allocated beyond the pixel limit.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader takes a file; one per process, rewritten for every input.
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("lumivale-fuzz-png-" + std::to_string(::getpid()) + ".png");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  platform::RgbaImage image;
  std::string error;
  if (platform::read_png_rgba(file, image, &error, 1u << 20) &&
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    __builtin_trap();
  return 0;
}
