/*
 * Starts the two outside actions a contact card needs, each after blocking the main loop: a call
 * through a function looked up by name in the phone library, and a page through the shell's "open"
 * verb on the browser's expanded path. A missing library, function or device gives false.
 */
#include "screens/contact_actions.h"

#include <string>

#include "base/loop_block.h"
#include "base/paths.h"
#include "device/launch.h"
#include "platform/device.h"
#include "platform/library.h"
#include "platform/phone.h"
#include "platform/shell.h"

namespace lv {

bool call_number(std::u16string_view number) {
  block_main_loop();
  const auto phone = platform::Library::load(u"phone.dll");
  if (!phone) return false;
  const auto make_call = reinterpret_cast<platform::PhoneMakeCallFunction>(phone->find("PhoneMakeCall"));
  if (!make_call) return false;
  // The owned copy keeps the number null-terminated and alive while make_call reads
  // info.destination.
  const std::u16string destination(number);
  platform::MakeCallInfo info;
  info.size = platform::kMakeCallInfoSize;
  info.flags = platform::make_call_default;
  info.destination = destination.c_str();
  return make_call(&info) == platform::phone_ok;
}

bool open_web_page(std::u16string_view address) {
  block_main_loop();
  platform::Device* device = platform::Device::current();
  return device && device->shell().execute(u"open", expand_path(kBrowserPath), address);
}

}  // namespace lv
