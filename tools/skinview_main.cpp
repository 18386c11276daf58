// lumivale-skinview: builds one node of a skin as an element tree at a screen
// size and density, lays it out and writes it as a PNG, or prints the tree.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/paths.h"
#include "gfx/png_writer.h"
#include "home/icons/home_kinds.h"
#include "platform/files.h"
#include "platform/unicode.h"
#include "skin/element.h"
#include "skin/language.h"
#include "skin/node_errors.h"
#include "skin/properties.h"
#include "tools/cli.h"
#include "tools/host_file.h"
#include "tools/skinlint_scenes.h"
#include "tools/skinview_icons.h"
#include "ui/alphabet_ruler.h"
#include "ui/kinds.h"
#include "ui/list_element.h"
#include "ui/skin_rows.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelp =
    R"(Usage: lumivale-skinview [--device DIR] SKIN NODE [options] (-o OUT.png | --dump)
       lumivale-skinview [--device DIR] --gallery OUT [--profiles all|NAME,...]
                         [--skins all|NAME,...] [--languages all|NAME,...]

Builds the skin node NODE as an element tree, lays it out on a screen of the
given size and density, and writes what it draws as a PNG or prints the tree.

SKIN is a compiled skin: a host path to NAME.skin (its .bmp pictures beside
it), or the name of a skin installed on the device ("default").

Options:
  --size WxH       the screen in pixels (default 240x320)
  --dpi N          the screen density (default 96; above 191 doubles the skin,
                   above 383 quadruples it)
  --language LANG  the node's texts: a language installed on the device
                   ("russian") or a language file (host path); default: the
                   device's language, as the program chooses it
  --rows ROW       fills every list ("vlist") in the node with 100 rows built
                   from the skin node ROW, showing "Row 1", "Row 2", ...
  --ruler CELL     binds an alphabet ruler (A-Z, cells from the skin node
                   CELL) to the node's "ruler_table" and "ruler_button"
  --type TYPE      for an icon class node ("BatteryIcon"), the icon type to
                   build it as (default: a fitting one, "camera" for LinkIcon)
  --icons          fills every "icon_page" in the node with one icon of every kind
  --grid CxRxN     the icon pages' grid: C columns, R rows, N icons a page
                   (the light skin's is 3x3x9; default 4x5x18)
  --page N         shows page N of the icon pages
  --edit           shows the icons' delete badges, as in editing mode
  --count N        shows N in the icons' counter badges
  -o OUT.png       write the drawn node
  --dump           print the laid-out tree: {id} position, size, design size
  --device DIR     the device to load installed skins from
  --help, --version

Gallery: --gallery OUT writes every screen (home pages 1 and 2, editing, lock,
the plus and options menus, contacts list and card, calendar, task list,
finder, favorites, settings, gesture guide, chooser) filled with sample data,
for every profile (each distinct screen once), skin installed on the device
(or SKIN.skin paths) and language file of the device, as
OUT/SKIN/LANGUAGE/PROFILE/SCREEN.png, and OUT/index.html showing them all.
Without --device (or LUMIVALE_DEVICE) the gallery uses a fresh device made
from this build's image, so that it shows the skins as built, not as an
older default device has them.
)";

// The parts a form hides when it is built (the home screen's lock panel,
// drag hint and undo bar).
const std::vector<std::pair<std::u16string_view, std::vector<const char16_t*>>> kHiddenAtStart = {
    {u"FormMain", {u"lockpanel", u"dragpanel", u"undobar"}},
};

// Prints the message with the tool's name on stderr and returns the exit code: 2 for bad arguments
// and 1 for failures while running.
int fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "lumivale-skinview: %s\n", message.c_str());
  return code;
}

// Copies a host file onto the device, for the loaders that read device paths.
bool copy_to_device(const fs::path& host, const std::u16string& device_path) {
  // Reads the whole host file and writes it to the device path. A size error, an open failure, a
  // short read or a failed device write gives false.
  std::error_code ec;
  const auto size = fs::file_size(host, ec);
  if (ec) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return false;
  const size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return n == bytes.size() && platform::write_whole_file(device_path, bytes.data(), bytes.size());
}

