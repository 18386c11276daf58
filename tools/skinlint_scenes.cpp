/*
 * Builds the program's screens from a loaded skin at a given screen size and fills them with
 * sample data, for the lint and the gallery. A static table pairs each screen's spec with an extra
 * state (second page, editing, lock, a menu) and the lists to fill. build_scene finds the screen's
 * row, builds its form (the home screen under a menu), sets sample texts, hides start-hidden
 * parts, fills icon pages, gives lists SampleRows providers and binds an alphabet ruler when the
 * skin has its cell; then it lays out and ticks each root so the lists make rows. Callers first
 * choose profiles with select_profiles, open a ScratchDevice so a device is current, and call
 * use_sample_clock.
 */
#include "tools/skinlint_scenes.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "home/form_main.h"
#include "home/icons/icon_clock.h"
#include "home/icons/icon_factory.h"
#include "home/icons/icon_page.h"
#include "home/icons/icon_samples.h"
#include "screens/form_task.h"
#include "skin/language.h"
#include "skin/node_errors.h"
#include "skin/properties.h"
#include "tools/skinview_icons.h"
#include "ui/alphabet_ruler.h"
#include "ui/text_element.h"

namespace skinlint {
namespace {

// What a screen shows besides its form node.
enum class Extra { none, page2, editing, lock, plus_menu, options_menu };

// One list to fill in a screen. Row nodes and texts are taken by row index modulo their sizes: in
// the calendar, with three row nodes and a count of 9, rows 0, 3 and 6 are CalendarCaption.
struct ListFill {
  std::u16string_view list;                // the list's id in the form
  std::vector<std::u16string_view> rows;   // row nodes, taken in turn
  std::vector<std::u16string_view> texts;  // row texts, taken in turn
  // How many rows the list is reset to; create_item returns null at and past this index.
  int count = 30;
  // Texts a row's parts take by id, as the screen sets them (language keys).
  std::vector<std::pair<std::u16string_view, std::u16string_view>> by_id = {};
};

// A screen's spec, the extra state built over its form, and the lists filled in it.
struct SceneRow {
  SceneSpec spec;
  Extra extra = Extra::none;
  std::vector<ListFill> lists;
};

// Long texts on purpose: a skin must ellipsise or wrap what users really have.
constexpr std::u16string_view kLongName = u"Maximiliana Featherstonehaugh-Okonkwo";

// Built once on first use. Its order is the gallery's order, because scene_specs copies it.
// Screens are looked up by name, so each name appears once. Every row text passes through
// properties.text() in SampleRows, which is why the guide row can list language keys.
const std::vector<SceneRow>& rows() {
  static const std::vector<SceneRow> table = {
      {{"home", u"FormMain"}, Extra::none, {}},
      {{"home2", u"FormMain"}, Extra::page2, {}},
      {{"editing", u"FormMain"}, Extra::editing, {}},
      {{"lock", u"FormMain", u"lockpanel"}, Extra::lock, {}},
      {{"plusmenu", u"Menu"}, Extra::plus_menu, {}},
      {{"optionsmenu", u"Menu"}, Extra::options_menu, {}},
      {{"contacts", u"FormContactsList"},
       Extra::none,
       {{u"list",
         {u"ContactItem"},
         {kLongName, u"Al", u"Bartholomew Quincy Wintergreen-Smythe", u"Chen Li"}}}},
      {{"card", u"FormContact"},
       Extra::none,
       {{u"List",
         {u"ContactHead", u"ContactFieldElement", u"ContactFieldElement", u"ContactFieldElement"},
         {kLongName, u"+44 (0)20 7946 0958 ext. 12345", u"maximiliana.featherstonehaugh@example.com",
          u"1600 Amphitheatre Parkway, Mountain View"},
         4}}},
      {{"calendar", u"FormCalendar"},
       Extra::none,
       {{u"listEvent",
         {u"CalendarCaption", u"CalendarElement", u"CalendarElement"},
         {u"Wednesday, 30 September", u"Quarterly planning review with the regional sales team", u"Dentist"},
         9}}},
      {{"tasks", u"FormTask"},
       Extra::none,
       {{u"listTasks", {u"TaskListElement"}, {u"Internet Explorer Mobile Edition", u"Calc"}, 8}}},
      {{"finder", u"FormFinder"},
       Extra::none,
       {{u"listFinder",
         {u"FinderEllipsis", u"FinderFolder", u"FinderFolder", u"FinderFile", u"FinderFile"},
         {u"..", u"My Documents", u"Photographs from the summer holiday 2026",
          u"Very long report name for the annual general meeting.doc", u"a.txt"}}}},
      {{"favorites", u"FormFinder"},
       Extra::none,
       {{u"listFinder", {u"FavoritesItem"}, {u"The Lumivale project news and release notes", u"Maps"}}}},
      {{"settings", u"FormList"},
       Extra::none,
       {{u"listApps", {u"AppletItem"}, {u"Regional Settings and Input Methods", u"Clock", u"Power"}}}},
      {{"guide", u"FormFirst"},
       Extra::none,
       {{u"listGesture",
         {u"GestureRun", u"GestureClose", u"GestureTip", u"GestureMenu"},
         {u"GESTURE_TEXT_0", u"GESTURE_TEXT_3", u"GESTURE_TEXT_1", u"GESTURE_TEXT_2_1"},
         4,
         {{u"text2", u"GESTURE_TEXT_2_2"}}}}},
      {{"chooser", u"FormList"},
       Extra::none,
       {{u"listApps", {u"AppletItem"}, {u"Pocket Spreadsheet Professional Edition", u"Notes", u"Camera"}}}},
  };
  return table;
}

// The texts a screen sets on its form's own elements.
std::u16string_view sample_for_id(std::u16string_view id) {
  // An id and the text the screen would set on an element with that id.
  struct Pair {
    std::u16string_view id, text;
  };
  static constexpr Pair kSamples[] = {
      {u"time", u"23:59"},
      {u"monthyear", u"Wednesday, 30 September 2026"},
      {u"firstname", u"Maximiliana"},
      {u"lastname", u"Featherstonehaugh-Okonkwo"},
      {u"company", u"Intercontinental Widget Manufacturing"},
      {u"small", u"Mobile"},
      {u"caption", u"Wednesday, 30 September"},
      {u"undotext", u"Removed: Pocket Spreadsheet Professional"},
      {u"day", u"30"},
      {u"dayofweek", u"Wed"},
  };
  // Linear search by id. An id not in the table gives an empty view, which callers read as "no
  // sample".
  for (const auto& pair : kSamples)
    if (pair.id == id) return pair.text;
  return {};
}

// Depth first, the element itself before its children, so the texts come in tree order.
void texts_below(lv::Element& element, std::vector<lv::TextElement*>& out) {
  if (auto* text = dynamic_cast<lv::TextElement*>(&element)) out.push_back(text);
  for (const auto& child : element.children()) texts_below(*child, out);
}

// Every empty text of a row shows the sample for its id, else the row's text.
void fill_row(lv::Element& row, std::u16string_view text, int index) {
  // Only texts the skin left empty are filled, so a label the skin writes keeps its own text. An
  // id with a sample wins over the row text: a "time" element in a row shows the sample time, not
  // the contact's name.
  std::vector<lv::TextElement*> texts;
  texts_below(row, texts);
  for (lv::TextElement* t : texts) {
    if (!t->text().empty()) continue;
    const std::u16string_view sample = sample_for_id(t->id());
    t->set_text(sample.empty() ? text : sample);
  }
  // Marks on every other row, as a list with some checked.
  if (lv::Element* checked = row.find_child(u"checked")) checked->set_visible(index % 2 == 1);
  // The "pictures" part is hidden in every sample row.
  if (lv::Element* store = row.find_child(u"pictures")) store->set_visible(false);
}

// A list provider that builds sample rows from a ListFill. It holds references to the properties
// and to the fill, so both must outlive the list's use of it; the fills it is given come from the
// static tables here.
class SampleRows final : public lv::ListProvider {
 public:
  // `slots`: how many of a row's "button0", "button1", ... show (0: all), as
  // the task list shows as many programs as fit the screen's width.
  SampleRows(lv::Properties& properties, const ListFill& fill, int slots = 0)
      : properties_(properties), fill_(fill), slots_(slots) {}
  // Taps do nothing; the rows are only drawn.
  void item_activated(lv::ListElement&, int) override {}
  std::unique_ptr<lv::ListItem> create_item(lv::ListElement&, int index) override {
    // The list calls this for the indices it needs; null beyond the fill's count ends the list
    // there.
    if (index < 0 || index >= fill_.count) return nullptr;
    const size_t i = static_cast<size_t>(index);
    const std::u16string node(fill_.rows[i % fill_.rows.size()]);
    auto row = std::make_unique<lv::ListItem>();
    // A row node the skin lacks ends the whole scene with this exception, which build_scene's
    // callers catch.
    if (!row->load_from_skin(properties_, node)) throw quarde::NodeNotFoundInSkin(node);
    fill_row(*row, properties_.text(fill_.texts[i % fill_.texts.size()]), index);
    // Applied after fill_row, so these language texts replace whatever fill_row put on those ids,
    // as with the guide's "text2".
    for (const auto& [id, key] : fill_.by_id)
      if (auto* text = row->find_child_as<lv::TextElement>(id)) text->set_text(properties_.text(key));
    // With slots 3, button3 to button9 are hidden and button0 to button2 stay; with slots 0 the
    // loop does not run. Only buttons up to button9 are looked at.
    for (int slot = slots_; slots_ > 0 && slot < 10; ++slot)
      if (lv::Element* button =
              row->find_child(u"button" + std::u16string(1, static_cast<char16_t>(u'0' + slot))))
        button->set_visible(false);
    // Captions and the way up are read, not tapped.
    row->set_cursor_stop(node != u"CalendarCaption");
    return row;
  }

