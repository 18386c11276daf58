// SDL2, opened with the host's loader the first time a desktop window is
// shown. Only the desktop screen uses it, so the command-line tools and
// headless runs start without loading it (and the sound, display-server and
// bus libraries it brings along).
#pragma once

#include <SDL.h>

#include <string>

namespace platform {

// The SDL functions the desktop screen calls.
// clang-format off
#define LV_SDL_FUNCTIONS(X) \
  X(Init) X(Quit) X(GetError) X(SetHint) X(GetTicks) X(RegisterEvents) \
  X(PushEvent) X(PollEvent) X(WaitEventTimeout) X(CreateWindow) X(DestroyWindow) X(SetWindowSize) \
  X(SetWindowTitle) X(CreateRenderer) X(DestroyRenderer) X(RenderClear) X(RenderCopy) X(RenderPresent) \
  X(CreateTexture) X(DestroyTexture) X(UpdateTexture) X(GetMouseState)
// clang-format on

struct SdlLibrary {
#define LV_SDL_MEMBER(name) decltype(&::SDL_##name) name = nullptr;
  LV_SDL_FUNCTIONS(LV_SDL_MEMBER)
#undef LV_SDL_MEMBER
};

// The library, opened on the first call and kept for the process's life;
// null with `error` set when it or one of its functions cannot be found.
const SdlLibrary* open_sdl_library(std::string* error);

}  // namespace platform
