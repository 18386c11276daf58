// Switches of the device's programs that a tester sets from outside
// (lumivale-ctl ignore-close). They live in ROOT/system/programs/, one
// marker file per program, so that a running program sees a change at once.
#pragma once

#include <string_view>

namespace platform {

// Makes a program (path, file name or bare name; see program_file_key) keep
// running when asked to close, or end again. False without a device or for
// a name that is no file name.
bool set_ignore_close(std::u16string_view program, bool on);
bool ignores_close(std::u16string_view program);

}  // namespace platform
