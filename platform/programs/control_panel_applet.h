// The control panel's side of the applet protocol: it opens the applet its
// command line names ("cplmain.cpl,17": a library in \Windows or a device
// path, a comma, the applet's index), as the control-panel program does when
// a settings icon starts it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/icons.h"
#include "platform/library.h"

namespace platform {

struct AppletReference {
  std::u16string library;  // as written: a file name or a device path
  int index = 0;
};

// Reads "LIBRARY,INDEX" (white space around either part and quotes around
// the library are dropped; the index is decimal, 0 to 9999). Nullopt for
// anything else.
std::optional<AppletReference> parse_applet_reference(std::u16string_view text);

// An applet opened from a settings library: the library stays loaded while
// this lives; destroying it sends the applet CPL_STOP and the library
// CPL_EXIT.
class OpenedApplet {
 public:
  // Loads the library, initialises it (CPL_INIT), checks the index against
  // CPL_GETCOUNT, asks CPL_NEWINQUIRE and opens the applet (CPL_DBLCLK).
  // Null with `why` set when any step fails.
  static std::unique_ptr<OpenedApplet> open(const AppletReference& reference, std::string* why);
  ~OpenedApplet();
  OpenedApplet(const OpenedApplet&) = delete;
  OpenedApplet& operator=(const OpenedApplet&) = delete;

  const std::u16string& name() const { return name_; }
  const std::u16string& info() const { return info_; }
  uint32_t icon_id() const { return icon_id_; }
  // The applet's icon at the system size; nullopt when it has none.
  const std::optional<IconPicture>& icon() const { return icon_; }
  // What CPL_DBLCLK answered (0: the applet opened).
  int32_t open_result() const { return open_result_; }

 private:
  OpenedApplet() = default;
  std::unique_ptr<Library> library_;
  uintptr_t proc_ = 0;
  int index_ = 0;
  std::u16string name_;
  std::u16string info_;
  uint32_t icon_id_ = 0;
  std::optional<IconPicture> icon_;
  int32_t open_result_ = 0;
};

}  // namespace platform
