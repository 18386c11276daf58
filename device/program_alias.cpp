/*
 * Normalizes a program name through a chain of equality tests, each seeing the result of the tests
 * before it. Two of the tests consult the shortcut: one takes its command word, and another checks
 * its file title.
 */
#include "device/program_alias.h"

#include "base/paths.h"
#include "device/shortcut.h"
#include "platform/unicode.h"

namespace lv {
namespace {

// The shortcut's own file name without extension, in lower case.
std::u16string shortcut_title(std::u16string_view lnk) {
  std::u16string name = path_file_name(lnk);
  if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos) name.resize(dot);
  return platform::to_lower(name);
}

}  // namespace

std::u16string program_alias(std::u16string_view name, std::u16string_view lnk) {
  std::u16string alias(name);
  if (alias == u"peghelp.exe?ceshell") alias = u"peghelp";
  if (alias == u"repllog") alias = u"activesync";
  if (alias == u"poutlook") alias = shortcut_command_word(lnk);
  if (alias == u"iexplore") alias = u"ie";
  if (alias == u"mobilecalculator") alias = u"calc";
  // The title is the shortcut's file name without its last extension, in lower case, so
  // "FriendFace.lnk" keeps the name friendface.
  if (alias == u"friendface" && shortcut_title(lnk) != u"friendface") alias = u"contacts";
  if (alias == u"arccamera") alias = u"camera";
  if (alias == u"wlmmessenger") alias = u"pmsnlauncher";
  return alias;
}

}  // namespace lv