 private:
  // The skin's properties used to load and translate each row.
  lv::Properties& properties_;
  // The fill this provider draws its rows from.
  const ListFill& fill_;
  // Visible row buttons, as given to the constructor.
  int slots_ = 0;
};

// A ruler owner that ignores letter reports, since nothing in a scene reacts to them.
struct NoLetters : lv::RulerOwner {
  void on_letter(lv::AlphabetRuler&, const lv::LetterReport&) override {}
};

// The owner is declared first, so it is built before the ruler that takes a reference to it and
// destroyed after it.
struct Ruler {
  NoLetters owner;
  lv::AlphabetRuler ruler{owner, u"AlphabetRulerText"};
};

// Goes through the preview tool's builder with default IconOptions, so an icon class node gets no
// fill, badges or counter from it.
std::unique_ptr<lv::Element> build_node(lv::Properties& properties, std::u16string_view node) {
  return skinview::build_root(properties, node, {});
}

// The form's own texts the program sets, and the parts it hides at first.
void prepare_form(lv::Element& root) {
  // Each empty text with a sample gets it; texts the skin set, and ids with no sample, stay as
  // they are.
  std::vector<lv::TextElement*> texts;
  texts_below(root, texts);
  for (lv::TextElement* t : texts) {
    const std::u16string_view sample = sample_for_id(t->id());
    if (t->text().empty() && !sample.empty()) t->set_text(sample);
  }
  // These parts appear only in some states; build_scene shows the lock or drag panel again for the
  // screens that need it.
  for (std::u16string_view hidden : {u"lockpanel", u"dragpanel", u"undobar", u"hint"})
    if (lv::Element* part = root.find_child(hidden)) part->set_visible(false);
}

// A home screen with pages of every icon kind, each with a big counter.
void fill_pages(lv::Properties& properties, lv::Element& root, int width, int height, bool editing) {
  // A form without a "page" element of the IconPage kind is left as built.
  auto* pages = root.find_child_as<lv::IconPage>(u"page");
  if (!pages) return;
  // The grid the home screen takes on this screen, full or compact cells.
  const int scale = 1 << properties.scale_shift();
  // The light skin is recognised by its file's base name and gets its own grid and orientation
  // handling.
  const bool light = lv::base_name(properties.path()) == u"light";
  const lv::FormMain::PageGrid grid =
      lv::FormMain::page_grid(width / scale, height / scale, light, false, pages->dots_band());
  if (light) pages->set_portrait(height >= width);
  pages->set_row_height(grid.row_height);
  pages->set_grid(grid.columns, grid.rows, grid.capacity);
  const std::vector<std::u16string_view> types = lv::sample_types();
  // Three pages' worth, so that the second page is full too.
  for (int n = 0, page = 0; page < 3 && !types.empty(); ++n) {
    const std::u16string_view type = types[static_cast<size_t>(n) % types.size()];
    auto icon = lv::create_icon(type, properties, lv::sample_item(type));
    if (!icon) {
      // When the factory returns null, the loop would otherwise keep trying for ever. With 10
      // types, a null icon after attempt 40 ends the filling.
      if (n > static_cast<int>(types.size()) * 4) break;
      continue;
    }
    // A large count checks that the counter badge fits.
    icon->set_counter(999);
    if (editing) icon->show_delete_badge(true);
    while (page < 3 && pages->icon_count(page) >= pages->capacity()) ++page;
    // Stops when all three pages are full or the page will not take the icon.
    if (page >= 3 || !pages->insert(page, pages->icon_count(page), std::move(icon))) break;
  }
}

// Fills the menu drawn over the home screen. The menu must already be the last root, and the
// provider goes into `keep`, which build_scene later moves into the scene, so the list's provider
// outlives this call.
void show_menu(lv::Properties& properties, Scene& scene, std::vector<std::shared_ptr<void>>& keep,
               std::vector<std::unique_ptr<lv::Element>>& roots, bool plus) {
  // The plus menu as the home screen fills it: the row of buttons (Help,
  // Minimize, Exit), then its items; the skin's cancel button ends it.
  static const ListFill kPlus{
      u"vlist", {u"MenuElement4Buttons", u"MenuElement", u"MenuElement"}, {u"", u"Add", u"Options"}, 3};
  static const ListFill kOptions{
      u"vlist", {u"MenuElement"}, {u"Language", u"Skin", u"Skin#default", u"Fields", u"Menu"}, 5};
  (void)scene;
  // The menu root was pushed just before this call.
  lv::Element& menu = *roots.back();
  // The menu's panel is shown, as when the menu is open.
  if (lv::Element* panel = menu.find_child(u"panel")) panel->set_visible(true);
  if (auto* caption = menu.find_child_as<lv::TextElement>(u"caption"))
    caption->set_text(properties.text(plus ? u"Menu" : u"Options"));
  if (auto* list = menu.find_child_as<lv::ListElement>(u"vlist")) {
    auto rows_provider = std::make_shared<SampleRows>(properties, plus ? kPlus : kOptions);
    list->set_provider(rows_provider.get());
    // The row count comes from the same fill the provider uses.
    list->reset((plus ? kPlus : kOptions).count);
    keep.push_back(rows_provider);
  }
}

lv::DateTime sample_now() {
  // Icons read their time from here. If the parts do not make a date, a default DateTime is used.
  return lv::DateTime::from_parts({2026, 9, 30, 8, 50, 0}).value_or(lv::DateTime{});
}

}  // namespace

// Profiles are taken in the order of platform::device_profiles(), not the order the names are
// given. "all" is dropped, so an empty list or "all" means every profile. Unknown names fail
// before anything is added.
bool select_profiles(const std::vector<std::string>& names, std::vector<platform::DeviceProfile>& out,
                     std::string& error) {
  std::vector<std::string> wanted;
  for (const auto& name : names)
    if (name != "all") wanted.push_back(name);
  for (const auto& name : wanted)
    if (!platform::find_device_profile(name)) {
      error = "no profile \"" + name + "\"";
      return false;
    }
  for (const auto& p : platform::device_profiles()) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), p.name) == wanted.end()) continue;
    // The check covers what `out` already holds too. Two profiles that are both 240x320 at 96 dpi
    // keep only the first one's name.
    const bool same = std::any_of(out.begin(), out.end(), [&](const platform::DeviceProfile& q) {
      return q.screen_width == p.screen_width && q.screen_height == p.screen_height && q.dpi == p.dpi;
    });
    if (!same) out.push_back(p);
  }
  return true;
}

