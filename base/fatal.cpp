/*
 * Ends the process on a broken invariant, after reporting the place and text to both the log and
 * standard error.
 */
#include "base/fatal.h"

#include <unistd.h>

#include <cstdio>

#include "base/log.h"
#include "platform/programs/process.h"
#include "platform/unicode.h"

namespace lv {

void fatal_report(std::u16string_view place, std::u16string_view text) {
  LogSink& sink = log();
  sink << u"Gluck: " << text << u" @ " << place << u"\n";
  // Both outputs are flushed here because _exit runs no destructors or exit handlers that would
  // flush them.
  sink.flush();
  const std::string line = "Gluck: " + platform::to_utf8(text) + " @ " + platform::to_utf8(place) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // Whoever watches the process sees how it ended.
  platform::record_exit_code(kFatalExitCode);
  _exit(kFatalExitCode);
}

}  // namespace lv
