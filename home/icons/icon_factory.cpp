/*
 * Maps a saved icon type to a row of one constant table. Each row names the icon's skin node, its
 * label and parameter sources, whether it listens for ticks, and the skin children it needs. It
 * also holds function pointers that build the icon, read its state and handle its tap. Lookups
 * scan the table in order and fall back to the older applet references, each of which builds from
 * the shared setting row. create_icon stamps the type onto a copy of the item record before the
 * row's maker constructs the concrete icon class.
 */
#include "home/icons/icon_factory.h"

#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "device/system_state.h"
#include "home/icons/icon_names.h"
#include "home/icons/pim_icons.h"
#include "home/icons/shortcut_icons.h"
#include "home/icons/status_icons.h"

namespace lv {
namespace {

using L = LabelFrom;
using P = ParamFrom;
namespace taps = icon_taps;
namespace reads = icon_readers;

// One instantiation per icon class, so every table row can hold a plain function pointer that
// builds its class from the same three arguments.
template <class T>
std::unique_ptr<PageIcon> make(Properties& properties, const ItemRecord& item, const IconKind& kind) {
  // Besides std::bad_alloc, which create_icon turns into null, anything the constructor throws
  // passes through create_icon unchanged, such as a missing skin child.
  return std::make_unique<T>(properties, item, kind);
}

// Each array lists the skin child names that one kind hands to its icon through the row's children
// span. The arrays have static storage at namespace scope, so the spans held by the constexpr
// table stay valid for the whole run.
constexpr std::array<IconChild, 4> kBatteryChildren = {
    {{u"power_progress"}, {u"critical", true}, {u"power_progress_critical", true}, {u"charging", true}}};
constexpr std::array<IconChild, 1> kMemoryChildren = {{{u"phys"}}};
constexpr std::array<IconChild, 1> kClockChildren = {{{u"time"}}};
constexpr std::array<IconChild, 1> kScreenChildren = {{{u"indicator_screen"}}};
// The operator kind takes a progress child and a name. Like the multi-state kinds, it also sets
// hides_image.
constexpr std::array<IconChild, 2> kOperatorChildren = {{{u"strength_progress"}, {u"name"}}};
constexpr std::array<IconChild, 1> kProfileChildren = {{{u"indicator_profile"}}};
constexpr std::array<IconChild, 1> kBluetoothChildren = {{{u"indicator_bluetooth"}}};
constexpr std::array<IconChild, 1> kWifiChildren = {{{u"indicator_wifi"}}};
constexpr std::array<IconChild, 1> kActiveSyncChildren = {{{u"indicator_action"}}};
constexpr std::array<IconChild, 2> kWeatherChildren = {{{u"m_degree"}, {u"state"}}};
// The calendar row sets neither read nor tap, unlike the counters and the multi-state kinds.
constexpr std::array<IconChild, 2> kCalendarChildren = {{{u"dayofweek"}, {u"day"}}};
constexpr std::array<IconChild, 1> kContactChildren = {{{u"unknown", true}}};

// A count in the badge, read on every tick.
constexpr IconKind counter(std::u16string_view type, std::u16string_view node, std::u16string_view label,
                           IconReader reader, IconTap on_tap) {
  // Fields not named here take IconKind's defaults. C++ requires designated initializers in
  // declaration order, so a new field must go in the same relative place in every row and helper.
  return {.type = type,
          .node = node,
          .label = label,
          .param_from = P::none,
          .listens = true,
          .make = make<CounterIcon>,
          .read = reader,
          .tap = on_tap};
}

// A state shown by the one child, read on every tick and after a tap.
constexpr IconKind multi_state(std::u16string_view type, std::u16string_view node, std::u16string_view label,
                               ParamFrom param, std::span<const IconChild> child, IconReader reader,
                               IconTap on_tap) {
  // param_from comes from the caller, unlike counter, because some multi-state rows keep the
  // shortcut as their parameter and others keep none. The child span is stored as given, so
  // callers pass one of the static arrays above.
  return {.type = type,
          .node = node,
          .label = label,
          .param_from = param,
          .listens = true,
          .hides_image = true,
          .children = child,
          .make = make<MultiStateIcon>,
          .read = reader,
          .tap = on_tap};
}

// A program shortcut, with the skin's picture when the type is one of its
// program aliases. Program shortcuts listen for the tick that refreshes a
// chat program's count.
constexpr IconKind link(std::u16string_view type) {
  // All link rows share node, label source, listening and tap; only the type differs, and
  // param_from keeps its default.
  return {.type = type,
          .node = u"LinkIcon",
          .label_from = L::shortcut_name,
          .listens = true,
          .make = make<LinkIcon>,
          .tap = taps::start_shortcut};
}

// An applet of the settings catalogue.
constexpr IconKind kSetting{.type = u"setting",
                            .node = u"LinkIcon",
                            .label_from = L::record_name,
                            .param_from = P::applet,
                            .make = make<SettingIcon>,
                            .tap = taps::start_applet};

// One row per kind; the type is what pages.db saves, the node the skin's.
constexpr std::array kKinds = {
    IconKind{.type = u"plus",
             .node = u"PlusIcon",
             .label = u"Menu",
             .param_from = P::none,
             .deletable = false,
             .make = make<KindIcon>,
             .tap = taps::plus_menu},
    IconKind{.type = u"battery",
             .node = u"BatteryIcon",
             .label = u"Battery",
             .param_from = P::none,
             .listens = true,
             .children = kBatteryChildren,
             .make = make<BatteryIcon>,
             .tap = taps::kind_applet},
    counter(u"phone", u"PhoneIcon", u"Phone", missed_call_count, taps::missed_calls),
    counter(u"pmsnlauncher", u"MSNIcon", u"MSN", unread_im_count, taps::instant_messages),
    counter(u"sms", u"SmsIcon", u"Sms", unread_sms_count, taps::sms),
    counter(u"email", u"EmailIcon", u"Email", unread_email_count, taps::email),
    kSetting,
    IconKind{.type = u"task",
             .node = u"TaskIcon",
             .label = u"Running",
             .param_from = P::none,
             .deletable = false,
             .make = make<KindIcon>,
             .tap = taps::task_list},
    IconKind{.type = u"contact",
             .node = u"ContactIcon",
             .label_from = L::contact_text,
             .param_from = P::contact,
             .listens = true,
             .children = kContactChildren,
             .make = make<ContactIcon>},
    IconKind{.type = u"calendar",
             .node = u"CalendarIcon",
             .label_from = L::shortcut_name,
             .listens = true,
             .children = kCalendarChildren,
             .make = make<CalendarIcon>},
    IconKind{.type = u"memory",
             .node = u"MemoryIcon",
             .label = u"Memory",
             .param_from = P::none,
             .listens = true,
             .children = kMemoryChildren,
             .make = make<MemoryIcon>,
             .tap = taps::kind_applet},
    multi_state(u"activesync", u"ActiveSyncIcon", u"ActiveSync", P::shortcut, kActiveSyncChildren,
                reads::cradle, taps::active_sync),
    multi_state(u"profile", u"ProfileIcon", u"Profile", P::none, kProfileChildren, reads::profile,
                taps::profile_menu),
    IconKind{.type = u"clock",
             .node = u"ClockIcon",
             .label = u"Clock",
             .param_from = P::none,
             .listens = true,
             .children = kClockChildren,
             .make = make<ClockIcon>,
             .tap = taps::kind_applet},
    IconKind{.type = u"operator",
             .node = u"OperatorIcon",
             .label = u"SPhone",
             .listens = true,
             .hides_image = true,
             .children = kOperatorChildren,
             .make = make<OperatorIcon>,
             .tap = taps::kind_applet},
    IconKind{.type = u"bluetooth",
             .node = u"BluetoothIcon",
             .label = u"Bluetooth",
             .make = make<KindIcon>,
             .tap = taps::kind_applet},
    IconKind{.type = u"tasks",
             .node = u"TasksIcon",
             .label_from = L::shortcut_name,
             .listens = true,
             .make = make<CounterIcon>,
             .read = active_task_count,
             .tap = taps::tasks},
    IconKind{.type = u"file",
             .node = u"FileIcon",
             .label_from = L::shortcut_name,
             .make = make<FileIcon>,
             .tap = taps::start_shortcut},
    IconKind{.type = u"peghelp", .node = u"HelpIcon", .label_from = L::shortcut_key, .make = make<HelpIcon>},
    IconKind{.type = u"contacts",
             .node = u"ContactsIcon",
             .label_from = L::shortcut_key,
             .make = make<KindIcon>,
             .tap = taps::contacts},
    IconKind{.type = u"weather",
             .node = u"WeatherIcon",
             .label = u"Weather",
             .listens = true,
             .hides_image = true,
             .children = kWeatherChildren,
             .make = make<WeatherIcon>},
    IconKind{.type = u"sscreenrotation",
             .node = u"ScreenIcon",
             .label = u"ScreenRotation",
             .param_from = P::none,
             .listens = true,
             .hides_image = true,
             .children = kScreenChildren,
             .make = make<ScreenIcon>},
    multi_state(u"bluetoothstatus", u"BluetoothStatusIcon", u"BluetoothStatus", P::shortcut,
                kBluetoothChildren, reads::bluetooth, taps::switch_bluetooth),
    IconKind{.type = u"url", .node = u"UrlIcon", .label_from = L::record_name, .make = make<UrlIcon>},
    IconKind{.type = u"devicesleep",
             .node = u"DeviceSleepIcon",
             .label = u"DeviceSleep",
             .param_from = P::none,
             .make = make<KindIcon>,
             .tap = taps::device_sleep},
    // The Wi-Fi icon keeps its applet reference as its parameter, so that it
    // can be named again from the settings catalogue after a restart.
    IconKind{.type = u"wifi",
             .node = u"WifiIcon",
             .label_from = L::setting_name,
             .param_from = P::applet,
             .listens = true,
             .hides_image = true,
             .children = kWifiChildren,
             .make = make<MultiStateIcon>,
             .read = reads::wifi,
             .tap = taps::kind_applet},
    link(u"link"),
    link(u"shfind"),
    link(u"notes"),
    link(u"pword"),
    link(u"pxl"),
    link(u"ppt"),
    link(u"pimg"),
    link(u"fexplore"),
    link(u"sim_mgr"),
    link(u"tmail"),
    link(u"wmplayer"),
    link(u"calc"),
    link(u"camera"),
    link(u"ie"),
    link(u"imateconsumeractivation"),
    link(u"imateenterpriseactivation"),
    link(u"imateenhancedsupportregistration"),
    link(u"intshrui"),
    link(u"mytkitapp"),
    link(u"wirelessmanager"),
    link(u"mmp"),
    link(u"sddialer"),
};

// An older layout's applet reference as the type is built as a setting.
const IconKind* find_kind(std::u16string_view type) {
  // Linear scan in table order with exact comparison. The first row whose type matches wins, so a
  // type repeated in kKinds could only ever reach its first row.
  for (const IconKind& kind : kKinds)
    if (kind.type == type) return &kind;
  // Only types absent from the table reach the applet list. A match there returns the shared
  // kSetting row, so every such type builds a SettingIcon.
  const auto applets = applet_type_names();
  if (std::find(applets.begin(), applets.end(), type) != applets.end()) return &kSetting;
  // Null tells create_icon and icon_node_for that the type is unknown.
  return nullptr;
}

}  // namespace

std::unique_ptr<PageIcon> create_icon(std::u16string_view type, Properties& properties,
                                      const ItemRecord& item) {
  const IconKind* kind = find_kind(type);
  if (!kind) return nullptr;
  // The item is copied so that its kind carries the exact type looked up. An applet reference thus
  // stays the record's kind, although it builds from the setting row, whose own type is "setting".
  ItemRecord record = item;
  record.kind = std::u16string(type);
  // Only running out of memory becomes null here; skin errors from the icon's constructor reach
  // the caller.
  try {
    // The row is passed by reference and lives in static storage, so an icon may keep it for as
    // long as it exists.
    return kind->make(properties, record, *kind);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::u16string_view icon_node_for(std::u16string_view type) {
  const IconKind* kind = find_kind(type);
  // An applet reference gives "LinkIcon", the setting row's node.
  return kind ? kind->node : std::u16string_view{};
}

std::span<const std::u16string_view> icon_types() {
  // Built once on the first call. The returned span points into this static vector, so it stays
  // valid for the whole run.
  static const std::vector<std::u16string_view> types = [] {
    std::vector<std::u16string_view> out;
    for (const IconKind& kind : kKinds) out.push_back(kind.type);
    // Applet references follow the table rows, so the list covers every type find_kind accepts.
    for (std::u16string_view applet : applet_type_names()) out.push_back(applet);
    return out;
  }();
  return types;
}

}  // namespace lv
