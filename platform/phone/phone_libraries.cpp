/*
 * Serves the phone functions that the export tables in library.cpp point to. Each checks its
 * arguments, then reads or writes the shared phone state through phone.h. The sound functions
 * return long status codes with kOk for success. The Bluetooth functions return int codes: 0 for
 * success, 87 for a bad argument and 1 otherwise.
 */
#include "platform/phone/phone_libraries.h"

#include "platform/device.h"
#include "platform/phone/phone.h"
#include "platform/phone/phone_state.h"

namespace platform::phone {
namespace {
constexpr long kOk = 0;
constexpr long kInvalidArgument = 0x80070057L;
constexpr long kFailed = 0x80004005L;
}  // namespace

bool has_sound_functions() {
  return model().sound_functions;
}

long snd_get_sound(uint32_t event, SoundFileInfo* info) {
  // Only snd_event_all is answered. The struct is zeroed before type is filled in, so every other
  // field reads as zero.
  if (!info || event != snd_event_all) return kInvalidArgument;
  if (!Device::current()) return kFailed;
  *info = SoundFileInfo{};
  info->type = static_cast<uint32_t>(read_phone_state().sound);
  return kOk;
}

long snd_set_sound(uint32_t event, const SoundFileInfo* info, uint32_t /*flags*/) {
  if (!info || event != snd_event_all || info->type > sound_type::none) return kInvalidArgument;
  return set_sound(static_cast<int>(info->type)) ? kOk : kFailed;
}

int bth_get_mode(uint32_t* mode) {
  if (!mode) return 87;  // invalid parameter
  // Without a current device, returns 1 and leaves *mode unwritten.
  if (!Device::current()) return 1;
  *mode = static_cast<uint32_t>(bluetooth_mode());
  return 0;
}

int bth_set_mode(uint32_t mode) {
  if (mode > 2) return 87;
  // A failed state write gives 1, the same code as having no device.
  return set_bluetooth_mode(static_cast<int>(mode)) ? 0 : 1;
}

}  // namespace platform::phone
