// Property identifiers and values of the phone's contacts and appointments
// store. An identifier's low word is its value type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::pim {

// The default folders.
constexpr uint32_t kFolderCalendar = 9;
constexpr uint32_t kFolderContacts = 10;

// Change notices posted to subscribed windows; wparam is the item's oid,
// lparam its folder. "Local" notices come from the window's own process.
namespace notice {
constexpr uint32_t created_local = 0x8100;
constexpr uint32_t deleted_local = 0x8101;
constexpr uint32_t changed_local = 0x8102;
constexpr uint32_t created_remote = 0x8105;
constexpr uint32_t deleted_remote = 0x8106;
constexpr uint32_t changed_remote = 0x8107;
}  // namespace notice

// Bits of the folder-notification property (kPropFolderNotifications).
constexpr uint32_t kNotifyLocal = 1;
constexpr uint32_t kNotifyRemote = 2;

enum class PropType : uint16_t { boolean = 0x0B, u32 = 0x13, text = 0x1F, date = 0x40, stream = 0x64 };
constexpr PropType prop_type(uint32_t id) {
  return static_cast<PropType>(id & 0xFFFF);
}

namespace prop {
constexpr uint32_t oid = 0x10000066;
constexpr uint32_t folder_notifications = 0x10010013;
constexpr uint32_t picture = 0x00FF0064;  // a stream

// Contacts.
constexpr uint32_t first_name = 0x0082001F;
constexpr uint32_t middle_name = 0x0083001F;
constexpr uint32_t last_name = 0x0084001F;
constexpr uint32_t suffix = 0x0085001F;
constexpr uint32_t nickname = 0x0086001F;
constexpr uint32_t company = 0x008A001F;
constexpr uint32_t department = 0x008B001F;
constexpr uint32_t job_title = 0x008C001F;
constexpr uint32_t assistant_name = 0x008F001F;
constexpr uint32_t email1 = 0x0090001F;
constexpr uint32_t email2 = 0x0091001F;
constexpr uint32_t email3 = 0x0092001F;
constexpr uint32_t mobile_tel = 0x0096001F;
constexpr uint32_t business_tel = 0x0097001F;
constexpr uint32_t business2_tel = 0x0098001F;
constexpr uint32_t home_tel = 0x0099001F;
constexpr uint32_t home2_tel = 0x009A001F;
constexpr uint32_t car_tel = 0x009E001F;
constexpr uint32_t radio_tel = 0x009F001F;
constexpr uint32_t company_main_tel = 0x00A0001F;
constexpr uint32_t assistant_tel = 0x00A1001F;
constexpr uint32_t web_page = 0x00A7001F;

// Appointments.
constexpr uint32_t subject = 0x0020001F;
constexpr uint32_t location = 0x0041001F;
constexpr uint32_t start = 0x10420040;
constexpr uint32_t end = 0x10430040;
constexpr uint32_t all_day = 0x0044000B;
constexpr uint32_t recurring = 0x0022000B;
constexpr uint32_t duration = 0x10400013;
constexpr uint32_t recurrence_type = 0x10300013;
constexpr uint32_t pattern_start = 0x10310040;
constexpr uint32_t pattern_end = 0x10320040;
constexpr uint32_t recurrence_last_end = 0x10340040;
constexpr uint32_t no_end = 0x1035000B;
constexpr uint32_t occurrences = 0x10360013;
constexpr uint32_t interval = 0x10370013;
constexpr uint32_t day_of_week_mask = 0x10380013;
constexpr uint32_t day_of_month = 0x10390013;
constexpr uint32_t instance = 0x103A0013;
constexpr uint32_t occurrence_duration = 0x103B0013;
constexpr uint32_t month_of_year = 0x103C0013;
}  // namespace prop

// One property of one item. `found` false is the store's not-found mark: the
// item has no such property (the other members are then empty).
struct PropValue {
  uint32_t id = 0;
  bool found = false;
  std::u16string text;  // text
  uint64_t number = 0;  // u32, boolean (0/1), date (100 ns units, local time)

  static PropValue text_value(uint32_t id, std::u16string text) { return {id, true, std::move(text), 0}; }
  static PropValue number_value(uint32_t id, uint64_t n) { return {id, true, {}, n}; }
  static PropValue missing(uint32_t id) { return {id, false, {}, 0}; }
  friend bool operator==(const PropValue&, const PropValue&) = default;
};

using PropList = std::vector<PropValue>;

// The value of `id` in `list`, or null.
const PropValue* find_prop(const PropList& list, uint32_t id);

}  // namespace platform::pim
