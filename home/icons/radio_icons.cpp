// The icons of the phone's radios and connections: operator and signal,
// sound profile, Bluetooth, Wi-Fi and the cradle.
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

OperatorIcon::OperatorIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : StateIcon(properties, item, kind),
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

// The state's element is the row's first child.
MultiStateIcon::MultiStateIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : StateIcon(properties, item, kind), states_(&child_as<MultiNodeElement>(kind.children.front().id)) {
  refresh();
}

void MultiStateIcon::refresh() {
  states_->set_state(static_cast<size_t>(kind().read()), false);
}

// A switch the phone refused shows as it is.
bool MultiStateIcon::clicked() {
  KindIcon::clicked();
  refresh();
  return true;
}

namespace icon_readers {

int profile() {
  return get_profile();
}
int bluetooth() {
  return bluetooth_on() ? 1 : 0;
}
int wifi() {
  return wifi_on() ? 1 : 0;
}
int cradle() {
  return cradled() ? 1 : 0;
}

}  // namespace icon_readers

namespace icon_taps {

bool profile_menu(KindIcon& icon) {
  icon.raise(DocumentEvent::open_profile_menu);
  return true;
}

bool switch_bluetooth(KindIcon&) {
  set_bluetooth(!bluetooth_on());
  return true;
}

bool active_sync(KindIcon& icon) {
  return start_program(icon.item().shortcut, lower_expanded(kActiveSyncPath));
}

}  // namespace icon_taps
}  // namespace lv
