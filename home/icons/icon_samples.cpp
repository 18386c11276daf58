/*
 * Builds sample ItemRecords from a type name alone, filling only the fields that kind of icon
 * reads, and lists the type names the samples are made for. sample_item picks a branch by type:
 * fixed url, contact and file records, an applet and name for settings, a table of four built-in
 * shortcuts, and for every other name a Start menu shortcut path.
 */
#include "home/icons/icon_samples.h"

#include <array>

namespace lv {

ItemRecord sample_item(std::u16string_view type) {
  ItemRecord item;
  item.kind = std::u16string(type);
  if (type == u"url") {
    item.shortcut = u"News|||||http://news.example.org/";
  } else if (type == u"contact") {
    item.contact = 7;
    item.contact_text = u"Anna Berg";
  } else if (type == u"file") {
    item.shortcut = u"\\My Documents\\Shopping.txt";
  } else if (type == u"setting" || type == u"wifi") {
    // "setting" and "wifi" share this applet reference and differ only in the shown name.
    item.applet = u"cplmain.cpl,5";
    item.name = type == u"wifi" ? u"Wireless" : u"Sounds";
  } else if (type == u"tasks" || type == u"calendar" || type == u"peghelp" || type == u"contacts") {
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 4> kShortcuts = {{
        {u"tasks", u"\\Windows\\Start Menu\\Programs\\Tasks.lnk"},
        {u"calendar", u"\\Windows\\Start Menu\\Programs\\Calendar.lnk"},
        {u"peghelp", u"\\Windows\\Start Menu\\Programs\\Help.lnk"},
        {u"contacts", u"\\Windows\\Start Menu\\Programs\\Contacts.lnk"},
    }};
    // Each type that reaches this branch is in the table, so the shortcut is always set here.
    for (const auto& [kind, path] : kShortcuts)
      if (kind == type) item.shortcut = std::u16string(path);
  } else {
    // Program shortcuts, named as the Start menu names them.
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 13> kPrograms = {{
        {u"link", u"Solitaire"},
        {u"camera", u"Camera"},
        {u"ie", u"Internet"},
        {u"calc", u"Calculator"},
        {u"notes", u"Notes"},
        {u"pword", u"Documents"},
        {u"pxl", u"Sheets"},
        {u"ppt", u"Slides"},
        {u"pimg", u"Pictures"},
        {u"wmplayer", u"Media"},
        {u"shfind", u"Search"},
        {u"fexplore", u"Files"},
        {u"tmail", u"Messaging"},
    }};
    // A type missing from kPrograms keeps its own name, e.g. "plus" gives "\\Windows\\Start
    // Menu\\Programs\\plus.lnk", while "calc" gives "...\\Calculator.lnk".
    std::u16string name(type);
    for (const auto& [kind, program] : kPrograms)
      if (kind == type) name = program;
    item.shortcut = u"\\Windows\\Start Menu\\Programs\\" + name + u".lnk";
  }
  return item;
}

std::vector<std::u16string_view> sample_types() {
  // Thirty-six names, three to a row; the status kinds among them also fall through to
  // sample_item's shortcut branch.
  return {u"plus",     u"phone",        u"sms",
          u"email",    u"calendar",     u"contacts",
          u"camera",   u"ie",           u"battery",
          u"operator", u"clock",        u"memory",
          u"profile",  u"bluetooth",    u"bluetoothstatus",
          u"wifi",     u"activesync",   u"sscreenrotation",
          u"weather",  u"pmsnlauncher", u"tasks",
          u"task",     u"contact",      u"file",
          u"url",      u"peghelp",      u"devicesleep",
          u"setting",  u"link",         u"calc",
          u"notes",    u"pword",        u"pxl",
          u"ppt",      u"pimg",         u"wmplayer"};
}

}  // namespace lv
