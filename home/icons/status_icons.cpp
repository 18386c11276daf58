/*
 * Gives state icons their tick handling, and supplies the help icon and the row taps that open
 * menus, the applet for a kind, a sleep request or the contacts program.
 */
#include "home/icons/status_icons.h"

#include "base/file.h"
#include "device/device_control.h"
#include "device/launch.h"
#include "home/icons/icon_actions.h"
#include "skin/properties.h"

namespace lv {

void StateIcon::on_icon_event(const DocumentEvent& event) {
  // Every event other than a tick is dropped; KindIcon's handler is not called.
  if (event.has(DocumentEvent::tick)) refresh();
}

HelpIcon::HelpIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : KindIcon(properties, item, kind), help_link_(properties.text(u"Help_link")) {}

bool HelpIcon::clicked() {
  // The page is named by the language's "Help_link" text, under the program's help folder.
  execute_file(u"%app_path%/help/" + help_link_, u"");
  return true;
}

namespace icon_taps {

// A kind without an applet yet does nothing.
bool kind_applet(KindIcon& icon) {
  open_applet_for_kind(icon.kind().type);
  return true;
}

bool plus_menu(KindIcon& icon) {
  icon.raise(DocumentEvent::open_plus_menu);
  return true;
}

bool task_list(KindIcon& icon) {
  icon.raise(DocumentEvent::open_task_list);
  return true;
}

bool device_sleep(KindIcon&) {
  suspend_device();
  return true;
}

// The maker's contacts program, when installed, takes the shortcut's place.
bool contacts(KindIcon& icon) {
  const std::u16string friendface = installed_friendface();
  // An empty path means the contacts program is not installed, so the item's shortcut starts
  // instead.
  return friendface.empty() ? start_program(icon.item().shortcut, u"") : start_program(friendface, u"");
}

}  // namespace icon_taps
}  // namespace lv
