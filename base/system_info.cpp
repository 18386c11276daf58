#include "base/system_info.h"

#include <vector>

#include "platform/system_parameters.h"

namespace lv {

std::optional<std::u16string> system_parameter_text(uint32_t query, size_t capacity) {
  if (capacity == 0 || capacity > UINT32_MAX) return std::nullopt;
  std::vector<char16_t> buffer(capacity, u'\0');
  if (!platform::system_parameters_info(query, static_cast<uint32_t>(capacity), buffer.data()))
    return std::nullopt;
  // The text ends at its terminator; a buffer without one is taken whole.
  size_t length = 0;
  while (length < capacity && buffer[length] != u'\0') ++length;
  return std::u16string(buffer.data(), length);
}

std::u16string device_model_text() {
  return system_parameter_text(kSystemParameterOemInfo).value_or(std::u16string());
}

}  // namespace lv
