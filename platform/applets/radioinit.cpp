// "radioinit.cpl": the settings of a radio this phone does not have. Its
// initialisation fails, so it offers nothing.
#include "platform/applets/applet_set.h"

namespace {

constexpr applets::Applet kApplets[] = {
    {u"Radio", u"Band and network selection", 100},
};
constexpr applets::AppletSet kSet{kApplets, 1, false};

}  // namespace

LUMIVALE_CPL_APPLET(kSet)
