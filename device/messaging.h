// Writing messages: the launcher starts the device's message composer with a
// prepared command line; for an SMS it first finds the SMS message store
// through the messaging service.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lv {

// The display names of the default profile's message stores, in table
// order; empty when the messaging service cannot be used. Logs each name.
std::vector<std::u16string> message_stores();

// "\Windows\Tmail.exe" above system version 2, else "\Windows\pmail.exe".
std::u16string composer_path();

// A value as one quoted argument of the composer's command line: a
// quotation mark inside it is written \" and backslashes in front of a
// quotation mark (or of the closing one) are doubled, so the composer reads
// back exactly the value. Values without either are simply put in quotes.
std::u16string quote_argument(std::u16string_view value);

// -service "STORE" -to "NUMBER" -body "BODY", each value quoted as above.
std::u16string sms_command_line(std::u16string_view store, std::u16string_view number,
                                std::u16string_view body);

// Starts the composer with an SMS to `number` through the first store whose
// name contains "SMS" (upper case); nothing happens without one.
void compose_sms(std::u16string_view number, std::u16string_view body);
// Starts the composer with `target` as its whole command line.
void compose_email(std::u16string_view target);

}  // namespace lv
