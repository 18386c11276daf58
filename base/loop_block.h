// The main loop's blocked flag: starting another program blocks the loop (no
// frames are drawn while that program is in front) until the program's
// window is activated, painted or touched again. It lives below the frame
// so that the device services that start programs can set it.
#pragma once

namespace lv {

void block_main_loop();
void unblock_main_loop();
bool main_loop_blocked();

}  // namespace lv
