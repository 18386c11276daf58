// How the launcher learns what a settings library (".cpl") of the device
// offers. The device's asker runs the helper lumivale-cplquery with a
// time-out (platform/applet_query.h), so no library is ever loaded into the
// launcher; tests answer from tables of their own.
#pragma once

#include <memory>
#include <string_view>

#include "platform/applet_query.h"

namespace lv {

class AppletAsker {
 public:
  virtual ~AppletAsker() = default;
  // What the library at the device path offers, or why it offers nothing.
  virtual platform::LibraryAnswer ask(std::u16string_view path,
                                      const platform::AppletQueryLimits& limits) = 0;
};

// The device's libraries, each asked in a helper process of its own.
std::unique_ptr<AppletAsker> device_applet_asker();

}  // namespace lv
