// The request lumivale-ctl sends to the running program for its element
// tree: a copy-data message to the main window with this tag and, as UTF-16,
// 'j' (JSON) or 't' (text), 'J' or 'T' (the same with each element's place in
// the skin's source), or 'i' (text) or 'I' (JSON) and "X,Y|" for the element
// at a screen point, followed by the device path the program writes the
// answer to before the send returns.
#pragma once

#include <cstdint>

namespace lv {

constexpr uint64_t kTreeRequestTag = 0x54524545;  // "TREE"

}  // namespace lv
