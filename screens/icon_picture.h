// A device icon picture (32-bit ARGB) as the drawable system icon the
// elements show: covered where the picture is at least half opaque.
#pragma once

#include <memory>

#include "home/icons/system_icon.h"
#include "platform/icons.h"

namespace lv {

// Null for a picture without pixels or whose pixel count does not match its size.
std::unique_ptr<ShellIcon> shell_icon_from_picture(const platform::IconPicture& picture);

}  // namespace lv
