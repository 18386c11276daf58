// Plays recorded events on the device (lumivale-ctl replay and monkey): the
// stylus and keys through device_input.h, typed text through the input panel,
// phone events through the phone console, and the outputs of marks,
// screenshot and tree lines.
#pragma once

#include <string>

#include "platform/screen/device_input.h"
#include "tools/input_recording.h"

namespace ctl {

class InputPlayer {
 public:
  // Screenshots and trees go to `output_dir`; marks take a screenshot only
  // when `take_marks`.
  InputPlayer(std::string output_dir, bool take_marks)
      : output_dir_(std::move(output_dir)), take_marks_(take_marks) {}
  // Plays one event now. False with `error` when the device did not take it.
  bool play(const rec::Event& event, std::string& error);

 private:
  std::string output_dir_;
  bool take_marks_;
};

// The screen once it stopped changing: after 200 ms, screenshots are taken
// until three in a row 100 ms apart are equal, for up to `limit_ms`, so that
// animations under way do not decide the picture.
bool settled_screen(platform::ScreenPicture& out, std::string& error, int limit_ms = 3000);

}  // namespace ctl
