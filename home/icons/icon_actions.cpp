/*
 * Helpers for icon taps that go through the launcher document's singleton; each gives false or an
 * empty string when there is no document or a lookup comes back empty, so a tap with no answer
 * does nothing.
 */
#include "home/icons/icon_actions.h"

#include "base/file.h"
#include "base/paths.h"
#include "device/launch.h"
#include "home/document.h"
#include "platform/unicode.h"

namespace lv {

bool open_applet_for_kind(std::u16string_view kind) {
  Document* document = Document::instance();
  if (!document) return false;
  const std::u16string applet = document->parts().applet_for_kind(kind);
  if (applet.empty()) return false;
  return start_program(kControlPanelPath, applet);
}

// An applet reference from the layout is used as it stands, and the catalogue is searched under
// the "setting" type.
std::u16string setting_name(std::u16string_view applet, std::u16string_view kind) {
  Document* document = Document::instance();
  if (!document) return {};
  // Only a layout without the reference asks for the kind's applet (which may
  // need the whole catalogue on a device's first start).
  const std::u16string key =
      applet.empty() ? document->parts().applet_for_kind(kind) : std::u16string(applet);
  if (key.empty()) return {};
  const auto entry = document->parts().catalogue_item(*document, u"setting", key);
  return entry ? entry->name : std::u16string();
}

std::u16string lower_expanded(std::u16string_view path) {
  return platform::to_lower(expand_path(path));
}

// The file path is returned only when find_installed_file succeeds, so an empty string means not
// installed.
std::u16string installed_friendface() {
  std::u16string file;
  return find_installed_file(u"NELM Friendface", u"Friendface.exe", file) ? file : std::u16string();
}

std::u16string installed_chatterly() {
  std::u16string file;
  return find_installed_file(u"NELM Chatterly", u"Chatterly.exe", file) ? file : std::u16string();
}

}  // namespace lv
