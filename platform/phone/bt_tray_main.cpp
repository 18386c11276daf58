// lumivale-bttray: the phone's Bluetooth tray, a program of its own on the
// device. It owns a hidden top-level window of class "WCE_BTTRAY" and answers
// the registered messages of the Bluetooth stack: the stack status (4 plus
// the radio mode) and switching the radio on or off. The phone starts it
// when its model has a tray (lumivale-ctl phone bttray on|off switches it);
// it ends when its window is closed, when no program of the device is left,
// or when its device folder is gone.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/device.h"
#include "platform/phone/bluetooth.h"
#include "platform/phone/phone.h"
#include "platform/programs/shell_helpers.h"
#include "platform/shell.h"
#include "platform/window/window.h"
#include "platform/window/window_ipc.h"

namespace {

constexpr const char* kHelp = R"(Usage: lumivale-bttray [--device DIR]

The Bluetooth tray of a simulated Lumivale device: a hidden window of class
"WCE_BTTRAY" that answers "WIDCOMM_WM_GETSTACKSTATUS" (4 plus the radio
mode: 0 off, 1 connectable, 2 discoverable), "WIDCOMM_WM_BTRADIO_ON" and
"WIDCOMM_WM_BTRADIO_OFF". The phone starts and stops it; see
lumivale-ctl phone bttray on|off. It ends by itself a moment after the last
program of its device ended, however it ended.

Options:
  --device DIR   the device root (default: $LUMIVALE_DEVICE, else the default device)
  --help         show this help
)";

constexpr uint64_t kWatchTimer = 1;

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> device_flag;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--device") && i + 1 < argc) {
      device_flag = argv[++i];
    } else if (!std::strncmp(argv[i], "--device=", 9)) {
      device_flag = argv[i] + 9;
    } else {
      std::fprintf(stderr, "lumivale-bttray: unknown argument '%s' (try --help)\n", argv[i]);
      return 2;
    }
  }
  std::string error;
  const std::filesystem::path root = platform::resolve_device_root(device_flag);
  // The tray runs on a device that exists: one removed while the tray was
  // starting (a test's device, say) is not made again.
  auto device = platform::Device::open_existing(root, &error);
  if (!device) {
    std::fprintf(stderr, "lumivale-bttray: %s\n", error.c_str());
    return 1;
  }
  platform::Device::set_current(device.get());
  platform::set_module_file_name(u"\\Windows\\BtTray.exe");
  platform::mark_helper_process();

  const uint32_t get_status = platform::register_window_message(platform::kTrayGetStackStatus);
  const uint32_t radio_on = platform::register_window_message(platform::kTrayRadioOn);
  const uint32_t radio_off = platform::register_window_message(platform::kTrayRadioOff);
  if (!get_status || !radio_on || !radio_off) {
    std::fputs("lumivale-bttray: cannot register the tray's messages\n", stderr);
    return 1;
  }
  // Written last when the device was laid out, and never again: the window
  // system's own folders below system/ would come back if the tray looked at those.
  const std::filesystem::path created = device->system_dir() / "device.created";
  platform::HelperWatch watch(created);
  platform::WindowClass tray_class;
  tray_class.name = platform::kBluetoothTrayClass;
  tray_class.procedure = [&](platform::WindowHandle window, uint32_t message, platform::WParam wparam,
                             platform::LParam lparam) -> platform::LResult {
    namespace msg = platform::msg;
    if (message == get_status) return platform::kTrayStatusBase + platform::phone::bluetooth_mode();
    if (message == radio_on) {
      const int mode = platform::phone::bluetooth_mode();
      return platform::phone::set_bluetooth_mode(mode == 0 ? 1 : mode) ? 1 : 0;
    }
    if (message == radio_off) return platform::phone::set_bluetooth_mode(0) ? 1 : 0;
    if (message == msg::timer && wparam == kWatchTimer) {
      if (watch.should_end()) platform::destroy_window(window);  // no program left, or no device
      return 0;
    }
    if (message == msg::destroy) platform::post_quit_message(0);
    return platform::default_window_proc(window, message, wparam, lparam);
  };
  if (!platform::register_class(tray_class)) return 1;
  platform::CreateParams params;
  params.class_name = platform::kBluetoothTrayClass;
  params.title = u"Bluetooth";
  const platform::WindowHandle window = platform::create_window(params);
  if (!window) {
    std::fputs("lumivale-bttray: cannot create the tray window\n", stderr);
    return 1;
  }
  platform::set_timer(window, kWatchTimer, 1000);
  platform::Message m;
  while (platform::get_message(m)) platform::dispatch_message(m);
  std::error_code ec;
  if (!std::filesystem::exists(created, ec)) {
    // The window system's folders came back in the removed device; they go
    // again with the tray, when nothing else is in them.
    platform::detail::unregister();
    const std::filesystem::path run = device->system_dir() / "run";
    for (const char* file : {"foreground", "foreground.lock"}) std::filesystem::remove(run / file, ec);
    for (const auto& dir : {run, device->system_dir(), device->root()}) std::filesystem::remove(dir, ec);
  }
  return 0;
}
