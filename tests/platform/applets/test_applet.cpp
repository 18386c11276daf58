// "testapplet.cpl": a settings library of the tests' own, dropped into a
// device's \Windows to show that any library there is found.
#include "platform/applets/applet_set.h"

namespace {

constexpr applets::Applet kApplets[] = {
    {u"Test Applet", u"Dropped in by a test", 100},
    {u"Second Test Applet", u"Also dropped in", 100},
};
constexpr applets::AppletSet kSet{kApplets, 2};

}  // namespace

LUMIVALE_CPL_APPLET(kSet)
