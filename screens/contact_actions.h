// What a contact card does with a number or an address: a call through the
// phone, a text message, an e-mail, a web page in the browser.
#pragma once

#include <string_view>

namespace lv {

// Dials the number through "phone.dll"; true when the phone took the call.
// The main loop is blocked first, since the phone program comes to the front.
bool call_number(std::u16string_view number);
// Opens the address in the browser; true when the shell started it. Blocks
// the main loop first, as every started program does.
bool open_web_page(std::u16string_view address);

}  // namespace lv
