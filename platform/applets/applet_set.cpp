#include "platform/applets/applet_set.h"

namespace applets {
namespace {

constexpr uint32_t kCplStop = 6;
constexpr uint32_t kCplExit = 7;

// Copies a text into a fixed field, cut to fit and always terminated.
template <int N>
void copy_text(char16_t (&field)[N], const char16_t* text) {
  int i = 0;
  for (; text && text[i] && i < N - 1; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = 0;
}

bool valid_index(const AppletSet& set, intptr_t index) {
  return index >= 0 && index < set.count;
}

}  // namespace

int32_t serve(const AppletSet& set, uintptr_t, uint32_t message, intptr_t param1, intptr_t param2) {
  using namespace platform;
  switch (message) {
    case kCplInit:
      return set.initialises ? 1 : 0;
    case kCplGetCount:
      return set.count;
    case kCplNewInquire: {
      auto* info = reinterpret_cast<NewCplInfo*>(param2);
      // A caller that does not say the record's size gets nothing written.
      if (!valid_index(set, param1) || !info || info->size != kNewCplInfoSize) return 1;
      const Applet& applet = set.applets[param1];
      info->flags = 0;
      info->help_context = 0;
      info->data = static_cast<uint32_t>(param1);
      info->icon = applet.icon;
      copy_text(info->name, applet.name);
      copy_text(info->info, applet.info);
      copy_text(info->help_file, nullptr);
      return 0;
    }
    case kCplDblClk:
      return valid_index(set, param1) ? 0 : 1;
    case kCplStop:
    case kCplExit:
      return 0;
    default:
      return 0;
  }
}

}  // namespace applets
