// lumivale-skinc: the skin compiler.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/paths.h"
#include "tools/cli.h"
#include "tools/skinc.h"
#include "tools/skinc_watch.h"
#include "tools/skinlint.h"

namespace {

// "%CHECKS%" is replaced in `main` with the lint check list before printing.
constexpr const char* kHelp = R"(Usage: lumivale-skinc COMMAND [ARGS]

Compiles Lumivale skin sources (XML with PNG pictures beside it) into the
binary ".skin" files and 16-bit ".bmp" pictures the program loads.

Commands:
  compile SOURCE.xml -o DIR [--depfile FILE] [--source-map]
                       write DIR/NAME.skin (NAME is the source's file name
                       without ".xml") and DIR/NAME_<picture>.bmp; --depfile
                       writes a make-style list of the files the skin was
                       made from; --source-map keeps each node's source line
                       in the skin (lumivale-ctl inspect shows it)
  check SOURCE.xml     check the source without writing anything
  dump FILE.skin       print a compiled skin as text: header, pictures, fonts,
                       strings and the node tree with typed attributes
  watch SOURCE_DIR [--device DIR] [--interval MS] [--once]
                       compile every SOURCE_DIR/NAME.xml whenever it or one of
                       its pictures changes and install it into the device
                       (default: $LUMIVALE_DEVICE, else the default device),
                       where the running program reloads it within a second;
                       SOURCE_DIR/*.lng language files are installed and
                       reloaded the same way. A source with errors is reported
                       and the installed skin stays. Ctrl-C ends it; --once
                       makes one pass. MS: how often to look (200). The skins
                       it installs keep their source lines (--source-map)

  lint SOURCE.xml [--profiles all|NAME,...] [--languages all|NAME,...]
                 [--screens all|NAME,...] [--strict]
                       lay out every screen of the skin with sample data on
                       every profile (each distinct screen once), turned both
                       ways, at the profile's density, in every language of
                       the device image (and any NAME.lng beside the source),
                       draw it and report what a reader would trip over as
                       "file:line: warning[CODE]: message"; --screens limits
                       it to some of the screens (home, home2, editing, lock,
                       plusmenu, optionsmenu, contacts, card, calendar, tasks,
                       finder, favorites, settings, guide, chooser). Exit status: 0,
                       or 1 with --strict when there are warnings; 2 when the
                       source does not load

Errors are printed as "file:line: error[CODE]: message"; docs/skins.md lists
the codes. Exit status: 0 success, 1 errors in the input, 2 wrong usage.

Lint checks:
%CHECKS%
Options:
  --help               show this help
  --version            show the version
)";

// Usage errors always exit with status 2.
int usage(const std::string& message) {
  std::fprintf(stderr, "lumivale-skinc: %s (try --help)\n", message.c_str());
  return 2;
}

// Prints every diagnostic and returns 1, the status for errors in the input.
int report(const skinc::Diagnostics& diag) {
  for (const auto& d : diag.list()) std::fprintf(stderr, "%s\n", d.text().c_str());
  return 1;
}

// `write` is false for "check". Then -o, --depfile and --source-map fall through to the
// unknown-option branch, so check rejects them.
int compile(const std::vector<std::string>& args, bool write) {
  std::string source, out_dir, depfile;
  skinc::CompileOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (write && a == "--source-map") {
      options.source_map = true;
    } else if (write && (a == "-o" || a == "--depfile")) {
      if (i + 1 == args.size()) return usage(a + " needs a value");
      (a == "-o" ? out_dir : depfile) = args[++i];
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option '" + a + "'");
    } else if (source.empty()) {
      source = a;
    } else {
      return usage("more than one source");
    }
  }
  if (source.empty()) return usage("missing SOURCE.xml");
  if (write && out_dir.empty()) return usage("compile needs -o DIR");
  skinc::CompiledSkin skin;
  skinc::Diagnostics diag;
  // Errors in the source return before anything is written.
  if (!skinc::compile_source(source, skin, diag, options)) return report(diag);
  if (!write) return 0;
  std::string error;
  // Outputs are written first, and the dependency file only when they succeed. Its target is
  // DIR/NAME.skin.
  if (!skinc::write_outputs(skin, out_dir, error) ||
      (!depfile.empty() &&
       !skinc::write_depfile(skin, depfile, std::filesystem::path(out_dir) / (skin.name + ".skin"), error))) {
    std::fprintf(stderr, "lumivale-skinc: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int watch(const std::vector<std::string>& args) {
  skinc::WatchOptions options;
  cli::CommonOptions common;
  std::string source;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--device" || a == "--interval") {
      if (i + 1 == args.size()) return usage(a + " needs a value");
      if (a == "--device") {
        common.device = args[++i];
      } else {
        // `atoi` gives 0 for text that is not a number, and the range check below then rejects it.
        options.interval_ms = std::atoi(args[++i].c_str());
        if (options.interval_ms < 10 || options.interval_ms > 60000)
          return usage("--interval takes 10 to 60000 ms");
      }
    } else if (a == "--once") {
      options.once = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option '" + a + "'");
    } else if (source.empty()) {
      source = a;
    } else {
      return usage("more than one SOURCE_DIR");
    }
  }
  if (source.empty()) return usage("watch needs a SOURCE_DIR");
  if (!std::filesystem::is_directory(source)) return usage(source + " is not a folder");
  std::string error;
  const auto device = cli::open_device(common, error);
  if (!device) {
    std::fprintf(stderr, "lumivale-skinc: %s\n", error.c_str());
    return 1;
  }
  // The device's program folder, from "%app_path%", is where `watch` installs what it compiles.
  const auto app_dir = device->host_path(lv::expand_path(u"%app_path%"));
  if (!app_dir) {
    std::fputs("lumivale-skinc: the device has no program folder\n", stderr);
    return 1;
  }
  options.source_dir = source;
  options.device_dir = *app_dir;
  return skinc::watch(options);
}

// Splits at commas and drops empty items. "a,,b," gives "a" and "b", and "" gives an empty list;
// the loop stops once `start` passes the end.
std::vector<std::string> comma_list(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

int lint(const std::vector<std::string>& args) {
  std::string source;
  skinlint::Options options;
  bool strict = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--profiles" || a == "--languages" || a == "--screens") {
      if (i + 1 == args.size()) return usage(a + " needs a value");
      (a == "--profiles"    ? options.profiles
       : a == "--languages" ? options.languages
                            : options.screens) = comma_list(args[++i]);
    } else if (a == "--strict") {
      strict = true;
    } else if (!a.empty() && a[0] == '-') {
      return usage("unknown option '" + a + "'");
    } else if (source.empty()) {
      source = a;
    } else {
      return usage("more than one source");
    }
  }
  if (source.empty()) return usage("missing SOURCE.xml");
  const skinlint::Result result = skinlint::lint(source, options);
  // A source that fails to load exits 2, with its errors and any failure text on stderr.
  if (!result.loaded) {
    for (const auto& d : result.errors.list()) std::fprintf(stderr, "%s\n", d.text().c_str());
    if (!result.failure.empty()) std::fprintf(stderr, "lumivale-skinc: %s\n", result.failure.c_str());
    return 2;
  }
  // Warnings go to stdout, and only --strict turns them into exit status 1.
  for (const auto& w : result.warnings) std::printf("%s\n", w.text().c_str());
  return strict && !result.warnings.empty() ? 1 : 0;
}

int dump(const std::vector<std::string>& args) {
  if (args.size() != 1) return usage("dump takes one FILE.skin");
  std::ifstream in(args[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lumivale-skinc: cannot read %s\n", args[0].c_str());
    return 1;
  }
  // Reads the whole file into memory before opening it as a skin.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string reason;
  const auto file = lv::SkinFile::open(std::move(bytes), &reason);
  if (!file) {
    std::fprintf(
        stderr, "lumivale-skinc: %s: %s\n", args[0].c_str(),
        reason.empty() ? "not a skin file (too small or wrong magic)" : ("damaged skin: " + reason).c_str());
    return 1;
  }
  std::fputs(skinc::dump_skin(*file).c_str(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // --help, -h and --version win wherever they appear, even after a command or its arguments.
  for (const auto& a : args) {
    if (a == "--help" || a == "-h") {
      std::string help = kHelp;
      // Eight is the length of "%CHECKS%", which kHelp contains once.
      help.replace(help.find("%CHECKS%"), 8, skinlint::checks_help());
      std::fputs(help.c_str(), stdout);
      return 0;
    }
    if (a == "--version") {
      std::puts(cli::version_line("lumivale-skinc").c_str());
      return 0;
    }
  }
  if (args.empty()) return usage("missing command");
  const std::string command = args.front();
  // The command is removed, so each handler sees only its own arguments.
  args.erase(args.begin());
  if (command == "compile") return compile(args, true);
  if (command == "check") return compile(args, false);
  if (command == "dump") return dump(args);
  if (command == "watch") return watch(args);
  if (command == "lint") return lint(args);
  return usage("unknown command '" + command + "'");
}
