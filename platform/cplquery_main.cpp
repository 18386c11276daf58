// lumivale-cplquery: asks one settings library of a device what it offers
// and writes the answer as records (platform/applet_query.h) to its standard
// output. The launcher and lumivale-ctl run it as a child with a time-out,
// so a library that crashes, hangs or ends the process costs only this
// process.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/applet_query.h"
#include "platform/device.h"
#include "platform/unicode.h"

namespace {

constexpr const char* kHelp =
    R"(Usage: lumivale-cplquery [--device DIR] [--max-applets N] [--icon-size N] [--icon ID] [--] LIBRARY

Loads one settings library of a simulated Lumivale device (a file name in
\Windows or a device path), asks it about its applets and writes the answer
as records to the standard output. Run by the launcher and lumivale-ctl.

Options:
  --device DIR       the device root (default: $LUMIVALE_DEVICE, else the default device)
  --max-applets N    ask about the first N applets at most (default 64)
  --icon-size N      the side of the icon pictures (default 32)
  --icon ID          only the picture of icon resource ID (0: the first)
  --help             show this help
)";

std::optional<int> number(const char* text, int low, int high) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

// In sanitizer builds: a library's crash is the library's, so it ends the
// helper at once by its signal rather than after a report about it.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

int main(int argc, char** argv) {
  std::optional<std::string> device_flag;
  std::optional<std::string> library;
  int max_applets = 64;
  int icon_size = 32;
  std::optional<uint32_t> icon;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has_value = i + 1 < argc;
    if (options && (!std::strcmp(a, "--help") || !std::strcmp(a, "-h"))) {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (options && !std::strcmp(a, "--")) {
      options = false;
    } else if (options && !std::strcmp(a, "--device") && has_value) {
      device_flag = argv[++i];
    } else if (options && !std::strcmp(a, "--max-applets") && has_value) {
      const auto n = number(argv[++i], 0, 4096);
      if (!n) return std::fputs("lumivale-cplquery: --max-applets is 0 to 4096\n", stderr), 2;
      max_applets = *n;
    } else if (options && !std::strcmp(a, "--icon-size") && has_value) {
      const auto n = number(argv[++i], 1, platform::kMaxAnsweredIconSide);
      if (!n) return std::fputs("lumivale-cplquery: --icon-size is 1 to 128\n", stderr), 2;
      icon_size = *n;
    } else if (options && !std::strcmp(a, "--icon") && has_value) {
      const auto n = number(argv[++i], 0, 0x7FFFFFFF);
      if (!n) return std::fputs("lumivale-cplquery: --icon takes a resource id\n", stderr), 2;
      icon = static_cast<uint32_t>(*n);
    } else if ((options && a[0] == '-') || library) {
      std::fprintf(stderr, "lumivale-cplquery: unexpected argument '%s' (try --help)\n", a);
      return 2;
    } else {
      library = a;
    }
  }
  if (!library) return std::fputs("lumivale-cplquery: no LIBRARY named (try --help)\n", stderr), 2;
  std::string error;
  auto device = platform::Device::open_existing(platform::resolve_device_root(device_flag), &error);
  if (!device) {
    std::fprintf(stderr, "lumivale-cplquery: %s\n", error.c_str());
    return 1;
  }
  platform::Device::set_current(device.get());
  // The records keep a descriptor of their own; whatever the library prints
  // goes where errors go, not into the answer.
  std::fflush(stdout);
  const int records = ::dup(1);
  if (records < 0 || ::dup2(2, 1) < 0) return std::fputs("lumivale-cplquery: no output\n", stderr), 1;
  if (icon) return platform::serve_icon_query(platform::from_utf8(*library), *icon, icon_size, records);
  return platform::serve_applet_query(platform::from_utf8(*library), max_applets, icon_size, records);
}