// A host skin goes to \Temp\skinview on the device with its pictures.
std::optional<std::u16string> stage_skin(const std::string& skin) {
  // A name that is not a host file is taken as an installed skin. The path built here is not
  // checked; a missing skin fails later in load_skin. A host file is copied with every .bmp beside
  // it into \Temp\skinview, and out/light.skin becomes \Temp\skinview\light.skin.
  const fs::path host(skin);
  if (!fs::is_regular_file(host)) return u"%app_path%/skins/bin/" + platform::from_utf8(skin) + u".skin";
  const std::u16string dir = u"\\Temp\\skinview";
  platform::create_directory(dir);
  for (const auto& entry : fs::directory_iterator(host.parent_path())) {
    // Only pictures and the skin file itself are copied; the other files in its folder are
    // skipped.
    if (entry.path().extension() != ".bmp" && entry.path() != host) continue;
    if (!copy_to_device(entry.path(), dir + u"\\" + platform::from_utf8(entry.path().filename().string())))
      return std::nullopt;
  }
  return dir + u"\\" + platform::from_utf8(host.filename().string());
}

// Collects every list in the tree, the element itself first, for --rows.
void lists_below(lv::Element& element, std::vector<lv::ListElement*>& out) {
  if (auto* list = dynamic_cast<lv::ListElement*>(&element)) out.push_back(list);
  for (const auto& child : element.children()) lists_below(*child, out);
}

// A ruler owner that ignores letter reports, since the preview only draws the ruler.
struct NoLetters : lv::RulerOwner {
  void on_letter(lv::AlphabetRuler&, const lv::LetterReport&) override {}
};

// Splits on commas, dropping empty pieces and "all": "a,,all,b" gives {a, b} and "all" gives an
// empty list, which callers read as every one. The loop runs until start passes the end, so the
// last piece is kept.
std::vector<std::string> comma_list(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(',', start), text.size());
    if (end > start && text.substr(start, end - start) != "all")
      out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Escapes the four characters that matter in HTML text and in double-quoted attributes; it is used
// for both.
std::string html_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<')
      out += "&lt;";
    else if (c == '>')
      out += "&gt;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// Output folder and name filters; an empty filter means every one.
struct GalleryOptions {
  std::string out;
  std::vector<std::string> profiles, skins, languages;
};

