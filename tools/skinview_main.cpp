// lumivale-skinview: builds one node of a skin as an element tree at a screen
// size and density, lays it out and writes it as a PNG, or prints the tree.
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
#include "tools/skinview_icons.h"
#include "ui/alphabet_ruler.h"
#include "ui/kinds.h"
#include "ui/list_element.h"
#include "ui/skin_rows.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelp =
    R"(Usage: lumivale-skinview [--device DIR] SKIN NODE [options] (-o OUT.png | --dump)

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
)";

// The parts a form hides when it is built (the home screen's lock panel,
// drag hint and undo bar).
const std::vector<std::pair<std::u16string_view, std::vector<const char16_t*>>> kHiddenAtStart = {
    {u"FormMain", {u"lockpanel", u"dragpanel", u"undobar"}},
};

int fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "lumivale-skinview: %s\n", message.c_str());
  return code;
}

// Copies a host file onto the device, for the loaders that read device paths.
bool copy_to_device(const fs::path& host, const std::u16string& device_path) {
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
  const fs::path host(skin);
  if (!fs::is_regular_file(host)) return u"%app_path%/skins/bin/" + platform::from_utf8(skin) + u".skin";
  const std::u16string dir = u"\\Temp\\skinview";
  platform::create_directory(dir);
  for (const auto& entry : fs::directory_iterator(host.parent_path())) {
    if (entry.path().extension() != ".bmp" && entry.path() != host) continue;
    if (!copy_to_device(entry.path(), dir + u"\\" + platform::from_utf8(entry.path().filename().string())))
      return std::nullopt;
  }
  return dir + u"\\" + platform::from_utf8(host.filename().string());
}

void lists_below(lv::Element& element, std::vector<lv::ListElement*>& out) {
  if (auto* list = dynamic_cast<lv::ListElement*>(&element)) out.push_back(list);
  for (const auto& child : element.children()) lists_below(*child, out);
}

struct NoLetters : lv::RulerOwner {
  void on_letter(lv::AlphabetRuler&, const lv::LetterReport&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  cli::CommonOptions options;
  std::string error;
  if (!cli::parse_common(argc, argv, options, error)) return fail(error, 2);
  if (options.help) return std::fputs(kHelp, stdout), 0;
  if (options.version) return std::puts(cli::version_line("lumivale-skinview").c_str()), 0;

  std::vector<std::string> positional;
  std::string out, language, rows, ruler_cell;
  int width = 240, height = 320, dpi = 96;
  bool dump = false;
  skinview::IconOptions icon_options;
  std::u16string icon_type;
  for (size_t i = 0; i < options.rest.size(); ++i) {
    const std::string& a = options.rest[i];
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
      if (!v || std::sscanf(v->c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 ||
          width > 4096 || height > 4096)
        return fail("--size takes WxH, e.g. 240x320", 2);
    } else if (a == "--dpi") {
      const auto v = value();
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
    } else if (!a.empty() && a[0] == '-') {
      return fail("unknown option " + a + " (try --help)", 2);
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) return fail("expected SKIN and NODE (try --help)", 2);
  if (out.empty() && !dump) return fail("say -o OUT.png or --dump", 2);

  const auto device = cli::open_device(options, error);
  if (!device) return fail(error);
  const auto skin_path = stage_skin(positional[0]);
  if (!skin_path) return fail("cannot copy " + positional[0] + " onto the device");

  lv::Properties properties;
  if (!properties.load_skin(*skin_path, lv::scale_shift_for_dpi(dpi)))
    return fail("cannot load the skin " + positional[0] + ": " +
                platform::to_utf8(properties.load_failure()));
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
  lv::register_toolkit_kinds();
  lv::register_home_kinds();
  icon_options.type = icon_type;
  std::unique_ptr<lv::Element> built;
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
  lv::SkinRowProvider row_provider(properties, platform::from_utf8(rows), [](int index) {
    return std::optional<std::u16string>(u"Row " + platform::from_utf8(std::to_string(index + 1)));
  });
  std::vector<lv::ListElement*> lists;
  if (!rows.empty()) {
    if (!properties.find_node(platform::from_utf8(rows))) return fail("the skin has no node " + rows);
    lists_below(root, lists);
    for (lv::ListElement* list : lists) {
      list->set_provider(&row_provider);
      list->reset(100);
    }
  }
  NoLetters no_letters;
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
  lv::layout_root(root, width, height);
  skinview::prepare_icons(root, properties, icon_options);
  lv::layout_root(root, width, height);
  if (dump) std::fputs(platform::to_utf8(lv::describe_tree(root)).c_str(), stdout);
  if (!out.empty()) {
    lv::RenderSurface screen(lv::Size{width, height});
    lv::fill(screen, {0, 0, width, height}, 0, 0, 0);
    lv::draw_element(root, screen, {0, 0});
    if (!lv::write_png(screen, out, &error)) return fail(error);
  }
  return 0;
}