ScratchDevice::~ScratchDevice() {
  // The device stops being current before it is destroyed, so nothing is left pointing at it.
  if (device_) platform::Device::set_current(nullptr);
  device_.reset();
  std::error_code ec;
  // The folder is removed with errors ignored; the error code keeps remove_all from throwing.
  if (!root_.empty()) std::filesystem::remove_all(root_, ec);
}

bool ScratchDevice::open(std::string& error) {
  std::error_code ec;
  // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is a writable
  // std::string.
  std::string pattern = (std::filesystem::temp_directory_path(ec) / "lumivale-scratch-XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) {
    error = "cannot make a temporary device";
    return false;
  }
  // Set only after the folder exists, so the destructor removes only a folder this object made.
  // That includes a folder made before Device::open failed.
  root_ = pattern;
  // The device lives in a "device" folder inside the temporary one, made from the build's default
  // image.
  device_ = platform::Device::open(root_ / "device", platform::default_device_image(), &error);
  if (!device_) {
    error = "cannot make a temporary device: " + error;
    return false;
  }
  // Made current only when it opened, so the destructor clears the current device only in that
  // case.
  platform::Device::set_current(device_.get());
  return true;
}

void use_sample_clock() {
  // Call this before building scenes so icons with a clock show the fixed sample time.
  lv::set_icon_clock(&sample_now);
}

