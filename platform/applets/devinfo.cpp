// "devinfo.cpl": device information, and a service applet that has no icon
// (a control panel does not offer it).
#include "platform/applets/applet_set.h"

namespace {

constexpr applets::Applet kApplets[] = {
    {u"Device Information", u"Model, memory and versions", 100},
    {u"Diagnostics", u"Service tests", 0},
};
constexpr applets::AppletSet kSet{kApplets, 2};

}  // namespace

LUMIVALE_CPL_APPLET(kSet)
