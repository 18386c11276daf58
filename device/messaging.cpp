/*
 * Lists the message stores through a MAPI session and starts the composer program with a built
 * command line. compose_sms uses the first store whose name contains "SMS", and compose_email
 * passes its target unchanged. Each value is quoted so that the composer's command-line parsing
 * reads it back as given.
 */
#include "device/messaging.h"

#include "base/log.h"
#include "platform/device.h"
#include "platform/profile.h"
#include "platform/programs/messaging.h"
#include "platform/shell.h"

namespace lv {
namespace {

// The composer runs as a process of its own; nobody waits for it. The start
// goes through the shell, so the device's start record holds it.
void start_composer(std::u16string_view command_line) {
  if (platform::Device* device = platform::Device::current())
    device->shell().execute(u"open", composer_path(), command_line);
}

}  // namespace

std::vector<std::u16string> message_stores() {
  namespace mapi = platform::mapi;
  std::vector<std::u16string> names;
  if (!mapi::initialize()) return names;
  if (auto session = mapi::Session::logon()) {
    if (auto table = session->stores_table()) {
      // Reads one row per store and stops at the first row that is missing or malformed, or whose
      // store or name cannot be read, so stores after such a row are not listed.
      for (;;) {
        const auto row = table->query_row();
        if (!row || row->size() != 1 || (*row)[0].tag != mapi::kPropEntryId) break;
        const auto store = session->open_store((*row)[0].binary);
        const auto name = store ? store->get_prop(mapi::kPropDisplayName) : std::nullopt;
        if (!name) break;
        names.push_back(name->text);
        log() << u"Store name: " << name->text << u"\n";
      }
    }
    // Logoff follows every successful logon, and uninitialize follows every successful initialize.
    session->logoff();
  }
  mapi::uninitialize();
  return names;
}

std::u16string composer_path() {
  return platform::os_version().major > 2 ? u"\\Windows\\Tmail.exe" : u"\\Windows\\pmail.exe";
}

std::u16string quote_argument(std::u16string_view value) {
  std::u16string out = u"\"";
  size_t backslashes = 0;
  for (char16_t c : value) {
    if (c == u'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only in front of a quotation mark.
    out.append(c == u'"' ? backslashes * 2 + 1 : backslashes, u'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, u'\\');
  out += u'"';
  return out;
}

std::u16string sms_command_line(std::u16string_view store, std::u16string_view number,
                                std::u16string_view body) {
  return u"-service " + quote_argument(store) + u" -to " + quote_argument(number) + u" -body " +
         quote_argument(body);
}

void compose_sms(std::u16string_view number, std::u16string_view body) {
  for (const std::u16string& store : message_stores()) {
    if (store.find(u"SMS") == std::u16string::npos) continue;
    const std::u16string command_line = sms_command_line(store, number, body);
    log() << u"cmd_line = " << command_line << u"\n";
    start_composer(command_line);
    return;
  }
}

void compose_email(std::u16string_view target) {
  start_composer(target);
}

}  // namespace lv
