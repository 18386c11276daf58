// "seccplmain.cpl": the maker's settings library of the SGH-i900 model;
// its power applet is index 2.
#include "platform/applets/applet_set.h"

namespace {

constexpr applets::Applet kApplets[] = {
    {u"Display", u"Brightness and wallpaper", 100},
    {u"Sound", u"Volume and sound profiles", 101},
    {u"Power Management", u"Battery and power saving", 102},
    {u"Task Manager", u"Running programs and memory", 103},
};
constexpr applets::AppletSet kSet{kApplets, 4};

}  // namespace

LUMIVALE_CPL_APPLET(kSet)
