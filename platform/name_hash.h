// Names of device-wide objects turned into host file names: the same name
// gives the same file in every process and build.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// FNV-1a's steps over 64 bits (from the start value the device has always
// used, 1469598103934665603): the same on every host and build.
uint64_t name_hash(std::string_view bytes);

// The file of an object named `name` (any characters; case ignored): up to
// 40 plain characters of the lower-case name (others as '_'), '-', and the
// 16 hex digits of the lower-case name's hash.
std::string named_object_file(std::u16string_view name);

}  // namespace platform
