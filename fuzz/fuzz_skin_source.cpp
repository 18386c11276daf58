// The skin compiler's XML source: any text is compiled or refused with
// diagnostics, without unbounded recursion or reads outside the source.
// Pictures it names are looked for in an empty folder.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/skinc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("lumivale-fuzz-skin-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  const auto source = dir / "fuzz.xml";
  {
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  skinc::CompiledSkin skin;
  skinc::Diagnostics diag;
  (void)skinc::compile_source(source, skin, diag);
  return 0;
}
