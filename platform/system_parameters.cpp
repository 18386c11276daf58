/*
 * Answers the phone's parameter queries for the platform type and maker text from the profile,
 * copying each as a terminated UTF-16 string.
 */
#include "platform/system_parameters.h"

#include <algorithm>
#include <string>

#include "platform/profile.h"

namespace platform {
namespace {

bool copy_text(const std::u16string& text, uint32_t chars, void* buffer) {
  // `chars` counts the terminator: "SmartPhone" (10 characters) needs at least 11.
  if (!buffer || text.size() + 1 > chars) return false;
  auto* out = static_cast<char16_t*>(buffer);
  std::copy(text.begin(), text.end(), out);
  out[text.size()] = u'\0';
  return true;
}

}  // namespace

bool system_parameters_info(uint32_t action, uint32_t param, void* buffer) {
  switch (action) {
    case kSpiGetPlatformType:
      return copy_text(platform_type(), param, buffer);
    case kSpiGetOemInfo:
      return copy_text(oem_info(), param, buffer);
    default:
      return false;
  }
}

}  // namespace platform
