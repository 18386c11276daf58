// System parameter queries the launcher asks by number, with the fixed-size
// buffers the system fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace lv {

// The device's OEM information text (maker and model).
inline constexpr uint32_t kSystemParameterOemInfo = 258;

// A text-valued system parameter read into a buffer of `capacity`
// characters (the terminator included). Nullopt for a query the system does
// not answer or a text that does not fit.
std::optional<std::u16string> system_parameter_text(uint32_t query, size_t capacity = 1024);

// The device model text: the OEM information, or empty when the query fails.
std::u16string device_model_text();

}  // namespace lv
