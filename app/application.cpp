/*
 * Builds and tears down the single application object. The constructor claims the instance slot,
 * registers the element kinds, installs the default form stack, the game base and the edit host,
 * then reads the emergency numbers. Every key passes through key_event, which keeps the digits
 * typed so far and, on the call key, dials the first emergency number that ends them before any
 * form sees the key. Calls go through the phone library and web addresses through the device
 * shell.
 */
#include "app/application.h"

#include <array>
#include <cstdint>

#include "base/fatal.h"
#include "base/log.h"
#include "platform/device.h"
#include "platform/library.h"
#include "platform/phone.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "ui/element_form_stack.h"
#include "ui/kinds.h"

namespace lv {

Application::Application(std::u16string name) : name_(std::move(name)) {
  // A second Application goes to fatal_report; the slot is claimed only after this check.
  if (instance_) fatal_report(u"Application::Application", u"instance != 0");
  instance_ = this;
  register_toolkit_kinds();
  // Runs before the game base exists, so if the new ElementFormStack asks its host for client_size
  // it gets an empty size.
  set_form_stack(nullptr);
  game_base_ = std::make_unique<GameBase>(*this, name_);
  EditHost::install(this);
  log() << u"Application::Application() this=" << reinterpret_cast<uintptr_t>(this) << u"\n";
  read_emergency_numbers();
}

Application::~Application() {
  log() << u"Application::~Application()\n";
  // The edit host is removed first so that toolkit edits stop reaching the overlay. The game base
  // (window, loop, scheduler) then goes before the form stack, and both go before the element
  // kinds are unregistered.
  EditHost::install(nullptr);
  typed_digits_.clear();
  emergency_numbers_.clear();
  game_base_.reset();
  form_stack_.reset();
  unregister_toolkit_kinds();
  instance_ = nullptr;
}

void Application::set_form_stack(std::unique_ptr<FormStack> stack) {
  form_stack_ = stack ? std::move(stack) : std::make_unique<ElementFormStack>(this);
}

Size Application::client_size() const {
  if (!game_base_) return {};
  return client_rect().size();
}

// Example: "112\0911\0\0" gives {"112", "911"}. A list whose first character is NUL gives an empty
// vector, because the first empty entry ends the list.
std::vector<std::u16string> parse_emergency_list(const char16_t* list, size_t max_chars) {
  std::vector<std::u16string> out;
  std::u16string entry;
  for (size_t i = 0; i < max_chars; ++i) {
    if (list[i] != 0) {
      entry += list[i];
      continue;
    }
    if (entry.empty()) break;  // the second NUL ends the list
    out.push_back(std::move(entry));
    entry.clear();
  }
  // Keeps an entry cut off at max_chars when no NUL followed it.
  if (!entry.empty()) out.push_back(std::move(entry));
  return out;
}

void Application::read_emergency_numbers() {
  std::array<char16_t, 2048> buffer{};  // 4096 bytes, zeroed
  // The platform call takes the size in bytes; when it fails, the list stays empty.
  if (!platform::emergency_number_list(buffer.data(), buffer.size() * sizeof(char16_t))) return;
  // The bound stops one character short of the buffer, whose last character was zeroed beforehand.
  emergency_numbers_ = parse_emergency_list(buffer.data(), 2047);
}

// Example: digits 0, 1, 1, 2 leave "0112". On the call key the number "112" (3 characters, no more
// than 4) matches the last three, so the digits are cleared, the call is placed and true is
// returned whether or not the phone accepted it. Key releases and codes at or below key_none leave
// the digits untouched.
bool Application::key_event(const KeyEvent& event) {
  if (event.down) {
    if (is_digit_key(event.code))
      typed_digits_ += *key_name(event.code);
    else if (event.code > key_none && event.code != key_call_make)
      typed_digits_.clear();
    if (event.code == key_call_make) {
      log() << u"try call " << typed_digits_ << u"\n";
      for (const std::u16string& number : emergency_numbers_) {
        // A number longer than the digits typed cannot be their tail.
        if (number.size() > typed_digits_.size()) continue;
        if (typed_digits_.compare(typed_digits_.size() - number.size(), number.size(), number) != 0) continue;
        typed_digits_.clear();
        log() << u"emergency call " << number << u"\n";
        block_loop();
        make_call(number);
        return true;
      }
    }
  }
  // Reached for every other key, including the call key when no number matched.
  return form_stack_->key_event(event);
}

bool Application::make_call(std::u16string_view number) {
  const auto phone = platform::Library::load(u"phone.dll");
  if (!phone) return false;
  const auto make_call = reinterpret_cast<platform::PhoneMakeCallFunction>(phone->find("PhoneMakeCall"));
  if (!make_call) return false;
  // Copied so that the destination handed to the phone is NUL-terminated, which a string_view need
  // not be.
  const std::u16string destination(number);
  platform::MakeCallInfo info;
  info.size = platform::kMakeCallInfoSize;
  info.flags = platform::make_call_default;
  info.destination = destination.c_str();
  return make_call(&info) == platform::phone_ok;
}

bool Application::open_url(std::u16string_view text) {
  platform::Device* device = platform::Device::current();
  return device && device->shell().execute(u"open", u"\\Windows\\iexplore.exe", text);
}

bool Application::is_smartphone() {
  // Worked out once, on the first call, from at most 200 characters of the platform type compared
  // without case.
  static const bool answer = [] {
    const std::u16string type = platform::platform_type().substr(0, 200);
    log() << u"static_capability_is_smartphone=" << type << u"\n";
    return platform::to_lower(type) == u"smartphone";
  }();
  return answer;
}

}  // namespace lv
