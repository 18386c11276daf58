// How the application reports window events to the object that runs the
// program (the starter). The defaults keep a program without one usable: a
// hand-over brings the window to the front, closing is allowed, keys are not
// intercepted.
#pragma once

#include <cstdint>
#include <string>

#include "base/events.h"
#include "base/reload_request.h"
#include "ui/form_stack.h"

namespace lv {

class AppListener : public FormStackListener {
 public:
  virtual ~AppListener() = default;
  // A command line handed over by another start (message 0x0422).
  virtual void on_other_instance_started(const std::u16string& command_line);
  // Closing was requested; true lets the window be destroyed.
  virtual bool can_close() { return true; }
  virtual void on_resolution_changed() {}
  virtual void on_help() {}
  virtual void on_deactivate() {}
  virtual void on_activate() {}
  // The skin, the language file or (a restore) the user's data was replaced
  // on the device: read it again.
  virtual void on_reload_request(ReloadKind /*kind*/) {}
  // Before a key goes to the forms; true consumes it.
  virtual bool on_key(const KeyEvent& /*event*/) { return false; }
  // A message of the main window after the window's own handling (those it
  // answers itself, closing and copied data, excepted).
  virtual void on_window_message(uint32_t /*message*/, uint64_t /*wparam*/, int64_t /*lparam*/) {}
};

}  // namespace lv
