// `lumivale --demo`: a screen to try the toolkit with the mouse instead of
// the empty form stack: a long list that scrolls under the stylus and a menu
// with check marks, a disabled item, submenus for the language and the skin,
// and the button row; "Home screen" in the menu opens three pages of icons
// (icon_demo.h).
#pragma once

#include <memory>

#include "app/win_main.h"

namespace lv {

std::unique_ptr<Session> make_toolkit_demo(Application& application);

}  // namespace lv
