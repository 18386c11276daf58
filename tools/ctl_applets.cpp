// lumivale-ctl applets, applet open, icon: the device's settings libraries
// as a control panel sees them (each asked in the device's helper process,
// so a faulty one is named, not fatal), opening an applet, and the shell's
// icons.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/applet_query.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/icons.h"
#include "platform/png.h"
#include "platform/programs/control_panel_applet.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "tools/ctl.h"
#include "tools/ctl_json.h"

namespace ctl {
namespace {

using platform::from_utf8;
using platform::to_utf8;

// One library, asked in the device's helper process: "REF<TAB>NAME<TAB>INFO<TAB>ICON"
// per applet, or a "#" line saying why it offers none; with --json one object
// per library holding the same facts.
nlohmann::json list_library(const std::u16string& file_name, const platform::AppletQueryLimits& limits,
                            bool json) {
  // The lower-cased name is used both as the LIBRARY part of each reference and as the JSON
  // "library" field. So "CplMain.cpl" on the device is shown as "cplmain.cpl".
  const std::string name = to_utf8(platform::to_lower(file_name));
  // Every library is queried under \Windows by its bare file name. A status other than ok ends
  // this library's listing with its reason, and run_applets then goes on to the next library.
  const platform::LibraryAnswer answer = platform::query_library(u"\\Windows\\" + file_name, limits);
  nlohmann::json library = {{"library", name}};
  if (answer.status != platform::LibraryStatus::ok) {
    library["problem"] = answer.reason;
    if (!json) std::printf("# %s: %s\n", name.c_str(), answer.reason.c_str());
    return library;
  }
  // Only the first max_applets indexes are walked. For example, with count 30 and max_applets 20,
  // asked is 20 and the text header says "30 applets (the first 20 asked)".
  const int32_t asked = std::min(answer.count, limits.max_applets);
  library["count"] = answer.count;
  library["asked"] = asked;
  if (!json && answer.count > limits.max_applets)
    std::printf("# %s: %d applets (the first %d asked)\n", name.c_str(), answer.count, limits.max_applets);
  else if (!json)
    std::printf("# %s: %d applets\n", name.c_str(), answer.count);
  nlohmann::json applets = nlohmann::json::array();
  // next moves through answer.applets in step with i, so the answers must come in rising index
  // order. An index with no answer is marked "answered": false without moving next. For example,
  // with answers for 0 and 2 and asked 3: 0 matches, 1 sees index 2 and is printed as "(no
  // answer)", and 2 then matches.
  size_t next = 0;
  for (int32_t i = 0; i < asked; ++i) {
    // Uses the LIBRARY,INDEX form that "applet open" takes, e.g. "cplmain.cpl,3".
    const std::string reference = name + "," + std::to_string(i);
    if (next >= answer.applets.size() || answer.applets[next].index != i) {
      applets.push_back({{"applet", reference}, {"answered", false}});
      if (!json) std::printf("%s\t(no answer)\n", reference.c_str());
      continue;
    }
    const platform::AppletAnswer& applet = answer.applets[next++];
    applets.push_back({{"applet", reference},
                       {"answered", true},
                       {"name", to_utf8(applet.name)},
                       {"info", to_utf8(applet.info)},
                       {"icon", applet.icon}});
    if (!json)
      std::printf("%s\t%s\t%s\t%u\n", reference.c_str(), to_utf8(applet.name).c_str(),
                  to_utf8(applet.info).c_str(), applet.icon);
  }
  library["applets"] = std::move(applets);
  return library;
}

// --json is taken out first, so any argument left over is an error. In JSON mode nothing is
// printed until every library has been asked; then a single array is printed. The exit code is 0
// even when some libraries offer nothing.
int run_applets(std::vector<std::string> args) {
  const bool json = take_json_flag(args);
  if (!args.empty()) return usage("applets", "takes no arguments but --json");
  const auto limits = platform::AppletQueryLimits::from_environment();
  nlohmann::json libraries = nlohmann::json::array();
  for (const auto& entry : platform::find_files(u"\\Windows\\*.cpl"))
    if (!entry.is_directory) libraries.push_back(list_library(entry.name, limits, json));
  if (json) print_json(libraries);
  return 0;
}

// Why the reference names no applet, or nullopt when it names one (as far
// as the library's answer tells: an index past the asked ones is left to the
// control panel).
std::optional<std::string> missing_applet(const platform::AppletReference& reference) {
  const std::string name = to_utf8(reference.library);
  // A reference with no slash or backslash is looked for in \Windows. One that contains a path is
  // used as given. Messages name the library as the user wrote it.
  const bool bare = reference.library.find_first_of(u"\\/") == std::u16string::npos;
  const std::u16string path = bare ? u"\\Windows\\" + reference.library : reference.library;
  const auto file = platform::file_information(path);
  if (!file || file->is_directory) return "no library " + name + " on the device";
  const auto limits = platform::AppletQueryLimits::from_environment();
  const platform::LibraryAnswer answer = platform::query_library(path, limits);
  if (answer.status != platform::LibraryStatus::ok) return name + " offers no applets: " + answer.reason;
  // An index at or past the count is refused before the control panel starts. For example, index
  // 17 against 12 applets gives "has no applet 17 (it has 12)".
  if (reference.index >= answer.count)
    return name + " has no applet " + std::to_string(reference.index) + " (it has " +
           std::to_string(answer.count) + ")";
  // Only indexes below max_applets were asked, so only those can lack an answer. An index between
  // max_applets and count passes this check.
  if (reference.index < limits.max_applets &&
      std::none_of(answer.applets.begin(), answer.applets.end(),
                   [&](const platform::AppletAnswer& a) { return a.index == reference.index; }))
    return name + " does not describe applet " + std::to_string(reference.index);
  return std::nullopt;
}

// A reference that does not parse only gets a warning: the control panel is still started with the
// raw text. A reference that parses is checked first, so a missing library or applet exits with 1
// and starts nothing.
int run_applet(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "open") return usage("applet", "needs open LIBRARY,INDEX");
  // The control panel itself says what became of a reference it cannot read.
  const auto reference = platform::parse_applet_reference(from_utf8(args[1]));
  if (!reference)
    std::fprintf(stderr,
                 "lumivale-ctl applet: '%s' is not LIBRARY,INDEX; the control panel opens without it\n",
                 args[1].c_str());
  if (reference)
    if (const auto why = missing_applet(*reference)) return failed("applet", *why);
  // The argument goes to the control panel exactly as typed, not in its parsed form.
  if (!platform::Device::current()->shell().execute(u"open", u"\\Windows\\ctlpnl.exe", from_utf8(args[1])))
    return failed("applet", "the control panel could not be started");
  return 0;
}

// Accepts only a whole base-10 number within [low, high]. For example, "12x" fails because end
// stops at 'x', "300" fails against high 256, and an empty string fails before end is read.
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
    // An option that needs a value but comes last falls through to the "--" branch and is reported
    // as unexpected.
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
  // Exactly one of PATH and --module must be given: both or neither is refused.
  if (path.empty() == module.empty()) return usage("icon", "needs PATH or --module MODULE ID");
  if (size && module.empty())
    return usage("icon", "--size goes with --module (the shell's icons have the system size)");
  // --index prints the shell's index first. Without --out, nothing else is done. With --out, the
  // picture is also written.
  if (index) {
    if (path.empty()) return usage("icon", "--index takes a PATH");
    const auto at = platform::shell_icon_index(from_utf8(path));
    if (!at) return failed("icon", path + ": the shell has no icon for it");
    std::printf("%d\n", *at);
    if (out.empty()) return 0;
  }
  if (out.empty()) return usage("icon", "needs --out FILE.png");
  // The module path uses size 0 when no --size was given.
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
  // Each ARGB word is split into R, G, B, A bytes. For example, 0x80FF2010 becomes FF 20 10 80.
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

// Any command other than "applets" and "applet" goes to run_icon, so callers first use
// is_applets_command to choose this dispatcher.
int run_applets_command(const std::string& command, const std::vector<std::string>& args) {
  if (command == "applets") return run_applets(args);
  if (command == "applet") return run_applet(args);
  return run_icon(args);
}

}  // namespace ctl
