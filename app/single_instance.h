// The single-instance rule: a second start of the program hands its command
// line to the running instance and ends. The instance identity (command
// line, application name, window class name, the mutex) lives for the whole
// process.
#pragma once

#include <string>
#include <string_view>

#include "base/stop_request.h"
#include "platform/window/window.h"

namespace lv {

inline constexpr std::u16string_view kApplicationName = u"Lumivale";
inline constexpr std::u16string_view kClassPrefix = u"SkinnerClass_";
// Stands for the empty command line in a hand-over.
inline constexpr std::u16string_view kCommandLineEmpty = u"%CommandLineEmpty%";
// Posted by the running instance to itself after a hand-over arrived.
inline constexpr uint32_t kHandOverMessage = 0x0422;  // WM_USER + 34
// Posted to itself: act on a reload request once its sender is released.
inline constexpr uint32_t kReloadMessage = 0x0423;

// How long a second start waits for the running instance: for its main
// window to exist, then for it to take the command line.
inline constexpr uint32_t kInstanceWaitMs = 30000;
inline constexpr uint32_t kHandOverWaitMs = 10000;

// True when another instance exists and this process must end: it was given
// the command line, or it could not be (see hand_over_failure). Holds the
// single-instance mutex from here until the main window exists.
bool show_running_instance(std::u16string_view command_line, std::u16string_view name);
// Why the running instance was not given the command line (a stop request,
// no answer in time, a refusal); empty when it was or none runs.
const std::u16string& hand_over_failure();
// The window enumeration step: false (stop) when it found the running instance.
bool EnumProc(const platform::TopLevelWindow& window);

// "SkinnerClass_" + the application name, once show_running_instance ran.
const std::u16string& instance_class_name();
// Releases and closes the mutex (the main window exists now).
void release_instance_mutex();

// An orderly stop asked from outside (SIGTERM, SIGINT), callable from any
// thread: the main window is closed as if the user closed it; asked before
// the window exists, it is closed as soon as it does, and a start still
// waiting for the running instance gives up. stop_requested()
// (base/stop_request.h) reads it.
void request_stop();
// The window request_stop closes.
void set_stop_window(platform::WindowHandle window);

}  // namespace lv
