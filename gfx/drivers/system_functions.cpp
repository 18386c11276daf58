#include "gfx/drivers/system_functions.h"

#include <mutex>

#include "gfx/drivers/device_model.h"
#include "platform/library.h"
#include "platform/window/shell_ui.h"

namespace lv {
namespace {

namespace pd = platform::display;

struct Functions {
  bool looked_up = false;
  pd::AllKeys all_keys = nullptr;
  pd::ShFullScreen full_screen = nullptr;
  pd::ChangeDisplaySettingsEx settings = nullptr;
};
// Guards both the lookup and forget_system_functions. The returned reference is used after the
// lock is released.
std::mutex functions_mutex;
Functions functions;
bool remembered_all_keys = false;  // what the replacement keeps

template <class F>
F find(const std::unique_ptr<platform::Library>& library, std::string_view name) {
  // A library that failed to load yields null for every name.
  return library ? reinterpret_cast<F>(library->find(name)) : nullptr;
}

Functions& looked_up() {
  std::lock_guard lock(functions_mutex);
  // Lookup happens once, even when names are missing; the null entries stay until
  // forget_system_functions clears them.
  if (!functions.looked_up) {
    const auto core = platform::Library::load(u"coredll.dll");
    const auto shell = platform::Library::load(u"aygshell.dll");
    functions.all_keys = find<pd::AllKeys>(core, "AllKeys");
    functions.settings = find<pd::ChangeDisplaySettingsEx>(core, "ChangeDisplaySettingsEx");
    functions.full_screen = find<pd::ShFullScreen>(shell, "SHFullScreen");
    functions.looked_up = true;
  }
  return functions;
}

// Fails every call, so queries report orientation 0 and changes are refused.
long refuse_settings(const char16_t*, pd::DevMode*, platform::WindowHandle, uint32_t, void*) {
  return pd::kSettingsFailed;
}

// The wrapped function of the models with shifted codes.
long shifted_settings(const char16_t*, pd::DevMode* mode, platform::WindowHandle, uint32_t flags, void*) {
  // The device function is looked up again on each call rather than stored in the wrapper.
  return remapped_display_settings(looked_up().settings, mode, flags);
}

// Forward, the codes 0, 1, 2 and 4 become 4, 0, 1 and 2; inverse undoes that, so 2 goes back to 4.
// Any other code, such as 3, passes unchanged.
uint32_t map_code(uint32_t code, bool inverse) {
  static constexpr uint32_t from[] = {0, 1, 2, 4};
  static constexpr uint32_t to[] = {4, 0, 1, 2};
  for (int i = 0; i < 4; ++i)
    if ((inverse ? to : from)[i] == code) return (inverse ? from : to)[i];
  return code;
}

}  // namespace

long remapped_display_settings(pd::ChangeDisplaySettingsEx real, pd::DevMode* mode, uint32_t flags) {
  if (!real) return pd::kSettingsFailed;
  // The codes are touched only when a mode is given and it marks the orientation field.
  const bool orientation = mode && (mode->fields & pd::kDisplayOrientationField);
  // Changes with the reset flag take the device's codes; plain ones pass as
  // they are.
  if (orientation && (flags & pd::kSettingsReset)) mode->orientation = map_code(mode->orientation, true);
  // The caller's device name, window and last argument are replaced by null and 0.
  const long result = real(nullptr, mode, 0, flags, nullptr);
  if (orientation && (flags & pd::kSettingsTest) && result == pd::kSettingsSuccessful)
    mode->orientation = map_code(mode->orientation, false);
  return result;
}

pd::ChangeDisplaySettingsEx display_settings_function() {
  const Functions& f = looked_up();
  if (!f.settings) return &refuse_settings;
  return shifts_orientation_codes(device_model()) ? &shifted_settings : f.settings;
}

void set_all_keys_mode(bool on) {
  if (const auto all_keys = looked_up().all_keys) {
    all_keys(on ? 1 : 0);
  } else {
    // Without the function, the request is only stored.
    remembered_all_keys = on;
  }
}

void set_full_screen_mode(platform::WindowHandle window, uint32_t flags) {
  if (const auto full_screen = looked_up().full_screen) {
    full_screen(window, flags);
    return;
  }
  // When both flags are set, the taskbar is shown and then hidden, so it ends hidden.
  const platform::WindowHandle taskbar = platform::find_window(u"HHTaskBar");
  if (!taskbar) return;
  if (flags & platform::full_screen_show_taskbar) platform::show_window(taskbar, platform::Show::show);
  if (flags & platform::full_screen_hide_taskbar) platform::show_window(taskbar, platform::Show::hide);
}

int query_device_orientation() {
  pd::DevMode mode;
  mode.fields = pd::kDisplayOrientationField;
  // The test flag makes this a query. Through the wrapper, its result is already mapped forward.
  if (display_settings_function()(nullptr, &mode, 0, pd::kSettingsTest, nullptr) != pd::kSettingsSuccessful)
    return 0;
  // The codes 1, 2 and 4 give orientations 1, 2 and 3; 0 and any other code give 0.
  switch (mode.orientation) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 4:
      return 3;
    default:
      return 0;
  }
}

bool change_device_orientation(int orientation) {
  static constexpr uint32_t codes[] = {0, 1, 2, 4};
  if (orientation < 0 || orientation > 3) return false;
  pd::DevMode mode;
  mode.fields = pd::kDisplayOrientationField;
  // The index picks the code that query_device_orientation maps back to the same index. With flags
  // 0 the wrapper passes the code unchanged.
  mode.orientation = codes[orientation];
  return display_settings_function()(nullptr, &mode, 0, 0, nullptr) == pd::kSettingsSuccessful;
}

void forget_system_functions() {
  std::lock_guard lock(functions_mutex);
  // Only the cached functions are reset; remembered_all_keys keeps its value.
  functions = Functions{};
}

}  // namespace lv
