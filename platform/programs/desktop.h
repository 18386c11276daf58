// The device's desktop: the shell's own full-screen window of class
// "DesktopExplorerWindow", which lies behind every program and is always
// there. It belongs to the shell program lumivale-desktop, which the phone
// starts when it is switched on (the first program to open a screen) and
// again whenever a program opens a screen and finds it gone. The desktop
// never comes to the front by itself, refuses to close, and ends only when
// its device is removed. One runs per device: a second one ends at once.
#pragma once

#include <string_view>

namespace platform {

inline constexpr char16_t kDesktopClass[] = u"DesktopExplorerWindow";
inline constexpr char16_t kDesktopTitle[] = u"Desktop";
// The shell's program file, which its process reports.
inline constexpr char16_t kDesktopProgram[] = u"\\Windows\\shell.exe";

// Whether the current device's desktop window exists.
bool desktop_running();
// Starts the desktop program when its window is not there, without waiting
// for it. False when it should run and could not be started.
bool ensure_desktop();

// The desktop program's body on the current device: its window and message
// loop. Returns the exit code (0 also when another desktop already runs).
int run_desktop();

}  // namespace platform
