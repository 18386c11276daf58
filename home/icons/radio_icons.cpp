// The icons of the phone's radios and connections: operator and signal,
// sound profile, Bluetooth, Wi-Fi and the cradle.
#include <array>

#include "device/device_control.h"
#include "device/launch.h"
#include "device/system_state.h"
#include "home/icons/icon_actions.h"
#include "home/icons/status_icons.h"
#include "skin/properties.h"
#include "ui/kinds.h"
#include "ui/multinode_element.h"
#include "ui/text_element.h"

namespace lv {
namespace {

using L = LabelFrom;
using P = ParamFrom;

constexpr std::array<IconChild, 2> kOperatorChildren = {{{u"strength_progress"}, {u"name"}}};
constexpr std::array<IconChild, 1> kProfileChildren = {{{u"indicator_profile"}}};
constexpr std::array<IconChild, 1> kBluetoothChildren = {{{u"indicator_bluetooth"}}};
constexpr std::array<IconChild, 1> kWifiChildren = {{{u"indicator_wifi"}}};
constexpr std::array<IconChild, 1> kActiveSyncChildren = {{{u"indicator_action"}}};

// node, label, label from, param from, listens, deletable, hides image, children
const IconKindSpec kOperator{u"OperatorIcon",  u"SPhone", L::language, P::shortcut, true, true, true,
                             kOperatorChildren};
const IconKindSpec kProfile{u"ProfileIcon", u"Profile", L::language, P::none,
                            true,           true,       true,        kProfileChildren};
const IconKindSpec kBluetoothStatus{
    u"BluetoothStatusIcon", u"BluetoothStatus", L::language, P::shortcut, true, true, true,
    kBluetoothChildren};
// The Wi-Fi icon keeps its applet reference as its parameter, so that it can
// be named again from the settings catalogue after a restart.
const IconKindSpec kWifi{u"WifiIcon", u"", L::record_name, P::applet, true, true, true, kWifiChildren};
const IconKindSpec kActiveSync{u"ActiveSyncIcon",  u"ActiveSync", L::language, P::shortcut, true, true, true,
                               kActiveSyncChildren};

}  // namespace

OperatorIcon::OperatorIcon(Properties& properties, const ItemRecord& item)
    : StateIcon(properties, item, kOperator),
      strength_(&child_as<ProgressElement>(u"strength_progress")),
      name_(&child_as<TextElement>(u"name")),
      no_service_(properties.text(u"NoService")) {
  refresh();
}

// Without a network the bar stays empty, whatever the radio measures.
void OperatorIcon::refresh() {
  const std::u16string name = operator_name(no_service_);
  name_->set_text(name);
  strength_->set_fraction(name == no_service_ ? 0.0 : signal_strength());
}

bool OperatorIcon::clicked() {
  open_applet_for_kind(u"operator");
  return true;
}

#define LV_MULTI_STATE_ICON(Name, spec, child, state)                                              \
  Name::Name(Properties& properties, const ItemRecord& item) : StateIcon(properties, item, spec) { \
    refresh();                                                                                     \
  }                                                                                                \
  void Name::refresh() {                                                                           \
    child_as<MultiNodeElement>(child).set_state(state, false);                                     \
  }

LV_MULTI_STATE_ICON(ProfileIcon, kProfile, u"indicator_profile", static_cast<size_t>(get_profile()))
LV_MULTI_STATE_ICON(BluetoothStatusIcon, kBluetoothStatus, u"indicator_bluetooth", bluetooth_on() ? 1u : 0u)
LV_MULTI_STATE_ICON(ActiveSyncIcon, kActiveSync, u"indicator_action", cradled() ? 1u : 0u)

#undef LV_MULTI_STATE_ICON

WifiIcon::WifiIcon(Properties& properties, const ItemRecord& item) : StateIcon(properties, item, kWifi) {
  if (item.name.empty()) set_label(setting_name(item.applet, u"wifi"));
  refresh();
}

void WifiIcon::refresh() {
  child_as<MultiNodeElement>(u"indicator_wifi").set_state(wifi_on() ? 1u : 0u, false);
}

bool ProfileIcon::clicked() {
  raise(DocumentEvent::open_profile_menu);
  return true;
}

// The radio is switched and read back: a switch the phone refused shows as
// it is.
bool BluetoothStatusIcon::clicked() {
  set_bluetooth(!bluetooth_on());
  refresh();
  return true;
}

bool WifiIcon::clicked() {
  open_applet_for_kind(u"wifi");
  return true;
}

bool ActiveSyncIcon::clicked() {
  if (!start_program(item_.shortcut, lower_expanded(kActiveSyncPath))) {
    part(u"indicator_action").set_visible(false);
    bad_image().set_visible(true);
  }
  return true;
}

}  // namespace lv
