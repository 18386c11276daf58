// The process's stop request (SIGTERM, SIGINT): set once from any thread and
// never cleared. It lives below the frame so that long work in the lower
// layers (folder walks) can give up when the program is asked to end; the
// frame's request_stop sets it and closes the main window.
#pragma once

namespace lv {

void mark_stop_requested();
bool stop_requested();

}  // namespace lv