// Expects a current device, set up by main. For each skin and language it writes a table: profile
// headers, a row of contact sheet links, then one row per screen with a cell for each profile. It
// writes a PNG per screen, a contact sheet per profile, and index.html at the end.
int gallery(const GalleryOptions& options) {
  std::string error;
  std::vector<platform::DeviceProfile> profiles;
  if (!skinlint::select_profiles(options.profiles, profiles, error)) return fail(error, 2);
  // Skins: the names given (installed ones or host paths), else every installed one.
  std::vector<std::pair<std::string, std::u16string>> skins;
  // Without --skins, every skin the device offers, named by base name.
  if (options.skins.empty()) {
    for (const auto& path : lv::selectable_skins())
      skins.emplace_back(platform::to_utf8(lv::base_name(path)), path);
  } else {
    for (const auto& name : options.skins) {
      const auto path = stage_skin(name);
      if (!path) return fail("cannot copy " + name + " onto the device");
      // Named by stem: "out/light.skin" becomes "light" and "default" stays "default".
      skins.emplace_back(fs::path(name).stem().string(), *path);
    }
  }
  std::vector<std::pair<std::string, std::u16string>> languages;
  // The device's language files are filtered by base name.
  for (const auto& path : lv::language_files()) {
    const std::string name = platform::to_utf8(lv::base_name(path));
    if (options.languages.empty() ||
        std::find(options.languages.begin(), options.languages.end(), name) != options.languages.end())
      languages.emplace_back(name, path);
  }
  if (skins.empty()) return fail("no skins to show");
  // Each language asked for must have a file; with none asked for, at least one must exist. Asking
  // for english and russian when only english is found gives 1 < 2 and fails.
  if (languages.size() < std::max<size_t>(1, options.languages.size()))
    return fail("a language asked for has no file on the device", 2);

  // Element kinds are registered before any node is built, so skin "type" names resolve.
  lv::register_toolkit_kinds();
  lv::register_home_kinds();
  // Icons show a fixed time, so repeated galleries draw the same clock.
  skinlint::use_sample_clock();
  const fs::path out(options.out);
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Lumivale skin gallery</title>\n"
      "<style>body{font-family:sans-serif;background:#ddd}td{vertical-align:top;text-align:center;"
      "padding:4px}img{border:1px solid #888;background:#000}</style></head><body>\n";
  int written = 0;
  for (const auto& [skin_name, skin_path] : skins) {
    for (const auto& [language_name, language_path] : languages) {
      html +=
          "<h2>" + html_escape(skin_name) + ", " + html_escape(language_name) + "</h2>\n<table><tr><th></th>";
      for (const auto& profile : profiles)
        html += "<th>" + html_escape(profile.name) + " " + std::to_string(profile.screen_width) + "x" +
                std::to_string(profile.screen_height) + "</th>";
      html += "</tr>\n<tr><th>all</th>";
      for (const auto& profile : profiles) {
        const std::string sheet = skin_name + "/" + language_name + "/" + profile.name + "/sheet.png";
        html += "<td><a href=\"" + html_escape(sheet) + "\">contact sheet</a></td>";
      }
      html += "</tr>\n";
      std::vector<std::string> cells(skinlint::scene_specs().size());
      for (const auto& profile : profiles) {
        // Reloaded for each profile, since the scale shift depends on the profile's dpi.
        lv::Properties properties;
        if (!properties.load_skin(skin_path, lv::scale_shift_for_dpi(profile.dpi)))
          return fail("cannot load the skin " + skin_name + ": " +
                      platform::to_utf8(properties.load_failure()));
        if (!properties.language().load(language_path))
          return fail("cannot load the language " + language_name);
        const fs::path dir = out / skin_name / language_name / profile.name;
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec) return fail("cannot make " + dir.string() + ": " + ec.message());
        // The contact sheet: every screen of the profile, five to a row.
        constexpr int kColumns = 5, kGap = 4;
        const int count = static_cast<int>(skinlint::scene_specs().size());
        const lv::Size cell{profile.screen_width + kGap, profile.screen_height + kGap};
        lv::RenderSurface sheet(
            lv::Size{kColumns * cell.width, (count + kColumns - 1) / kColumns * cell.height});
        lv::fill(sheet, {0, 0, sheet.size().width, sheet.size().height}, 128, 128, 128);
        // The screen's index places both its HTML cell and its place on the sheet.
        size_t row = 0;
        for (const skinlint::SceneSpec& spec : skinlint::scene_specs()) {
          const std::string file = std::string(spec.name) + ".png";
          const std::string relative = skin_name + "/" + language_name + "/" + profile.name + "/" + file;
          std::unique_ptr<skinlint::Scene> scene;
          std::string problem;
          // A missing node or a skin exception becomes that cell's text instead of ending the
          // gallery.
          try {
            scene = skinlint::build_scene(properties, spec, profile.screen_width, profile.screen_height, 0);
            if (!scene) problem = "no node " + platform::to_utf8(spec.node);
          } catch (const std::exception& e) {
            problem = e.what();
          }
          // A screen that failed leaves its sheet cell grey.
          if (scene) {
            lv::RenderSurface screen(lv::Size{profile.screen_width, profile.screen_height});
            scene->draw(screen);
            // A PNG that cannot be written ends the whole run.
            if (!lv::write_png(screen, dir / file, &error)) return fail(error);
            const int at = static_cast<int>(row);
            // Screen 7 goes to column 7 % 5 = 2, row 7 / 5 = 1: at (488, 324) for 240x320 cells.
            lv::blit(screen, sheet, {at % kColumns * cell.width, at / kColumns * cell.height}, lv::copy_op());
            ++written;
            cells[row] += "<td><a href=\"" + html_escape(relative) + "\"><img src=\"" +
                          html_escape(relative) + "\" alt=\"" + html_escape(std::string(spec.name)) +
                          "\"></a></td>";
          } else {
            cells[row] += "<td>" + html_escape(problem) + "</td>";
          }
          ++row;
        }
        if (!lv::write_png(sheet, dir / "sheet.png", &error)) return fail(error);
      }
      // The rows are written once all profiles have added their cells, one row per screen.
      size_t row = 0;
      for (const skinlint::SceneSpec& spec : skinlint::scene_specs())
        html += "<tr><th>" + html_escape(std::string(spec.name)) + "</th>" + cells[row++] + "</tr>\n";
      html += "</table>\n";
    }
  }
  html += "</body></html>\n";
  // index.html is written last, so a run that fails earlier leaves none.
  if (!ctl::write_host_file_whole((out / "index.html").string(), html, error)) return fail(error);
  std::printf("%d pictures and %s\n", written, (out / "index.html").c_str());
  return 0;
}

}  // namespace

