#include "base/system_info.h"

#include "platform/profile.h"

namespace lv {

std::optional<std::u16string> system_parameter_text(uint32_t query, size_t capacity) {
  if (capacity == 0) return std::nullopt;
  std::u16string text;
  switch (query) {
    case kSystemParameterOemInfo:
      text = platform::oem_info();
      break;
    default:
      return std::nullopt;
  }
  // The buffer holds the terminator too; the text stops at an embedded one.
  if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
  if (text.size() >= capacity) text.resize(capacity - 1);
  return text;
}

std::u16string device_model_text() {
  return system_parameter_text(kSystemParameterOemInfo).value_or(std::u16string());
}

}  // namespace lv
