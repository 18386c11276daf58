#include "home/icons/status_icons.h"

#include <array>

#include "base/file.h"
#include "device/device_control.h"
#include "device/launch.h"
#include "home/icons/icon_actions.h"
#include "skin/properties.h"

namespace lv {
namespace {

using L = LabelFrom;
using P = ParamFrom;

// node, label, label from, param from, listens, deletable, hides image, children
const IconKindSpec kPlus{u"PlusIcon", u"Menu", L::language, P::none, false, false};
const IconKindSpec kTask{u"TaskIcon", u"Running", L::language, P::none, false, false};
const IconKindSpec kDeviceSleep{u"DeviceSleepIcon", u"DeviceSleep", L::language, P::none};
const IconKindSpec kHelp{u"HelpIcon", u"", L::shortcut_key, P::shortcut};
const IconKindSpec kContacts{u"ContactsIcon", u"", L::shortcut_key, P::shortcut};
const IconKindSpec kBluetooth{u"BluetoothIcon", u"Bluetooth", L::language, P::shortcut};

}  // namespace

void StateIcon::on_icon_event(const DocumentEvent& event) {
  if (event.has(DocumentEvent::tick)) refresh();
}

#define LV_ICON_CTOR(Name, spec) \
  Name::Name(Properties& properties, const ItemRecord& item) : KindIcon(properties, item, spec) {}

LV_ICON_CTOR(PlusIcon, kPlus)
LV_ICON_CTOR(TaskIcon, kTask)
LV_ICON_CTOR(DeviceSleepIcon, kDeviceSleep)
LV_ICON_CTOR(ContactsIcon, kContacts)
LV_ICON_CTOR(BluetoothIcon, kBluetooth)

#undef LV_ICON_CTOR

HelpIcon::HelpIcon(Properties& properties, const ItemRecord& item)
    : KindIcon(properties, item, kHelp), help_link_(properties.text(u"Help_link")) {}

bool PlusIcon::clicked() {
  raise(DocumentEvent::open_plus_menu);
  return true;
}

bool TaskIcon::clicked() {
  raise(DocumentEvent::open_task_list);
  return true;
}

bool DeviceSleepIcon::clicked() {
  suspend_device();
  return true;
}

bool HelpIcon::clicked() {
  execute_file(u"%app_path%/help/" + help_link_, u"");
  return true;
}

bool BluetoothIcon::clicked() {
  open_applet_for_kind(u"bluetooth");
  return true;
}

bool ContactsIcon::clicked() {
  const std::u16string friendface = installed_friendface();
  const bool started =
      friendface.empty() ? start_program(item_.shortcut, u"") : start_program(friendface, u"");
  if (!started) show_bad_image();
  return true;
}

}  // namespace lv
