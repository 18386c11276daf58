// The request with which the tools tell the running program that files it
// reads were replaced: a copy-data message to the main window with this tag
// and, as UTF-16, "skin", "language" (the skin tools) or "restore" (a
// restored backup: the settings, the skin and language they name, and the
// pages). The program reads them again on its next turn of the loop and
// rebuilds its forms, keeping what is open.
#pragma once

#include <cstdint>
#include <string_view>

namespace lv {

constexpr uint64_t kReloadRequestTag = 0x52454C44;  // "RELD"

enum class ReloadKind : uint64_t { skin = 0, language = 1, restore = 2 };

// The kind a request's text names; a text it does not know is the skin.
inline ReloadKind reload_kind_of(std::u16string_view text) {
  if (text == u"language") return ReloadKind::language;
  if (text == u"restore") return ReloadKind::restore;
  return ReloadKind::skin;
}

}  // namespace lv
