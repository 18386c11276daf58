// The counter icons: missed calls, unread e-mail, SMS and instant messages,
// and active tasks, with the programs their taps start.
#include "device/launch.h"
#include "device/system_state.h"
#include "home/icons/icon_actions.h"
#include "home/icons/status_icons.h"

namespace lv {
namespace {

constexpr std::u16string_view kMessagingPath = u"%windows%/tmail.exe";

}  // namespace

CounterIcon::CounterIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : StateIcon(properties, item, kind) {
  refresh();
}

void CounterIcon::refresh() {
  set_counter(kind().read());
}

namespace icon_taps {

// Missed calls are shown by the maker's contacts program when it is there.
bool missed_calls(KindIcon&) {
  const std::u16string friendface = missed_call_count() != 0 ? installed_friendface() : std::u16string();
  if (!friendface.empty())
    start_program(friendface, u"recents");
  else
    start_program(kPhonePath, u"");
  return true;
}

bool email(KindIcon&) {
  start_program(kMessagingPath, u"");
  return true;
}

// The maker's chat program takes the place of the SMS inbox when installed.
bool sms(KindIcon&) {
  const std::u16string chatterly = installed_chatterly();
  if (!chatterly.empty())
    start_program(chatterly, u"");
  else
    start_program(kMessagingPath, u"-service \"SMS\"");
  return true;
}

bool instant_messages(KindIcon& icon) {
  return start_program(icon.item().shortcut, icon.item().applet);
}

bool tasks(KindIcon& icon) {
  return start_program(icon.item().shortcut, lower_expanded(kPocketOutlookPath));
}

}  // namespace icon_taps
}  // namespace lv