std::span<const SceneSpec> scene_specs() {
  // Copied from rows() once, in the same order. The span points into this static vector and stays
  // valid.
  static const std::vector<SceneSpec> specs = [] {
    std::vector<SceneSpec> out;
    for (const auto& row : rows()) out.push_back(row.spec);
    return out;
  }();
  return specs;
}

const SceneSpec* find_scene(std::string_view name) {
  // First match by name; null for an unknown name. The pointer points into the static specs.
  for (const SceneSpec& spec : scene_specs())
    if (spec.name == name) return &spec;
  return nullptr;
}

// The form node first, then MenuElement for a menu, then each list's row nodes once. The card's
// three ContactFieldElement rows give one entry. For menus the form listed is the spec's own node,
// not the home screen built under it.
std::vector<std::u16string_view> scene_nodes(const SceneSpec& spec) {
  std::vector<std::u16string_view> out;
  for (const auto& row : rows()) {
    if (row.spec.name != spec.name) continue;
    const bool menu = row.extra == Extra::plus_menu || row.extra == Extra::options_menu;
    out.push_back(spec.node);
    if (menu) out.push_back(u"MenuElement");
    for (const ListFill& fill : row.lists)
      for (std::u16string_view node : fill.rows)
        if (std::find(out.begin(), out.end(), node) == out.end()) out.push_back(node);
    // These two forms carry the alphabet ruler, whose cells come from AlphabetRulerText.
    if (spec.node == u"FormContactsList" || spec.node == u"FormFinder") out.push_back(u"AlphabetRulerText");
  }
  return out;
}

