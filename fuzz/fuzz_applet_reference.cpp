// Applet references on the control panel's command line ("cplmain.cpl,17"):
// any text is read or refused, and what is read lies inside the text.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/programs/control_panel_applet.h"
#include "platform/programs/shortcut_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string text = platform::decode_shortcut_bytes(std::span(data, size));
  if (const auto reference = platform::parse_applet_reference(text)) {
    if (reference->library.empty() || reference->library.size() > text.size() || reference->index < 0 ||
        reference->index > 9999)
      std::abort();
  }
  return 0;
}
