// The device's storage card. While a card is in, its files are the folder
// "\Storage Card"; taking it out moves the whole folder off the device's file
// system (to ROOT/system/storage_card) in one rename, so every process sees
// the folder vanish at once, and putting it back returns it the same way.
#pragma once

#include <string>

namespace platform {

class Device;

inline constexpr const char16_t* kStorageCardFolder = u"\\Storage Card";

enum class CardChange {
  done,
  already,  // the card was in (insert) or out (remove) already
  failed,   // the rename failed; nothing changed
};

bool card_inserted(const Device& device);
// A card that was never in the device comes in empty.
CardChange insert_card(Device& device, std::string* error = nullptr);
CardChange remove_card(Device& device, std::string* error = nullptr);

}  // namespace platform