// Without --gallery, builds one node with the options given and writes a PNG, prints the tree, or
// both.
int main(int argc, char** argv) {
  cli::CommonOptions options;
  std::string error;
  // The shared options (device, help, version) come first; the rest are this tool's.
  if (!cli::parse_common(argc, argv, options, error)) return fail(error, 2);
  if (options.help) return std::fputs(kHelp, stdout), 0;
  if (options.version) return std::puts(cli::version_line("lumivale-skinview").c_str()), 0;

  std::vector<std::string> positional;
  std::string out, language, rows, ruler_cell;
  int width = 240, height = 320, dpi = 96;
  bool dump = false;
  skinview::IconOptions icon_options;
  std::u16string icon_type;
  GalleryOptions gallery_options;
  for (size_t i = 0; i < options.rest.size(); ++i) {
    const std::string& a = options.rest[i];
    // Takes the next argument, moving i past it; at the end of the arguments, nullopt.
    auto value = [&]() -> std::optional<std::string> {
      if (i + 1 >= options.rest.size()) return std::nullopt;
      return options.rest[++i];
    };
    if (a == "-o") {
      const auto v = value();
      if (!v) return fail("-o needs a file", 2);
      out = *v;
    } else if (a == "--size") {
      const auto v = value();
      // Both sides must be from 1 to 4096 pixels.
      if (!v || std::sscanf(v->c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 ||
          width > 4096 || height > 4096)
        return fail("--size takes WxH, e.g. 240x320", 2);
    } else if (a == "--dpi") {
      const auto v = value();
      // atoi gives 0 for text that is not a number, so that fails here too.
      if (!v || (dpi = std::atoi(v->c_str())) <= 0) return fail("--dpi takes a positive number", 2);
    } else if (a == "--language") {
      const auto v = value();
      if (!v) return fail("--language needs a file", 2);
      language = *v;
    } else if (a == "--rows" || a == "--ruler") {
      const auto v = value();
      if (!v) return fail(a + " needs a skin node", 2);
      (a == "--rows" ? rows : ruler_cell) = *v;
    } else if (a == "--type") {
      const auto v = value();
      if (!v) return fail("--type needs an icon type", 2);
      icon_type = platform::from_utf8(*v);
    } else if (a == "--icons") {
      icon_options.fill = true;
    } else if (a == "--edit") {
      icon_options.edit = true;
    } else if (a == "--grid") {
      const auto v = value();
      // Each part must be positive, with columns and rows at most 64 and capacity at most 4096.
      if (!v ||
          std::sscanf(v->c_str(), "%dx%dx%d", &icon_options.columns, &icon_options.rows,
                      &icon_options.capacity) != 3 ||
          icon_options.columns <= 0 || icon_options.rows <= 0 || icon_options.capacity <= 0 ||
          icon_options.columns > 64 || icon_options.rows > 64 || icon_options.capacity > 4096)
        return fail("--grid takes CxRxN, e.g. 3x3x9", 2);
    } else if (a == "--page" || a == "--count") {
      const auto v = value();
      if (!v) return fail(a + " needs a number", 2);
      (a == "--page" ? icon_options.page : icon_options.count) = std::atoi(v->c_str());
    } else if (a == "--dump") {
      dump = true;
    } else if (a == "--gallery") {
      const auto v = value();
      if (!v) return fail("--gallery needs a folder", 2);
      gallery_options.out = *v;
    } else if (a == "--profiles" || a == "--skins" || a == "--languages") {
      const auto v = value();
      if (!v) return fail(a + " needs names", 2);
      (a == "--profiles" ? gallery_options.profiles
       : a == "--skins"  ? gallery_options.skins
                         : gallery_options.languages) = comma_list(*v);
    } else if (!a.empty() && a[0] == '-') {
      return fail("unknown option " + a + " (try --help)", 2);
    } else {
      positional.push_back(a);
    }
  }
  // Gallery mode returns before the single-node path, so --size, --dpi, -o and the icon options
  // have no effect on it.
  if (!gallery_options.out.empty()) {
    if (!positional.empty()) return fail("--gallery takes no SKIN or NODE", 2);
    // Without a device named, a fresh one from this build's image: the
    // default device keeps the skins it was made with, older than the sources.
    const char* env = std::getenv("LUMIVALE_DEVICE");
    // With no --device and LUMIVALE_DEVICE unset or empty, a scratch device is made. It stays
    // current until gallery returns, then its folder is removed.
    if (!options.device && !(env && *env)) {
      skinlint::ScratchDevice fresh;
      if (!fresh.open(error)) return fail(error);
      return gallery(gallery_options);
    }
    // The device handle is held until main returns, through the gallery.
    const auto device = cli::open_device(options, error);
    if (!device) return fail(error);
    return gallery(gallery_options);
  }
  // Exactly SKIN and NODE.
  if (positional.size() != 2) return fail("expected SKIN and NODE (try --help)", 2);
  if (out.empty() && !dump) return fail("say -o OUT.png or --dump", 2);

  const auto device = cli::open_device(options, error);
  if (!device) return fail(error);
  // Staged after the device opens, since staging writes device paths.
  const auto skin_path = stage_skin(positional[0]);
  if (!skin_path) return fail("cannot copy " + positional[0] + " onto the device");

  lv::Properties properties;
  // The skin loads at the scale the dpi calls for.
  if (!properties.load_skin(*skin_path, lv::scale_shift_for_dpi(dpi)))
    return fail("cannot load the skin " + positional[0] + ": " +
                platform::to_utf8(properties.load_failure()));
  // No --language takes the user's language. A bare name without '/' or ".lng", such as "russian",
  // loads %app_path%/russian.lng. Anything else, such as langs/ru.lng, is copied from the host to
  // \Temp\skinview.lng and loaded there.
  if (language.empty()) {
    // The running program's choice: the registry's, then English.
    lv::load_user_language(properties.language(), u"Lumivale", 0x0409);
  } else if (language.find('/') == std::string::npos && !language.ends_with(".lng")) {
    if (!properties.language().load(u"%app_path%/" + platform::from_utf8(language) + u".lng"))
      return fail("no language " + language + " on the device");
  } else {
    if (!copy_to_device(language, u"\\Temp\\skinview.lng")) return fail("cannot read " + language);
    if (!properties.language().load(u"\\Temp\\skinview.lng")) return fail("cannot load " + language);
  }
  // Registered before build_root, so the node's "type" resolves to its element kind.
  lv::register_toolkit_kinds();
  lv::register_home_kinds();
  // An empty type makes build_root pick a fitting one.
  icon_options.type = icon_type;
  std::unique_ptr<lv::Element> built;
  // The three skin errors become messages naming the missing part; other exceptions are not caught
  // here.
  try {
    built = skinview::build_root(properties, platform::from_utf8(positional[1]), icon_options);
    if (!built) return fail("the skin has no node " + positional[1] + " (or no such icon type)");
  } catch (const quarde::NodeNotRegistered& e) {
    return fail("the node uses the element kind \"" + platform::to_utf8(e.type_name()) +
                "\", which this build does not know");
  } catch (const quarde::NodeNotFound& e) {
    return fail("the node has no \"" + platform::to_utf8(e.id()) + "\" below \"" +
                platform::to_utf8(e.parent_id()) + "\"");
  } catch (const quarde::NodeNotFoundInSkin& e) {
    return fail("the skin has no node " + platform::to_utf8(e.node_name()));
  }
  lv::Element& root = *built;
  // What the running screen keeps hidden until it is wanted stays hidden.
  for (const auto& [node, ids] : kHiddenAtStart)
    if (platform::from_utf8(positional[1]) == node)
      for (const char16_t* id : ids)
        if (lv::Element* part = root.find_child(id)) part->set_visible(false);
  // Made in every case but used only with --rows; row index 0 shows "Row 1".
  lv::SkinRowProvider row_provider(properties, platform::from_utf8(rows), [](int index) {
    return std::optional<std::u16string>(u"Row " + platform::from_utf8(std::to_string(index + 1)));
  });
  std::vector<lv::ListElement*> lists;
  if (!rows.empty()) {
    // A missing row node fails here, before any list asks for a row.
    if (!properties.find_node(platform::from_utf8(rows))) return fail("the skin has no node " + rows);
    lists_below(root, lists);
    for (lv::ListElement* list : lists) {
      list->set_provider(&row_provider);
      // Every list found gets the same provider and 100 rows.
      list->reset(100);
    }
  }
  NoLetters no_letters;
  // Always constructed; bound and given the letters A to Z only with --ruler.
  lv::AlphabetRuler ruler(no_letters, platform::from_utf8(ruler_cell));
  if (!ruler_cell.empty()) {
    try {
      ruler.bind(properties, root);
    } catch (const quarde::NodeNotFound& e) {
      return fail("the node has no \"" + platform::to_utf8(e.id()) + "\" for the ruler");
    }
    std::vector<std::u16string> letters;
    for (char16_t c = u'A'; c <= u'Z'; ++c) letters.emplace_back(1, c);
    ruler.set_letters(std::move(letters));
  }
  // prepare_icons needs the laid-out pages, and filling them changes the tree, so the tree is laid
  // out before and after it.
  lv::layout_root(root, width, height);
  skinview::prepare_icons(root, properties, icon_options);
  lv::layout_root(root, width, height);
  // --dump and -o can both be given; the tree is printed first.
  if (dump) std::fputs(platform::to_utf8(lv::describe_tree(root)).c_str(), stdout);
  if (!out.empty()) {
    lv::RenderSurface screen(lv::Size{width, height});
    // A black background, as in a gallery scene, under whatever the node leaves undrawn.
    lv::fill(screen, {0, 0, width, height}, 0, 0, 0);
    lv::draw_element(root, screen, {0, 0});
    if (!lv::write_png(screen, out, &error)) return fail(error);
  }
  return 0;
}
