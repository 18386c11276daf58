// Which settings applet serves which status kind on which device model: the
// battery applet sits in a different library on different makers' phones.
// The first start on a device assigns the status kinds by this table.
#pragma once

#include <string>
#include <string_view>

namespace lv {

// The status kind ("battery", "operator", "bluetooth", "memory", "clock",
// "wifi") of the applet reference on the device model, or empty. Both are
// compared as whole texts, exactly.
std::u16string_view status_kind_for(std::u16string_view device_model, std::u16string_view applet);

}  // namespace lv
