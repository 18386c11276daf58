// How the device's modules carry their icon resources. A module (a ".dll" or
// ".cpl" library of the device, a host shared library) exports
//
//   const uint8_t* ModuleIconResource(uint32_t id, uint32_t* size);
//
// which returns the PNG bytes of icon resource `id` and their count through
// `size`, or null when it has no such resource; id 0 asks for the module's
// first icon. The project's modules embed their pictures at build time
// (cmake/embed_icons.cmake, from assets/modules/MODULE/ID.png). The bytes
// come from whatever library sits in the device's folder, so the reader
// treats them as outside data: sizes are bounded and the PNG is checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/icons.h"

namespace platform {

inline constexpr const char* kIconResourceExport = "ModuleIconResource";
using IconResourceProc = const uint8_t* (*)(uint32_t id, uint32_t* size);

// Larger resources are refused rather than copied.
inline constexpr size_t kMaxIconResourceBytes = 1u << 20;
// Pictures with a side above this are refused rather than decoded.
inline constexpr int kMaxIconResourceSide = 1024;
// The largest icon the reader hands out.
inline constexpr int kMaxIconSize = 256;

// Decodes an icon resource's PNG bytes and scales the picture to
// `size` x `size` (1 to kMaxIconSize) by averaging; nullopt for bytes that
// are not a PNG of an acceptable size.
std::optional<IconPicture> decode_icon_resource(std::span<const uint8_t> png, int size);

}  // namespace platform
