/*
 * Loads SDL2 by name at run time and fills an SdlLibrary with each function LV_SDL_FUNCTIONS
 * lists, looked up under its SDL_ name. The load runs once per process, in a function-local
 * static, so every later call gets the same table or the same stored error.
 */
#include "platform/screen/sdl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace platform {
namespace {

// The soname, found through the host loader's usual search path.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

struct Opened {
  SdlLibrary library;
  std::string error;
  bool ok = false;
};

Opened open_once() {
  Opened opened;
  // Never closed: SDL keeps threads and handlers that outlive any one window.
  void* handle = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    opened.error = std::string("cannot load ") + kLibraryName + ": " + (why ? why : "unknown error");
    return opened;
  }
// Stops at the first function not found, so the error names that one and ok stays false.
#define LV_SDL_LOOKUP(name)                                                                     \
  opened.library.name = reinterpret_cast<decltype(&::SDL_##name)>(dlsym(handle, "SDL_" #name)); \
  if (!opened.library.name) {                                                                   \
    opened.error = std::string(kLibraryName) + " has no SDL_" #name;                            \
    return opened;                                                                              \
  }
  LV_SDL_FUNCTIONS(LV_SDL_LOOKUP)
#undef LV_SDL_LOOKUP
  opened.ok = true;
  return opened;
}

}  // namespace

const SdlLibrary* open_sdl_library(std::string* error) {
  // Initialised once; a failed load is never retried.
  static const Opened opened = open_once();
  if (!opened.ok) {
    if (error) *error = opened.error;
    return nullptr;
  }
  return &opened.library;
}

}  // namespace platform
