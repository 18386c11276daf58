// Starting programs from the launcher: everything it starts goes through
// start_program; open_chat and open_mail are the two ways to message a contact.
#pragma once

#include <string_view>

namespace lv {

// The programs the launcher starts by their fixed paths.
inline constexpr std::u16string_view kPocketOutlookPath = u"%windows%/poutlook.exe";
inline constexpr std::u16string_view kActiveSyncPath = u"%windows%/repllog.exe";
inline constexpr std::u16string_view kCameraPath = u"%windows%/camera.exe";
inline constexpr std::u16string_view kBrowserPath = u"%windows%/iexplore.exe";
inline constexpr std::u16string_view kControlPanelPath = u"%windows%/ctlpnl.exe";
inline constexpr std::u16string_view kPhonePath = u"%windows%/cprog.exe";

// Starts a program, shortcut or file with an argument text. A shortcut that
// is no longer where the path says is looked for by its file name under
// "%programs%", then "%start_menu%". Sets the application's blocked flag
// before the start, so its loop waits for the started program. False when
// no file was found or the shell refused the start.
bool start_program(std::u16string_view path, std::u16string_view args);

// The maker's chat program with "open:" and the number when it is
// installed, else the message composer with an SMS to the number.
void open_chat(std::u16string_view number);
// The message composer with "mailto:" and the address.
void open_mail(std::u16string_view address);

}  // namespace lv
