// The phone's functions in the device's built-in libraries (library.cpp):
// "aygshell.dll" (the sound functions, only on models that have them) and
// "bthutil.dll" (the Bluetooth radio mode).
#pragma once

#include <cstdint>

#include "platform/phone/sound.h"

namespace platform::phone {

bool has_sound_functions();
long snd_get_sound(uint32_t event, SoundFileInfo* info);
long snd_set_sound(uint32_t event, const SoundFileInfo* info, uint32_t flags);

int bth_get_mode(uint32_t* mode);
int bth_set_mode(uint32_t mode);

}  // namespace platform::phone
