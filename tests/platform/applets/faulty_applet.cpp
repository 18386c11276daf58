// Settings libraries that misbehave, one way each (LUMIVALE_FAULT names the
// way): the device must survive every one of them, name it, and keep the
// good libraries' applets. Applets 0 and 1 are ordinary ones where the fault
// leaves them room.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/applets/applet_set.h"

#define FAULT_INIT_CRASH 1         // CPL_INIT writes through a null pointer
#define FAULT_CONSTRUCTOR_ABORT 2  // the library aborts as it is loaded
#define FAULT_EXIT_ZERO 3          // CPL_INIT ends the process with 0
#define FAULT_COUNT_HANGS 4        // CPL_GETCOUNT never returns
#define FAULT_HUGE_COUNT 5         // CPL_GETCOUNT claims 2^31-1 applets
#define FAULT_OVERLONG_WRITE 6     // CPL_NEWINQUIRE writes 2 KB into the 468-byte record
#define FAULT_SLOW_INQUIRY 7       // 50 applets, 3 s per inquiry

namespace {

constexpr applets::Applet kApplets[] = {
    {u"Faulty Applet", u"Misbehaves on purpose", 100},
    {u"Second Faulty Applet", u"Also misbehaves", 100},
};
constexpr applets::AppletSet kSet{kApplets, 2};

// Read through a volatile, so the compiler cannot see the null coming.
int* volatile null_target = nullptr;

#if LUMIVALE_FAULT == FAULT_CONSTRUCTOR_ABORT
__attribute__((constructor)) void abort_on_load() {
  abort();
}
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t CPlApplet(uintptr_t window, uint32_t message,
                                                                    intptr_t param1, intptr_t param2) {
  using namespace platform;
  switch (LUMIVALE_FAULT) {
    case FAULT_INIT_CRASH:
      if (message == kCplInit) *null_target = 1;
      break;
    case FAULT_EXIT_ZERO:
      if (message == kCplInit) _exit(0);
      break;
    case FAULT_COUNT_HANGS:
      if (message == kCplGetCount)
        for (;;) pause();
      break;
    case FAULT_HUGE_COUNT:
      if (message == kCplGetCount) return 0x7FFFFFFF;
      break;
    case FAULT_OVERLONG_WRITE:
      if (message == kCplNewInquire) {
        memset(reinterpret_cast<void*>(param2), 'x', 2048);
        return 0;
      }
      break;
    case FAULT_SLOW_INQUIRY:
      if (message == kCplGetCount) return 50;
      if (message == kCplNewInquire) {
        sleep(3);
        return applets::serve(kSet, window, message, param1 % 2, param2);
      }
      break;
    default:
      break;
  }
  return applets::serve(kSet, window, message, param1, param2);
}
