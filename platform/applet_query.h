// Asking a settings library (".cpl") what it offers without loading it into
// the asking process. A library is outside code: it may crash, abort, end
// the process, never return or write past the record it is given. So the
// device's helper program lumivale-cplquery loads it and walks the applet
// protocol (CPL_INIT, CPL_GETCOUNT, CPL_NEWINQUIRE per applet, the icon of
// each), writing plain records to a pipe; the asker bounds the time and the
// size of the answer and says what became of a library that did not answer.
//
// The records are ASCII lines, fields split by tabs; texts are escaped
// (printable ASCII as itself, "\" and anything else as \uXXXX code units):
//
//   lumivale-cplquery 1           the helper runs (written before the library is loaded)
//   count N                       what CPL_GETCOUNT answered
//   applet I ICON NAME INFO       applet I described itself (ICON: its icon resource id, 0 none)
//   none I                        applet I did not answer its inquiry
//   picture ICON W H PIXELS       the icon's picture, W x H pixels 0xAARRGGBB in hex
//   fail STATUS TEXT              the library offers nothing (STATUS as status_name gives it)
//   end                           the answer is complete
//
// The same records are kept in the launcher's cache of learned libraries.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/control_panel.h"
#include "platform/icons.h"

namespace platform {

struct AppletQueryLimits {
  int max_applets = 64;           // applets asked about per library
  uint32_t library_ms = 2000;     // the whole question of one library
  uint32_t catalogue_ms = 10000;  // every library of one catalogue
  int icon_size = 0;              // the pictures' side; 0: the system icon size
  // The defaults, with LUMIVALE_CPL_TIMEOUT_MS (per library) and
  // LUMIVALE_CPL_TOTAL_MS (per catalogue) over them when set.
  static AppletQueryLimits from_environment();
};

// Records longer than this are not an answer (room for the cap's applets,
// each with a picture of the largest side).
inline constexpr size_t kMaxAnswerBytes = 12u << 20;
// Pictures larger than this are not carried.
inline constexpr int kMaxAnsweredIconSide = 128;

struct AppletAnswer {
  int32_t index = 0;
  std::u16string name;
  std::u16string info;
  uint32_t icon = 0;                   // the icon resource id; 0: none
  std::optional<IconPicture> picture;  // the icon, when the library has it
};

enum class LibraryStatus {
  ok,
  not_loadable,  // not a library the host can load
  no_entry,      // no "CPlApplet"
  init_failed,   // CPL_INIT answered 0
  bad_answer,    // an answer out of bounds (a negative count, a write past the record)
  crashed,       // the helper ended before the answer was complete
  timed_out,     // no complete answer within the library's time
  not_asked,     // the helper could not be run, or the catalogue's time ran out
};

// "ok", "not-loadable", ...: the name the records use.
std::string_view status_name(LibraryStatus status);
std::optional<LibraryStatus> status_of_name(std::string_view name);

struct LibraryAnswer {
  LibraryStatus status = LibraryStatus::ok;
  std::string reason;  // for anything but ok: what happened, in words
  int32_t count = 0;   // what CPL_GETCOUNT claimed
  std::vector<AppletAnswer> applets;
  // Whether the outcome is the library's own (remembered until the file
  // changes); not_asked says nothing about the library.
  bool settled() const { return status != LibraryStatus::not_asked; }
};

// A text as the records write it, and back (nullopt for a malformed one).
std::string record_text(std::u16string_view text);
std::optional<std::u16string> text_of_record(std::string_view text);

// The records of an answer, "end" last (the picture records follow the
// applets that use them).
std::string answer_records(const LibraryAnswer& answer);

// Reads records. Nullopt when the text is not a complete answer (no "end",
// a malformed line, more applets or larger pictures than the limits allow).
// Lines after "end" are ignored.
std::optional<LibraryAnswer> parse_answer_records(std::string_view text, int max_applets);

// The helper's walk over a library's entry in this process: CPL_INIT,
// CPL_GETCOUNT, CPL_NEWINQUIRE for the first `max_applets` applets (each
// into a record with room behind it, so a write past it is seen and ends
// the walk), and the picture of every icon through `icon_of`. Each record
// goes to `emit` as it is learned.
using RecordSink = std::function<void(const std::string& line)>;
using IconReader = std::function<std::optional<IconPicture>(uint32_t icon)>;
void walk_applets(CplAppletProc proc, int max_applets, const IconReader& icon_of, const RecordSink& emit);

// What lumivale-cplquery does for one library of the current device: loads
// it, walks it and writes the records to `out_fd`. Returns the exit code.
int serve_applet_query(std::u16string_view library, int max_applets, int icon_size, int out_fd);

// Asks lumivale-cplquery about a library of the current device (a bare
// name in \Windows or a device path), within `limits`.
LibraryAnswer query_library(std::u16string_view library, const AppletQueryLimits& limits);

// One icon resource of a library (0: its first), read the same way: the
// shell's pictures of library files come from here, so a folder of
// libraries is shown without loading any of them. The helper answers
// "picture 0 W H PIXELS" or nothing before "end". Nullopt when the library
// has no such icon or did not answer within `timeout_ms`.
std::optional<IconPicture> query_library_icon(std::u16string_view library, uint32_t icon, int size,
                                              uint32_t timeout_ms);
int serve_icon_query(std::u16string_view library, uint32_t icon, int size, int out_fd);

}  // namespace platform
