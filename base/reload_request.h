// The request with which the skin tools tell the running program that its
// skin or its language file was replaced: a copy-data message to the main
// window with this tag and, as UTF-16, "skin" or "language". The program
// reads the file again on its next turn of the loop and rebuilds its forms,
// keeping what is open.
#pragma once

#include <cstdint>

namespace lv {

constexpr uint64_t kReloadRequestTag = 0x52454C44;  // "RELD"

}  // namespace lv
