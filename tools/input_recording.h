// Recorded input: the text format lumivale-ctl record writes and replay and
// the monkey play. One event a line, each after a delay in milliseconds since
// the previous one:
//
//   # a comment (a line whose first character other than blanks is '#')
//   +120 tap 40 200            press and release at 40, 200
//   +0 down 10 10              the stylus goes down, moves, comes up
//   +16 move 12 14
//   +30 up 12 14
//   +0 drag 10 10 200 10 300   press, move every 16 ms for 300 ms, release
//   +0 long 50 60 1200         press, hold 1200 ms (1000 without it), release
//   +0 key SOFT_LEFT down      a key's press; "up" its release; neither: both
//   +5 type "Ann Lee"          characters typed on the input panel
//   +200 phone sms 3           a phone console event (lumivale-ctl phone)
//   +0 mark after-menu         a marked point: replay --screenshots takes one
//   +0 screenshot home         a screenshot NAME.png, and an element-tree
//   +0 tree home               dump NAME.txt, at this point of the replay
//
// The delay may be left out (+0). Words are separated by blanks; a word with
// blanks or quotes is quoted, with \\ \" \n \r \t and \xHH inside.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_journal.h"

namespace rec {

using EventKind = platform::InputKind;

// One event as the device takes it (platform/input_journal.h, whose
// formatter writes its line); tap, drag and long are spelled out into
// pointer events when read.
struct Event : platform::InputEvent {
  uint32_t delay_ms = 0;  // after the previous event
  int line = 0;           // the source line, 0 for made events
  bool operator==(const Event&) const = default;
};

inline constexpr size_t kMaxLineLength = 4096;
inline constexpr size_t kMaxEvents = 1'000'000;
inline constexpr uint32_t kMaxDelayMs = 86'400'000;  // a day
inline constexpr int kMaxHoldMs = 60'000;
inline constexpr size_t kMaxNameLength = 64;
inline constexpr size_t kMaxTextLength = 1024;

struct Recording {
  std::vector<Event> events;
  // "FILE:LINE: error: MESSAGE", in line order (at most 20, then a count).
  std::vector<std::string> errors;
};

// Reads a recording; `file_name` names it in the errors. Lines with errors
// are left out and reported; a caller plays nothing when there are any.
Recording parse_recording(std::string_view text, std::string_view file_name);

// The line of one event, with its delay ("+16 move 12 14"), no newline.
std::string format_event(const Event& event);

// A mark, screenshot or tree name: 1-64 of A-Z a-z 0-9 _ . -, not starting
// with '.', so that it is a plain file name.
bool valid_output_name(std::string_view name);

}  // namespace rec
