/*
 * Holds three fixed name lists as constant arrays: program aliases, status kinds, and the applet
 * references older layouts used. Each list is exposed as a span, and membership is tested by an
 * exact, case-sensitive linear search.
 */
#include "home/icons/icon_names.h"

#include <algorithm>
#include <array>

namespace lv {
namespace {

// The declared sizes bound the initializers: adding a name without raising the size does not
// compile.
constexpr std::array<std::u16string_view, 24> kAliases = {
    u"phone",  u"email",   u"sms",          u"contacts", u"calendar", u"ie",         u"camera", u"fexplore",
    u"shfind", u"notes",   u"pword",        u"pxl",      u"ppt",      u"pimg",       u"calc",   u"peghelp",
    u"tmail",  u"sim_mgr", u"pmsnlauncher", u"weather",  u"wmplayer", u"activesync", u"tasks",  u"file"};

constexpr std::array<std::u16string_view, 10> kStatusKinds = {
    u"profile",  u"clock",           u"memory",          u"bluetooth",   u"battery",
    u"operator", u"sscreenrotation", u"bluetoothstatus", u"devicesleep", u"wifi"};

constexpr std::array<std::u16string_view, 19> kApplets = {
    u"cplmain.cpl,5",      u"cplmain.cpl,12",  u"cplmain.cpl,8",       u"cplmain.cpl,18",
    u"cplmain.cpl,7",      u"cplmain.cpl,9",   u"tvout.cpl,0",         u"cplmain.cpl,17",
    u"wlan_manager.cpl,0", u"oemcpl.cpl,0",    u"wifisettings.cpl,0",  u"cplmain.cpl,26",
    u"voicetagcpl.cpl,0",  u"backlight.cpl,0", u"keylight.cpl,0",      u"masterclear.cpl,0",
    u"systeminfo.cpl,0",   u"gprsauth.cpl,0",  u"profilemanager.cpl,0"};

template <class List>
bool contains(const List& list, std::u16string_view name) {
  // string_view compares by content, letter case included, so "Phone" is not an alias.
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

// Each span views static storage and stays valid for the whole run.
std::span<const std::u16string_view> program_alias_names() {
  return kAliases;
}
std::span<const std::u16string_view> status_kind_names() {
  return kStatusKinds;
}
std::span<const std::u16string_view> applet_type_names() {
  return kApplets;
}
bool is_program_alias(std::u16string_view kind) {
  return contains(kAliases, kind);
}
bool is_status_kind(std::u16string_view kind) {
  return contains(kStatusKinds, kind);
}

}  // namespace lv
