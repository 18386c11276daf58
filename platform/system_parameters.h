// The system parameter query of the phone: a program asks for a parameter by
// its number and gets it written into its buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr uint32_t kSpiGetPlatformType = 257;  // "PocketPC" or "SmartPhone"
inline constexpr uint32_t kSpiGetOemInfo = 258;       // the maker and model text

// Answers the query `action` into `buffer`, whose size `param` counts in
// characters for the text parameters (terminator included). False for an
// unknown parameter, a missing buffer, or a text that does not fit (nothing
// is written then).
bool system_parameters_info(uint32_t action, uint32_t param, void* buffer);

}  // namespace platform