void Scene::draw(lv::RenderSurface& surface) const {
  // The surface is cleared to black, then the roots are drawn in order, so a menu covers the home
  // screen.
  const lv::Size size = surface.size();
  lv::fill(surface, {0, 0, size.width, size.height}, 0, 0, 0);
  for (const auto& root : roots_) lv::draw_element(*root, surface, {0, 0});
}

std::unique_ptr<Scene> build_scene(lv::Properties& properties, const SceneSpec& spec, int width, int height,
                                   int orientation) {
  (void)orientation;
  // Found by name, so a spec not from scene_specs() with a known name still works. An unknown name
  // gives null.
  const SceneRow* row = nullptr;
  for (const auto& r : rows())
    if (r.spec.name == spec.name) row = &r;
  if (!row) return nullptr;
  auto scene = std::make_unique<Scene>();
  const bool menu = row->extra == Extra::plus_menu || row->extra == Extra::options_menu;
  // Providers are gathered here and moved into the scene once its roots exist.
  std::vector<std::shared_ptr<void>> keep;
  // A menu opens over the home screen.
  const std::u16string_view form = menu ? u"FormMain" : spec.node;
  // A skin without the form node gives null rather than an exception.
  auto root = build_node(properties, form);
  if (!root) return nullptr;
  // Samples go in before fill_pages, which touches only the icon page.
  prepare_form(*root);
  const bool home = form == u"FormMain";
  // Editing screens show delete badges on the icons.
  if (home) fill_pages(properties, *root, width, height, row->extra == Extra::editing);
  if (row->extra == Extra::editing) {
    if (lv::Element* panel = root->find_child(u"dragpanel")) {
      panel->set_visible(true);
      // Editing takes the pages' taps away, as the home screen does.
      if (lv::Element* pages = root->find_child(u"page")) pages->set_enabled(false);
      if (auto* text = panel->find_child_as<lv::TextElement>(u"dragtext"))
        text->set_text(properties.text(u"FIRST_DRAG_TEXT"));
    }
  }
  if (row->extra == Extra::lock) {
    if (lv::Element* panel = root->find_child(u"lockpanel")) {
      panel->set_visible(true);
      if (auto* text = panel->find_child_as<lv::TextElement>(u"text"))
        text->set_text(properties.text(u"SLIDE_TO_UNLOCK"));
    }
  }
  // A list the form lacks is skipped, so a skin may leave a list out without failing the scene.
  for (const ListFill& fill : row->lists) {
    auto* list = root->find_child_as<lv::ListElement>(fill.list);
    if (!list) continue;
    // On the task list the row buttons show only as many programs as columns_for allows at this
    // width.
    const int slots = spec.node == u"FormTask"
                          ? lv::FormTask::columns_for(width, properties.scale_shift(),
                                                      lv::base_name(properties.path()) == u"light")
                          : 0;
    auto provider = std::make_shared<SampleRows>(properties, fill, slots);
    list->set_provider(provider.get());
    list->reset(fill.count);
    keep.push_back(provider);
  }
  // Bound only when the form has a ruler table and the skin defines the ruler's cell node. The
  // ruler goes into hooks_, beside the roots.
  if (root->find_child(u"ruler_table") && properties.find_node(u"AlphabetRulerText")) {
    auto ruler = std::make_shared<Ruler>();
    ruler->ruler.bind(properties, *root);
    std::vector<std::u16string> letters;
    for (char16_t c = u'A'; c <= u'Z'; ++c) letters.emplace_back(1, c);
    ruler->ruler.set_letters(std::move(letters));
    scene->hooks_.push_back(ruler);
  }
  // The form goes first so any menu pushed next is drawn over it.
  scene->roots_.push_back(std::move(root));
  if (menu) {
    auto menu_root = build_node(properties, spec.node);
    // Returning here drops the built home screen with the scene.
    if (!menu_root) return nullptr;
    scene->roots_.push_back(std::move(menu_root));
    show_menu(properties, *scene, keep, scene->roots_, row->extra == Extra::plus_menu);
  }
  for (auto& kept : keep) scene->kept_.push_back(std::move(kept));
  // Every root is laid out before any is ticked.
  for (const auto& r : scene->roots_) lv::layout_root(*r, width, height);
  for (const auto& r : scene->roots_) {
    // Only the home form, the first root, has pages to turn.
    if (home && r == scene->roots_.front()) {
      auto* pages = r->find_child_as<lv::IconPage>(u"page");
      if (pages) {
        // page2 shows index 1; every other screen shows index 0.
        pages->go_to_page(row->extra == Extra::page2 ? 1 : 0);
        // Long enough for the page scroll and offsets to settle.
        pages->tick(60.0);
      }
    }
    // Lists make their rows while time passes and they are drawn.
    lv::RenderSurface scratch(lv::Size{width, height});
    // Thirty ticks of 0.05 each, 1.5 in all, with a fresh layout after each, since rows made in
    // one round change what the next round lays out.
    for (int i = 0; i < 30; ++i) {
      r->tick(0.05);
      lv::layout_root(*r, width, height);
      lv::draw_element(*r, scratch, {0, 0});
    }
  }
  return scene;
}

}  // namespace skinlint
