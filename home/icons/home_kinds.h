// The element kinds the home screen adds to the toolkit's: "icon_page" (the
// pages of icons) and "icon" (a program's system icon). The application
// registers them at start and removes them at its end.
#pragma once

#include <span>

#include "skin/element.h"

namespace lv {

std::span<const ElementKind> home_kinds();
void register_home_kinds();
void unregister_home_kinds();

}  // namespace lv
