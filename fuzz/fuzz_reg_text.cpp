// The default-registry text of a device image.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/registry.h"

namespace {

// One scratch store for the whole run, removed at exit.
struct ScratchStore {
  // mkdtemp turns the XXXXXX into a fresh name and creates the folder; without that folder no
  // registry can be opened, so the run stops.
  ScratchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lumivale-fuzz-regXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    registry = platform::Registry::open(dir / "registry.db");
  }
  // The registry is closed before its folder is removed, so no open file is left inside it.
  ~ScratchStore() {
    registry.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path dir;
  std::unique_ptr<platform::Registry> registry;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Static, so each input is imported into the registry that the inputs before it left behind.
  static ScratchStore store;
  std::vector<std::string> errors;
  platform::import_reg_text(*store.registry, std::string_view(reinterpret_cast<const char*>(data), size),
                            &errors);
  return 0;
}
