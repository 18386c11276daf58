#include "home/icons/icon_factory.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "home/icons/icon_names.h"
#include "home/icons/pim_icons.h"
#include "home/icons/shortcut_icons.h"
#include "home/icons/status_icons.h"

namespace lv {
namespace {

using Maker = std::unique_ptr<PageIcon> (*)(Properties&, const ItemRecord&);

template <class T>
std::unique_ptr<PageIcon> make(Properties& properties, const ItemRecord& item) {
  return std::make_unique<T>(properties, item);
}

struct Row {
  std::u16string_view type;
  Maker maker;
  std::u16string_view node;
};

constexpr std::array kRows = {
    Row{u"plus", make<PlusIcon>, u"PlusIcon"},
    Row{u"battery", make<BatteryIcon>, u"BatteryIcon"},
    Row{u"phone", make<PhoneIcon>, u"PhoneIcon"},
    Row{u"pmsnlauncher", make<MSNIcon>, u"MSNIcon"},
    Row{u"sms", make<SmsIcon>, u"SmsIcon"},
    Row{u"email", make<EmailIcon>, u"EmailIcon"},
    Row{u"setting", make<SettingIcon>, u"LinkIcon"},
    Row{u"task", make<TaskIcon>, u"TaskIcon"},
    Row{u"contact", make<ContactIcon>, u"ContactIcon"},
    Row{u"calendar", make<CalendarIcon>, u"CalendarIcon"},
    Row{u"memory", make<MemoryIcon>, u"MemoryIcon"},
    Row{u"activesync", make<ActiveSyncIcon>, u"ActiveSyncIcon"},
    Row{u"profile", make<ProfileIcon>, u"ProfileIcon"},
    Row{u"clock", make<ClockIcon>, u"ClockIcon"},
    Row{u"operator", make<OperatorIcon>, u"OperatorIcon"},
    Row{u"bluetooth", make<BluetoothIcon>, u"BluetoothIcon"},
    Row{u"tasks", make<TasksIcon>, u"TasksIcon"},
    Row{u"file", make<FileIcon>, u"FileIcon"},
    Row{u"peghelp", make<HelpIcon>, u"HelpIcon"},
    Row{u"contacts", make<ContactsIcon>, u"ContactsIcon"},
    Row{u"weather", make<WeatherIcon>, u"WeatherIcon"},
    Row{u"sscreenrotation", make<ScreenIcon>, u"ScreenIcon"},
    Row{u"bluetoothstatus", make<BluetoothStatusIcon>, u"BluetoothStatusIcon"},
    Row{u"url", make<UrlIcon>, u"UrlIcon"},
    Row{u"devicesleep", make<DeviceSleepIcon>, u"DeviceSleepIcon"},
    Row{u"wifi", make<WifiIcon>, u"WifiIcon"},
    Row{u"link", make<LinkIcon>, u"LinkIcon"},
    Row{u"shfind", make<LinkIcon>, u"LinkIcon"},
    Row{u"notes", make<LinkIcon>, u"LinkIcon"},
    Row{u"pword", make<LinkIcon>, u"LinkIcon"},
    Row{u"pxl", make<LinkIcon>, u"LinkIcon"},
    Row{u"ppt", make<LinkIcon>, u"LinkIcon"},
    Row{u"pimg", make<LinkIcon>, u"LinkIcon"},
    Row{u"fexplore", make<LinkIcon>, u"LinkIcon"},
    Row{u"sim_mgr", make<LinkIcon>, u"LinkIcon"},
    Row{u"tmail", make<LinkIcon>, u"LinkIcon"},
    Row{u"wmplayer", make<LinkIcon>, u"LinkIcon"},
    Row{u"calc", make<LinkIcon>, u"LinkIcon"},
    Row{u"camera", make<LinkIcon>, u"LinkIcon"},
    Row{u"ie", make<LinkIcon>, u"LinkIcon"},
    Row{u"imateconsumeractivation", make<LinkIcon>, u"LinkIcon"},
    Row{u"imateenterpriseactivation", make<LinkIcon>, u"LinkIcon"},
    Row{u"imateenhancedsupportregistration", make<LinkIcon>, u"LinkIcon"},
    Row{u"intshrui", make<LinkIcon>, u"LinkIcon"},
    Row{u"mytkitapp", make<LinkIcon>, u"LinkIcon"},
    Row{u"wirelessmanager", make<LinkIcon>, u"LinkIcon"},
    Row{u"mmp", make<LinkIcon>, u"LinkIcon"},
    Row{u"sddialer", make<LinkIcon>, u"LinkIcon"},
};

const Row* find_row(std::u16string_view type) {
  static constexpr Row kApplet{u"setting", make<SettingIcon>, u"LinkIcon"};
  for (const Row& row : kRows)
    if (row.type == type) return &row;
  const auto applets = applet_type_names();
  if (std::find(applets.begin(), applets.end(), type) != applets.end()) return &kApplet;
  return nullptr;
}

}  // namespace

std::unique_ptr<PageIcon> create_icon(std::u16string_view type, Properties& properties,
                                      const ItemRecord& item) {
  const Row* row = find_row(type);
  if (!row) return nullptr;
  ItemRecord record = item;
  record.kind = std::u16string(type);
  try {
    return row->maker(properties, record);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::u16string_view icon_node_for(std::u16string_view type) {
  const Row* row = find_row(type);
  return row ? row->node : std::u16string_view{};
}

std::span<const std::u16string_view> icon_types() {
  static const std::vector<std::u16string_view> types = [] {
    std::vector<std::u16string_view> out;
    for (const Row& row : kRows) out.push_back(row.type);
    for (std::u16string_view applet : applet_type_names()) out.push_back(applet);
    return out;
  }();
  return types;
}

}  // namespace lv
