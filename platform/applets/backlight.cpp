// "backlight.cpl": the backlight's brightness and time-outs.
#include "platform/applets/applet_set.h"

namespace {

constexpr applets::Applet kApplets[] = {
    {u"Backlight", u"Brightness and time-outs", 100},
};
constexpr applets::AppletSet kSet{kApplets, 1};

}  // namespace

LUMIVALE_CPL_APPLET(kSet)
