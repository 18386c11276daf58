// "wifisettings.cpl": the wireless network adapter.
#include "platform/applets/applet_set.h"

namespace {

constexpr applets::Applet kApplets[] = {
    {u"Wireless LAN", u"Networks, power mode and status", 100},
};
constexpr applets::AppletSet kSet{kApplets, 1};

}  // namespace

LUMIVALE_CPL_APPLET(kSet)
