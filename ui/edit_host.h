// The frame's side of text entry, as the toolkit sees it: which edit element
// has the system edit control over it, and the switch that shows, moves and
// hides that control. The application implements it and installs itself; the
// toolkit never reaches the frame any other way.
#pragma once

#include "ui/edit_overlay.h"

namespace lv {

class EditHost {
 public:
  // The edit whose system control is shown, or null.
  virtual OverlayEdit* current_edit() const = 0;
  // Makes `edit` the current edit (null ends editing); with `create_window`
  // the control is created over it. Calling it again with the current edit
  // brings the control up to date (place, text).
  virtual void set_current_edit(OverlayEdit* edit, bool create_window) = 0;

  // The host of this process, or null (tests, tools without a frame).
  static EditHost* installed();
  static void install(EditHost* host);

 protected:
  ~EditHost() = default;
};

}  // namespace lv
