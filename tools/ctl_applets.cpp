// lumivale-ctl applets, applet open, icon: the device's settings libraries
// as a control panel sees them, opening an applet, and the shell's icons.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/control_panel.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/icons.h"
#include "platform/library.h"
#include "platform/png.h"
#include "platform/programs/control_panel_applet.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "tools/ctl.h"

namespace ctl {
namespace {

using platform::from_utf8;
using platform::to_utf8;

constexpr uint32_t kCplExit = 7;

int usage(const std::string& command, const char* what) {
  std::fprintf(stderr, "lumivale-ctl %s: %s (try lumivale-ctl --help)\n", command.c_str(), what);
  return 2;
}

int failed(const std::string& command, const std::string& error) {
  std::fprintf(stderr, "lumivale-ctl %s: %s\n", command.c_str(), error.c_str());
  return 1;
}

template <size_t N>
std::string field(const char16_t (&text)[N]) {
  size_t n = 0;
  while (n < N && text[n]) ++n;
  return to_utf8(std::u16string_view(text, n));
}

// One library: "REF<TAB>NAME<TAB>INFO<TAB>ICON" per applet, or a "#" line
// saying why it offers none.
void list_library(const std::u16string& file_name) {
  const std::string name = to_utf8(platform::to_lower(file_name));
  std::string error;
  const auto library = platform::Library::load(u"\\Windows\\" + file_name, &error);
  if (!library) {
    std::printf("# %s: not loadable: %s\n", name.c_str(), error.c_str());
    return;
  }
  const auto proc = reinterpret_cast<platform::CplAppletProc>(library->find("CPlApplet"));
  if (!proc) {
    std::printf("# %s: no CPlApplet\n", name.c_str());
    return;
  }
  if (proc(0, platform::kCplInit, 0, 0) == 0) {
    std::printf("# %s: initialisation failed\n", name.c_str());
    return;
  }
  const int32_t count = proc(0, platform::kCplGetCount, 0, 0);
  std::printf("# %s: %d applets\n", name.c_str(), count);
  for (int32_t i = 0; i < count; ++i) {
    platform::NewCplInfo info;
    info.size = platform::kNewCplInfoSize;
    if (proc(0, platform::kCplNewInquire, i, reinterpret_cast<intptr_t>(&info)) != 0) {
      std::printf("%s,%d\t(no answer)\n", name.c_str(), i);
      continue;
    }
    std::printf("%s,%d\t%s\t%s\t%u\n", name.c_str(), i, field(info.name).c_str(), field(info.info).c_str(),
                info.icon);
  }
  proc(0, kCplExit, 0, 0);
}

int run_applets(const std::vector<std::string>& args) {
  if (!args.empty()) return usage("applets", "takes no arguments");
  for (const auto& entry : platform::find_files(u"\\Windows\\*.cpl"))
    if (!entry.is_directory) list_library(entry.name);
  return 0;
}

int run_applet(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "open") return usage("applet", "needs open LIBRARY,INDEX");
  // The control panel itself says what became of a reference it cannot open.
  if (!platform::parse_applet_reference(from_utf8(args[1])))
    std::fprintf(stderr,
                 "lumivale-ctl applet: '%s' is not LIBRARY,INDEX; the control panel opens without it\n",
                 args[1].c_str());
  if (!platform::Device::current()->shell().execute(u"open", u"\\Windows\\ctlpnl.exe", from_utf8(args[1])))
    return failed("applet", "the control panel could not be started");
  return 0;
}

std::optional<int> parse_number(const std::string& text, int low, int high) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < low || value > high) return std::nullopt;
  return static_cast<int>(value);
}

int run_icon(const std::vector<std::string>& args) {
  std::string path, out, module;
  std::optional<int> resource, size;
  bool index = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has_value = i + 1 < args.size();
    if (a == "--out" && has_value) {
      out = args[++i];
    } else if (a == "--size" && has_value) {
      if (!(size = parse_number(args[++i], 1, 256))) return usage("icon", "--size is 1 to 256");
    } else if (a == "--module" && i + 2 < args.size()) {
      module = args[++i];
      if (!(resource = parse_number(args[++i], 1, 0x7FFFFFFF)))
        return usage("icon", "a resource id is a number");
    } else if (a == "--index") {
      index = true;
    } else if (a.rfind("--", 0) == 0 || !path.empty()) {
      return usage("icon", ("unexpected '" + a + "'").c_str());
    } else {
      path = a;
    }
  }
  if (path.empty() == module.empty()) return usage("icon", "needs PATH or --module MODULE ID");
  if (size && module.empty())
    return usage("icon", "--size goes with --module (the shell's icons have the system size)");
  if (index) {
    if (path.empty()) return usage("icon", "--index takes a PATH");
    const auto at = platform::shell_icon_index(from_utf8(path));
    if (!at) return failed("icon", path + ": the shell has no icon for it");
    std::printf("%d\n", *at);
    if (out.empty()) return 0;
  }
  if (out.empty()) return usage("icon", "needs --out FILE.png");
  const auto picture =
      module.empty()
          ? platform::shell_file_icon(from_utf8(path))
          : platform::module_icon(from_utf8(module), static_cast<uint32_t>(*resource), size.value_or(0));
  if (!picture)
    return failed("icon", (module.empty() ? path : module + " " + std::to_string(*resource)) + ": no icon");
  platform::RgbaImage image;
  image.width = picture->width;
  image.height = picture->height;
  image.rgba.reserve(picture->argb.size() * 4);
  for (const uint32_t p : picture->argb) {
    image.rgba.push_back(static_cast<uint8_t>(p >> 16));
    image.rgba.push_back(static_cast<uint8_t>(p >> 8));
    image.rgba.push_back(static_cast<uint8_t>(p));
    image.rgba.push_back(static_cast<uint8_t>(p >> 24));
  }
  std::string error;
  if (!platform::write_png_rgba(out, image, &error)) return failed("icon", error);
  return 0;
}

}  // namespace

bool is_applets_command(const std::string& command) {
  return command == "applets" || command == "applet" || command == "icon";
}

int run_applets_command(const std::string& command, const std::vector<std::string>& args) {
  if (command == "applets") return run_applets(args);
  if (command == "applet") return run_applet(args);
  return run_icon(args);
}

}  // namespace ctl
