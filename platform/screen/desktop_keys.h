// The desktop window's keyboard: which host key is which phone key. One
// table gives the window's lookup, the program's --help and the README's
// table (a test holds the README to it).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// One host key, or a run of `count` keys from `host_key` on that give the
// phone keys from `phone_key` on.
struct HostKey {
  int32_t host_key;  // an SDL key code
  uint32_t phone_key;
  int count = 1;
  bool shift = false;  // only with Shift held (Shift+3 is '#')
};

// One line of the help: the host keys and what they are on the phone.
struct DesktopKeyRow {
  std::string_view host;
  std::string_view phone;
  std::span<const HostKey> keys;
};

std::span<const DesktopKeyRow> desktop_key_rows();

// The phone key of a host key, 0 for a key that is none.
uint32_t desktop_phone_key(int32_t host_key, bool shift);

}  // namespace platform
