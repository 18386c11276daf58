// Recorded input (lumivale-ctl replay reads it): a hand-written or damaged
// recording gives errors by line, never a crash, and what it reads is in range
// and writes back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/input_recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const rec::Recording recording = rec::parse_recording(text, "fuzz.rec");
  if (recording.events.size() > rec::kMaxEvents || recording.errors.size() > 21) std::abort();
  for (const rec::Event& e : recording.events) {
    if (e.delay_ms > rec::kMaxDelayMs || e.x < -32768 || e.x > 32767 || e.y < -32768 || e.y > 32767 ||
        e.virtual_key > 0xFF || e.text.size() > rec::kMaxTextLength)
      std::abort();
    if ((e.kind == rec::EventKind::mark || e.kind == rec::EventKind::screenshot ||
         e.kind == rec::EventKind::tree) &&
        !rec::valid_output_name(e.text))
      std::abort();
    const rec::Recording again = rec::parse_recording(rec::format_event(e), "again");
    if (!again.errors.empty() || again.events.size() != 1) std::abort();
    rec::Event copy = again.events[0];
    copy.line = e.line;
    if (!(copy == e)) std::abort();
  }
  return 0;
}
