// The stand-in for the phone's own programs: one program that the device
// image installs under every name the launcher starts (the message composer,
// Pocket Outlook, the browser, the control panel, the phone, ActiveSync, the
// camera, the Start menu's programs, the maker's companion programs).
//
// A run records its command line (running_programs.h), opens a visible
// full-screen window with the class and title of the program it stands for
// (program_identity.h), and draws a plain screen naming the program and its
// command line. Back and end send it behind the others, so the window that
// was in front before (the launcher) is activated again; a close request ends
// it unless its ignore-close switch is set (program_switches.h). It ends by
// itself when its device is removed. The weather daemon has no window: it
// writes the weather values and ends.
#pragma once

#include <string_view>

#include "platform/window/window.h"

namespace platform {

// Runs the stand-in as `program` (a device path) with its command line on
// the current device, whose display is configured. Returns the exit code.
int run_stand_in(std::u16string_view program, std::u16string_view command_line);

// Sends a top-level window of this process behind every other window of the
// device's activation order; the new front window is activated.
void send_to_back(WindowHandle window);

}  // namespace platform
