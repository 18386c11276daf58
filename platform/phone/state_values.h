// Where the system publishes the phone's state in the registry: the phone
// writes these values (phone.cpp, phone_notice.cpp) and the launcher's
// readers read them (device/system_state.cpp), so both name one place.
#pragma once

#include <string>
#include <string_view>

#include "platform/registry.h"

namespace platform::state_value {

struct Value {
  RegRoot root;
  std::u16string_view key;  // below the root
  std::u16string_view name;
  // The textual key path: "HKEY_LOCAL_MACHINE\System\State\Phone".
  std::u16string key_path() const { return std::u16string(root_name(root)) + u"\\" + std::u16string(key); }
};

inline constexpr std::u16string_view kHardware = u"System\\State\\Hardware";
inline constexpr std::u16string_view kPhone = u"System\\State\\Phone";

inline constexpr Value kUnreadSms{RegRoot::local_machine, u"System\\State\\Messages\\SMS\\Unread", u"Count"};
inline constexpr Value kUnreadEmail{RegRoot::current_user, u"System\\State\\Messages\\TotalEmail\\Unread",
                                    u"Count"};
inline constexpr Value kUnreadIm{RegRoot::local_machine,
                                 u"Services\\Windows Live\\Plugins\\Messaging\\IMCall", u"UnreadCount"};
inline constexpr Value kMissedCalls{RegRoot::current_user, kPhone, u"Missed Call Count"};
inline constexpr Value kActiveTasks{RegRoot::current_user, u"System\\State\\Tasks", u"Active"};
inline constexpr Value kOperatorName{RegRoot::local_machine, kPhone, u"Current Operator Name"};
inline constexpr Value kSignalStrength{RegRoot::local_machine, kPhone, u"Signal Strength Raw"};
// Bit 0: the adapter is there; bit 4: its radio is on.
inline constexpr Value kWifi{RegRoot::local_machine, kHardware, u"WiFi"};
inline constexpr Value kCradled{RegRoot::local_machine, kHardware, u"Cradled"};
// Bit 0: the radio is on; bit 1: it is discoverable. Only models that publish it.
inline constexpr Value kBluetooth{RegRoot::local_machine, kHardware, u"Bluetooth"};
// The clock's three alarms, one flag byte each (nonzero: set).
inline constexpr Value kAlarmFlags[] = {
    {RegRoot::local_machine, u"Software\\Microsoft\\Clock\\0", u"AlarmFlags"},
    {RegRoot::local_machine, u"Software\\Microsoft\\Clock\\1", u"AlarmFlags"},
    {RegRoot::local_machine, u"Software\\Microsoft\\Clock\\2", u"AlarmFlags"},
};

}  // namespace platform::state_value
