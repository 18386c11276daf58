// The sound system of the shell extension library ("aygshell.dll"): the
// functions "SndGetSound" and "SndSetSound", which models without them do
// not offer (Library::find gives null).
#pragma once

#include <cstdint>

namespace platform {

constexpr uint32_t snd_event_all = 0;  // every sound of the phone

struct SoundFileInfo {
  char16_t path[260] = {};
  char16_t display_name[260] = {};
  uint32_t type = 0;  // sound_type (phone_state.h): 0 on, 1 a sound file, 2 vibrate, 3 none
};

constexpr uint32_t snd_no_ui = 0x0001;  // SndSetSound: the system shows nothing

// long SndGetSound(uint32_t event, SoundFileInfo* info), long
// SndSetSound(uint32_t event, const SoundFileInfo* info, uint32_t flags): 0 on success.
using SndGetSoundFunction = long (*)(uint32_t event, SoundFileInfo* info);
using SndSetSoundFunction = long (*)(uint32_t event, const SoundFileInfo* info, uint32_t flags);

}  // namespace platform
