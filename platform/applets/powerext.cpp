// "powerext.cpl": the extended power settings.
#include "platform/applets/applet_set.h"

namespace {

constexpr applets::Applet kApplets[] = {
    {u"Power Saving", u"Processor speed and battery saving", 100},
};
constexpr applets::AppletSet kSet{kApplets, 1};

}  // namespace

LUMIVALE_CPL_APPLET(kSet)
