// The status and action icons: each kind's skin node, children, label and
// saved parameter. Reading the phone's state on the document's ticks and the
// programs their taps start build on these classes.
#pragma once

#include "home/icons/kind_icon.h"

namespace lv {

#define LV_ICON_KIND(Name)                                \
  class Name final : public KindIcon {                    \
   public:                                                \
    Name(Properties& properties, const ItemRecord& item); \
                                                          \
   protected:                                             \
    bool clicked() override;                              \
  };

// Not deletable; a tap asks the home screen for its plus menu.
LV_ICON_KIND(PlusIcon)
// Not deletable; a tap opens the running-task list.
LV_ICON_KIND(TaskIcon)
LV_ICON_KIND(DeviceSleepIcon)
LV_ICON_KIND(HelpIcon)
LV_ICON_KIND(PhoneIcon)
LV_ICON_KIND(EmailIcon)
LV_ICON_KIND(SmsIcon)
LV_ICON_KIND(MSNIcon)
LV_ICON_KIND(TasksIcon)
LV_ICON_KIND(ContactsIcon)
LV_ICON_KIND(BatteryIcon)
LV_ICON_KIND(MemoryIcon)
LV_ICON_KIND(ClockIcon)
LV_ICON_KIND(OperatorIcon)
LV_ICON_KIND(CalendarIcon)
LV_ICON_KIND(ProfileIcon)
LV_ICON_KIND(BluetoothStatusIcon)
LV_ICON_KIND(BluetoothIcon)
LV_ICON_KIND(WifiIcon)
LV_ICON_KIND(ActiveSyncIcon)
LV_ICON_KIND(ScreenIcon)
LV_ICON_KIND(WeatherIcon)
LV_ICON_KIND(ContactIcon)

#undef LV_ICON_KIND

}  // namespace lv
