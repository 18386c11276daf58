// The device's desktop: the shell's own full-screen window of class
// "DesktopExplorerWindow", which lies behind every program. It belongs to
// the shell program lumivale-desktop, which the phone starts when it is
// switched on (the first program to open a screen) and again whenever a
// program opens a screen and finds it gone. The desktop never takes the
// front from a program; a program minimised with no other in front gives it
// the front: it shows the taskbar and the shell's task list, whose rows
// bring a program back. It refuses to close and ends
// when no program of its device is left (shell_helpers.h), when SIGTERM asks
// it to, or when its device is removed. One runs per device: a second one
// ends at once.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window/window.h"  // kDesktopClass

namespace platform {

inline constexpr char16_t kDesktopTitle[] = u"Desktop";
// The shell's program file, which its process reports.
inline constexpr char16_t kDesktopProgram[] = u"\\Windows\\shell.exe";

// The desktop's picture (RGB565): the taskbar along the top, then the task
// list's heading and one row per program window.
inline constexpr uint16_t kDesktopBackground = 0x2A4D;  // slate blue
inline constexpr uint16_t kDesktopRow = 0x3AF1;
// The taskbar's and each row's height at 96 dpi (scaled with the screen's dpi).
inline constexpr int kDesktopBarHeight = 26;
inline constexpr int kDesktopRowHeight = 28;

// Whether the current device's desktop is up: its window is there and shown.
bool desktop_running();
// Starts the desktop program when its window is not there, without waiting
// for it. False when it should run and could not be started.
bool ensure_desktop();

// The desktop program's body on the current device: its window and message
// loop. Returns the exit code (0 also when another desktop already runs).
int run_desktop();

}  // namespace platform
