// "cplmain.cpl": the control panel's main library. The indices are fixed:
// the home screen's status icons open 3 (power), 4 (memory), 16 (clock),
// 17 (Wi-Fi), 20 (phone) and 23 (Bluetooth).
#include "platform/applets/applet_set.h"

namespace {

// An entry's place in this array is its applet index for CPL_NEWINQUIRE and CPL_DBLCLK, so
// inserting or moving an entry shifts every later index that the status icons open. Icon ids run
// from 100 in the same order. A name longer than 31 code units, or an info text longer than 63, is
// cut short when it is copied into the inquiry record.
constexpr applets::Applet kApplets[] = {
    {u"Buttons", u"Program the hardware buttons", 100},
    {u"Input", u"Input methods and word completion", 101},
    {u"Lock", u"Device password", 102},
    {u"Power", u"Battery level and power saving", 103},
    {u"Memory", u"Storage and program memory", 104},
    {u"Menus", u"Start menu contents", 105},
    {u"Owner Information", u"Name, company and notes", 106},
    {u"Regional Settings", u"Language, numbers, dates and times", 107},
    {u"Remove Programs", u"Installed programs", 108},
    {u"Screen", u"Alignment, text size and orientation", 109},
    {u"Sounds & Notifications", u"Ring tones and reminders", 110},
    {u"Today", u"Today screen items", 111},
    {u"About", u"Version and device identity", 112},
    {u"Certificates", u"Trusted authorities", 113},
    {u"Connections", u"Internet and work networks", 114},
    {u"Beam", u"Receive incoming beams", 115},
    {u"Clock & Alarms", u"Time, date and alarms", 116},
    {u"Wi-Fi", u"Wireless networks", 117},
    {u"Error Reporting", u"Send error reports", 118},
    {u"Encryption", u"Encrypt storage cards", 119},
    {u"Phone", u"Operator, calls and services", 120},
    {u"Managed Programs", u"Programs installed by the operator", 121},
    {u"Task Manager", u"Running programs", 122},
    {u"Bluetooth", u"Radio, devices and modes", 123},
};

// The count is taken from the table, so CPL_GETCOUNT answers 24 here. CPL_INIT answers 1 because
// initialises keeps its default.
constexpr applets::AppletSet kSet{kApplets, static_cast<int32_t>(sizeof kApplets / sizeof kApplets[0])};

}  // namespace

// Exports CPlApplet, which passes every call to applets::serve over kSet.
LUMIVALE_CPL_APPLET(kSet)
