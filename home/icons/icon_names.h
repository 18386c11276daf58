// The names that decide how shortcuts look: programs with a picture of their
// own in the skin, and the status kinds whose applets have one too. The skin
// holds a child "image_" + name in "LinkIcon" for each.
#pragma once

#include <span>
#include <string_view>

namespace lv {

std::span<const std::u16string_view> program_alias_names();
std::span<const std::u16string_view> status_kind_names();
bool is_program_alias(std::u16string_view kind);
bool is_status_kind(std::u16string_view kind);
// The applet references older layouts used as icon types.
std::span<const std::u16string_view> applet_type_names();

}  // namespace lv
