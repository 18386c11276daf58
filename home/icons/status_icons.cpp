#include "home/icons/status_icons.h"

#include <array>

namespace lv {
namespace {

using L = LabelFrom;
using P = ParamFrom;

constexpr std::array<IconChild, 4> kBattery = {
    {{u"power_progress"}, {u"critical", true}, {u"power_progress_critical", true}, {u"charging", true}}};
constexpr std::array<IconChild, 1> kMemory = {{{u"phys"}}};
constexpr std::array<IconChild, 1> kClock = {{{u"time"}}};
constexpr std::array<IconChild, 2> kOperator = {{{u"strength_progress"}, {u"name"}}};
constexpr std::array<IconChild, 2> kCalendar = {{{u"dayofweek"}, {u"day"}}};
constexpr std::array<IconChild, 1> kProfile = {{{u"indicator_profile"}}};
constexpr std::array<IconChild, 1> kBluetoothStatus = {{{u"indicator_bluetooth"}}};
constexpr std::array<IconChild, 1> kWifi = {{{u"indicator_wifi"}}};
constexpr std::array<IconChild, 1> kActiveSync = {{{u"indicator_action"}}};
constexpr std::array<IconChild, 1> kScreen = {{{u"indicator_screen"}}};
constexpr std::array<IconChild, 2> kWeather = {{{u"m_degree"}, {u"state"}}};
constexpr std::array<IconChild, 1> kContact = {{{u"unknown", true}}};

// node, label, label from, param from, listens, deletable, hides image, children
const IconKindSpec kPlus{u"PlusIcon", u"Menu", L::language, P::none, false, false};
const IconKindSpec kTask{u"TaskIcon", u"Running", L::language, P::none, false, false};
const IconKindSpec kDeviceSleep{u"DeviceSleepIcon", u"DeviceSleep", L::language, P::none};
const IconKindSpec kHelp{u"HelpIcon", u"", L::shortcut_key, P::shortcut};
const IconKindSpec kPhone{u"PhoneIcon", u"Phone", L::language, P::none, true};
const IconKindSpec kEmail{u"EmailIcon", u"Email", L::language, P::none, true};
const IconKindSpec kSms{u"SmsIcon", u"Sms", L::language, P::none, true};
const IconKindSpec kMsn{u"MSNIcon", u"MSN", L::language, P::none, true};
const IconKindSpec kTasks{u"TasksIcon", u"", L::shortcut_name, P::shortcut, true};
const IconKindSpec kContacts{u"ContactsIcon", u"", L::shortcut_key, P::shortcut};
const IconKindSpec kBatterySpec{u"BatteryIcon", u"Battery", L::language, P::none,
                                true,           true,       false,       kBattery};
const IconKindSpec kMemorySpec{u"MemoryIcon", u"Memory", L::language, P::none, true, true, false, kMemory};
const IconKindSpec kClockSpec{u"ClockIcon", u"Clock", L::language, P::none, true, true, false, kClock};
const IconKindSpec kOperatorSpec{u"OperatorIcon", u"SPhone", L::language, P::shortcut, true, true, true,
                                 kOperator};
const IconKindSpec kCalendarSpec{u"CalendarIcon", u"",      L::shortcut_name, P::shortcut, true, true,
                                 false,           kCalendar};
const IconKindSpec kProfileSpec{u"ProfileIcon", u"Profile", L::language, P::none, true, true, true, kProfile};
const IconKindSpec kBluetoothStatusSpec{
    u"BluetoothStatusIcon", u"BluetoothStatus", L::language, P::shortcut, true, true, true, kBluetoothStatus};
const IconKindSpec kBluetooth{u"BluetoothIcon", u"Bluetooth", L::language, P::shortcut};
const IconKindSpec kWifiSpec{u"WifiIcon", u"", L::record_name, P::shortcut, true, true, true, kWifi};
const IconKindSpec kActiveSyncSpec{
    u"ActiveSyncIcon", u"ActiveSync", L::language, P::shortcut, true, true, true, kActiveSync};
const IconKindSpec kScreenSpec{u"ScreenIcon", u"ScreenRotation", L::language, P::none, true, true, true,
                               kScreen};
const IconKindSpec kWeatherSpec{u"WeatherIcon", u"Weather", L::language, P::shortcut,
                                true,           true,       true,        kWeather};
const IconKindSpec kContactSpec{u"ContactIcon", u"",  L::contact_text, P::contact,
                                true,           true, false,           kContact};

}  // namespace

#define LV_ICON_CTOR(Name, spec) \
  Name::Name(Properties& properties, const ItemRecord& item) : KindIcon(properties, item, spec) {}

LV_ICON_CTOR(PlusIcon, kPlus)
LV_ICON_CTOR(TaskIcon, kTask)
LV_ICON_CTOR(DeviceSleepIcon, kDeviceSleep)
LV_ICON_CTOR(HelpIcon, kHelp)
LV_ICON_CTOR(PhoneIcon, kPhone)
LV_ICON_CTOR(EmailIcon, kEmail)
LV_ICON_CTOR(SmsIcon, kSms)
LV_ICON_CTOR(MSNIcon, kMsn)
LV_ICON_CTOR(TasksIcon, kTasks)
LV_ICON_CTOR(ContactsIcon, kContacts)
LV_ICON_CTOR(BatteryIcon, kBatterySpec)
LV_ICON_CTOR(MemoryIcon, kMemorySpec)
LV_ICON_CTOR(ClockIcon, kClockSpec)
LV_ICON_CTOR(OperatorIcon, kOperatorSpec)
LV_ICON_CTOR(CalendarIcon, kCalendarSpec)
LV_ICON_CTOR(ProfileIcon, kProfileSpec)
LV_ICON_CTOR(BluetoothStatusIcon, kBluetoothStatusSpec)
LV_ICON_CTOR(BluetoothIcon, kBluetooth)
LV_ICON_CTOR(WifiIcon, kWifiSpec)
LV_ICON_CTOR(ActiveSyncIcon, kActiveSyncSpec)
LV_ICON_CTOR(ScreenIcon, kScreenSpec)
LV_ICON_CTOR(WeatherIcon, kWeatherSpec)
LV_ICON_CTOR(ContactIcon, kContactSpec)

#undef LV_ICON_CTOR

// Taps that only tell the home screen; the ones that start programs or
// change phone settings come with the phone-state readers.
bool PlusIcon::clicked() {
  raise(DocumentEvent::open_plus_menu);
  return true;
}
bool TaskIcon::clicked() {
  raise(DocumentEvent::open_task_list);
  return true;
}
bool ProfileIcon::clicked() {
  raise(DocumentEvent::open_profile_menu);
  return true;
}
bool ContactIcon::clicked() {
  DocumentEvent event;
  event.set(DocumentEvent::open_contact);
  event.id = item_.contact;
  const Point c = centre();
  event.x = c.x, event.y = c.y;
  if (Document* document = Document::instance()) document->broadcast(event);
  return true;
}
bool DeviceSleepIcon::clicked() {
  return false;
}
bool HelpIcon::clicked() {
  return false;
}
bool PhoneIcon::clicked() {
  return false;
}
bool EmailIcon::clicked() {
  return false;
}
bool SmsIcon::clicked() {
  return false;
}
bool MSNIcon::clicked() {
  return false;
}
bool TasksIcon::clicked() {
  return false;
}
bool ContactsIcon::clicked() {
  return false;
}
bool BatteryIcon::clicked() {
  return false;
}
bool MemoryIcon::clicked() {
  return false;
}
bool ClockIcon::clicked() {
  return false;
}
bool OperatorIcon::clicked() {
  return false;
}
bool CalendarIcon::clicked() {
  return false;
}
bool BluetoothStatusIcon::clicked() {
  return false;
}
bool BluetoothIcon::clicked() {
  return false;
}
bool WifiIcon::clicked() {
  return false;
}
bool ActiveSyncIcon::clicked() {
  return false;
}
bool ScreenIcon::clicked() {
  return false;
}
bool WeatherIcon::clicked() {
  return false;
}

}  // namespace lv
