/*
 * Injects stylus and key events into a device's processes and fetches screenshots. It reads the
 * run folder's process records and foreground list, then calls the chosen process with a request
 * and waits for its reply. While the phone sleeps, an input only wakes it. Every event that is
 * delivered or swallowed goes to the input journal. A key may be claimed by a registered hot key
 * unless the front process takes all keys.
 */
#include "platform/screen/device_input.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/input_journal.h"
#include "platform/keys.h"
#include "platform/phone/phone.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "platform/window/window_ipc.h"
#include "platform/window/window_state.h"

namespace platform {
using namespace detail;
namespace {

// The time deliver waits for the target's acknowledgement. Screenshots wait longer.
constexpr int kAckTimeoutMs = 2000;

// Returns false so that callers can return its result directly.
bool fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

const ProcessRecord* find(const std::vector<ProcessRecord>& processes, uint32_t pid) {
  for (const auto& p : processes) {
    if (p.pid == pid) return &p;
  }
  return nullptr;
}

// The input reached the device: a running recorder hears of it.
bool journal_pointer(PointerAction action, int x, int y) {
  InputEvent e;
  e.action = action;
  e.x = x;
  e.y = y;
  journal_input(e);
  return true;
}

bool journal_key(uint32_t virtual_key, bool down) {
  InputEvent e;
  e.kind = InputKind::key;
  e.virtual_key = virtual_key;
  e.down = down;
  journal_input(e);
  return true;
}

// There are two failures: no reply within the timeout, or a reply whose ok flag is false.
bool deliver(uint32_t pid, const Request& request, std::string* error) {
  const auto reply = call(pid, request, kAckTimeoutMs);
  if (!reply) return fail(error, "process " + std::to_string(pid) + " does not answer");
  if (!reply->ok) return fail(error, "process " + std::to_string(pid) + " has no window to take the input");
  return true;
}

}  // namespace

bool inject_pointer(PointerAction action, int x, int y, std::string* error) {
  // A move only checks the phone state's swallow_release flag. A press or release goes through
  // take_wake_input, which is told whether it is a press.
  if (run_dir().empty()) return fail(error, "no device");
  // A tap on a sleeping phone wakes it and goes no further.
  if (action == PointerAction::move ? read_phone_state().swallow_release
                                    : phone::take_wake_input(action == PointerAction::down))
    return journal_pointer(action, x, y);
  const WindowHandle front = device_foreground(run_dir());
  if (!front) return fail(error, "no program window is in front on the device (is the program running?)");
  Request r;
  r.kind = RequestKind::pointer;
  // The request encodes the action as 0 for down, 1 for move and 2 for up.
  r.action = action == PointerAction::down ? 0 : action == PointerAction::move ? 1 : 2;
  r.x = x;
  r.y = y;
  return deliver(process_of(front), r, error) && journal_pointer(action, x, y);
}

bool inject_key(uint32_t virtual_key, bool down, std::string* error) {
  const std::string dir = run_dir();
  if (dir.empty()) return fail(error, "no device");
  if (phone::take_wake_input(down))
    return journal_key(virtual_key, down);  // a key on a sleeping phone only wakes it
  const auto processes = live_processes(dir);
  const WindowHandle front = device_foreground(read_foreground_list(dir), processes);
  const ProcessRecord* front_process = front ? find(processes, process_of(front)) : nullptr;
  Request r;
  r.kind = RequestKind::key;
  // Only the low byte of the key goes in wparam, and only the low byte is compared with hot keys.
  r.wparam = virtual_key & 0xFF;
  r.action = down ? 1 : 0;
  // A front process that takes all keys gets every key itself. Without a front process, hot keys
  // are still checked.
  if (!front_process || !front_process->all_keys) {
    // A hot key takes the key wherever its window is.
    for (const auto& p : processes) {
      for (const auto& h : p.hot_keys) {
        // A hot key matches only when its modifiers, apart from the mod_key_up bit, are zero. The
        // first match in process order takes the key. Its id travels in extra and its modifiers in
        // message.
        if (h.virtual_key != (virtual_key & 0xFF) || (h.modifiers & ~mod_key_up) != 0) continue;
        r.window = h.window;
        r.extra = static_cast<uint32_t>(h.id);
        r.message = h.modifiers;
        return deliver(p.pid, r, error) && journal_key(virtual_key, down);
      }
    }
  }
  if (!front_process)
    return fail(error, "no program window is in front on the device (is the program running?)");
  return deliver(front_process->pid, r, error) && journal_key(virtual_key, down);
}

bool capture_screen(ScreenPicture& out, std::string* error) {
  const std::string dir = run_dir();
  if (dir.empty()) return fail(error, "no device");
  const auto processes = live_processes(dir);
  const WindowHandle front = device_foreground(read_foreground_list(dir), processes);
  const ProcessRecord* target = front ? find(processes, process_of(front)) : nullptr;
  // If the front process has no screen, target is cleared. The !target test then keeps the first
  // process found, looking at non-helpers in the outer loop's first pass.
  if (!target || !target->screen) {
    target = nullptr;
    // Newest first, a program before the phone's own helpers (its desktop).
    for (const bool helper : {false, true}) {
      for (const auto& p : processes) {
        if (p.screen && p.helper == helper && !target) target = &p;
      }
    }
  }
  if (!target) return fail(error, "no running program on the device has a screen");
  Request r;
  r.kind = RequestKind::screenshot;
  // This process's own screen is read directly: its thread may be the one that would serve it.
  const auto reply =
      target->pid == this_process() ? std::optional<Reply>(screenshot_reply()) : call(target->pid, r, 10000);
  if (!reply) return fail(error, "process " + std::to_string(target->pid) + " does not answer");
  // The reply is RGB565, two bytes per pixel. Negative sizes clamp to 0 before the multiplication.
  // For example, 240x320 expects 153600 bytes.
  const size_t expected = static_cast<size_t>(std::max(reply->width, 0)) * std::max(reply->height, 0) * 2;
  if (!reply->ok || reply->width <= 0 || reply->height <= 0 || reply->width > 8192 || reply->height > 8192 ||
      reply->data.size() != expected)
    return fail(error, "process " + std::to_string(target->pid) + " sent no screen");
  out.width = reply->width;
  out.height = reply->height;
  // pixels gets half the byte count, and the bytes are copied in unchanged, keeping the order the
  // sender used.
  out.pixels.resize(expected / 2);
  std::copy(reply->data.begin(), reply->data.end(), reinterpret_cast<uint8_t*>(out.pixels.data()));
  return true;
}

namespace {
// 0 means no key is planted. check_planted_fault compares each injected press against it.
std::atomic<uint32_t> planted_fault_key{0};
}

void plant_fault_on_key(uint32_t virtual_key) {
  planted_fault_key = virtual_key;
}

// Acts only in debug builds, and only on a press of the planted, nonzero key. Release builds
// discard both arguments.
void detail::check_planted_fault(uint32_t virtual_key, bool down) {
#ifndef NDEBUG
  if (!down || virtual_key == 0 || virtual_key != planted_fault_key) return;
  int* block = new int[4];
  volatile int index = 4;
  block[index] = 1;  // the sanitizer's heap-buffer-overflow
  delete[] block;
  std::abort();  // the same end without a sanitizer
#else
  (void)virtual_key;
  (void)down;
#endif
}

// Copies the pid, module and screen flag of each live process record.
std::vector<DeviceProcess> device_processes() {
  std::vector<DeviceProcess> out;
  for (const auto& p : live_processes()) out.push_back({p.pid, p.module, p.screen});
  return out;
}

}  // namespace platform
