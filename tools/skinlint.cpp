/*
 * Lints a skin source by compiling it, installing it on a scratch device and building each chosen
 * screen for every chosen language, device profile and orientation. Walker flattens a built
 * screen's visible elements, and the parts containers draw, into Placed records tied to the source
 * lines they come from. check_scene turns those records into geometry warnings, then redraws the
 * scene with texts recoloured or hidden to judge overlap and contrast from real pixels.
 * check_required and check_pictures look only at the source and run before any screen is built.
 * Every warning goes through Collector, which folds repeats of the same line, code and key into
 * one message with a count.
 */
#include "tools/skinlint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "base/display_config.h"
#include "home/icons/home_kinds.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/png.h"
#include "platform/profile.h"
#include "platform/unicode.h"
#include "skin/language.h"
#include "skin/node_errors.h"
#include "skin/properties.h"
#include "skin/text.h"
#include "tools/skinc_source.h"
#include "tools/skinlint_scenes.h"
#include "ui/button_element.h"
#include "ui/kinds.h"
#include "ui/list_element.h"
#include "ui/text_element.h"

namespace fs = std::filesystem;

namespace skinlint {
namespace {

// The checks in the order checks() returns them and checks_help() prints them; each pairs a
// warning code with its short name and one-line help.
constexpr Check kChecks[] = {
    {code::kTextClipped, "text-clipped", "a text does not fit its box and the element does not ellipsise it"},
    {code::kTextTouching, "text-touching", "a text overlaps another element's text"},
    {code::kOffScreen, "off-screen", "a shown element lies partly or wholly outside the screen"},
    {code::kSmallTarget, "small-target",
     "a button or list row is smaller than 7 mm at the profile's density"},
    {code::kTargetsOverlap, "targets-overlap", "two buttons overlap, so a tap cannot tell them apart"},
    {code::kLowContrast, "low-contrast",
     "a text's colour has less than 4.5:1 contrast against the pixels drawn behind it"},
    {code::kMissingNode, "missing-node", "a node or id a screen requires is missing from the skin"},
    {code::kTransparentColour, "transparent-colour",
     "a picture has colour in fully transparent pixels, which scaling bleeds into its edges"},
};

// Turned into pixels per profile in check_scene as floor(7 / 25.4 * dpi); at 96 dpi that is
// floor(26.46) = 26 px.
constexpr double kMinTargetMm = 7.0;
// A text passes when the ratio at the worst tenth of its background pixels is at least this.
constexpr double kMinContrast = 4.5;

// The ids each screen's code looks up in its form node, and the row nodes
// its lists are made of; a skin without them fails when the screen opens.
struct Required {
  std::u16string_view node;
  std::vector<std::u16string_view> ids;
};
// A function-local static, built on the first call; check_required reads only its rows whose node
// some chosen screen names.
const std::vector<Required>& required_nodes() {
  static const std::vector<Required> table = {
      {u"FormMain",
       {u"page", u"lockpanel", u"time", u"monthyear", u"slider", u"dragpanel", u"dragtext", u"btnBack"}},
      {u"Menu", {u"panel", u"vlist"}},
      {u"FormFirst", {u"title", u"listGesture", u"btnRun"}},
      {u"FormTask", {u"listTasks", u"btnBack", u"btnCloseAll", u"border"}},
      {u"TaskListElement",
       {u"button0", u"tasknodebtn", u"stop", u"text", u"ptr", u"iconnode", u"iphoneWait"}},
      {u"FormList", {u"listApps", u"btnBack"}},
      {u"AppletItem", {u"name", u"checked"}},
      {u"FormContactsList", {u"list", u"btnBack", u"hint", u"ruler_table", u"ruler_button"}},
      {u"ContactItem", {u"name", u"image", u"checked"}},
      {u"FormContact", {u"List", u"btnBack"}},
      {u"ContactHead", {u"photo", u"firstname", u"lastname", u"company"}},
      {u"ContactFieldElement", {u"big", u"small", u"action", u"sms"}},
      {u"FormCalendar", {u"listEvent", u"btnBack", u"btnCalendar", u"border"}},
      {u"CalendarElement", {u"subject", u"time"}},
      {u"FormFinder", {u"listFinder", u"btnBack", u"hint", u"ruler_table", u"ruler_button"}},
      {u"FavoritesItem", {u"text"}},
      {u"FinderFolder", {u"text"}},
      {u"FinderFile", {u"text"}},
  };
  return table;
}

// ---- the source's lines ------------------------------------------------------

std::u16string_view attr_text(const skinc::SourceNode& node, std::u16string_view name) {
  // The first attribute with this name and string type wins; an integer attribute of the same name
  // is skipped, and an absent one gives an empty view, which compares equal to an empty id.
  for (const auto& a : node.attrs)
    if (a.name == name && (a.type == lv::AttrType::string)) return a.text;
  return {};
}
// Like attr_text but for integer attributes; the fallback covers both a missing attribute and one
// of another type.
int attr_int(const skinc::SourceNode& node, std::u16string_view name, int fallback) {
  for (const auto& a : node.attrs)
    if (a.name == name && a.type == lv::AttrType::integer) return a.integer;
  return fallback;
}

// Maps each top-level source node's name to that node; emplace keeps the first of two nodes with
// the same name. It holds pointers into source.nodes, so the source must outlive it unchanged.
class SourceIndex {
 public:
  explicit SourceIndex(const skinc::SkinSource& source) {
    for (const auto& node : source.nodes) named_.emplace(node.name, &node);
  }
  const skinc::SourceNode* named(std::u16string_view name) const {
    // The map key is an owned std::u16string, so each lookup builds a temporary string from the
    // view.
    const auto it = named_.find(std::u16string(name));
    return it == named_.end() ? nullptr : it->second;
  }

 private:
  std::unordered_map<std::u16string, const skinc::SourceNode*> named_;
};

// ---- what is on the screen ---------------------------------------------------

struct Placed {
  // Borrowed from the scene; check_scene later recolours and hides texts through it, so it must
  // stay valid while the scene lives.
  lv::Element* element = nullptr;
  lv::Rect rect;                            // on the screen
  lv::Rect clip;                            // what its containers let show
  // Inherited from the nearest ancestor with a match when the element has none of its own, so its
  // line still points near it.
  const skinc::SourceNode* node = nullptr;  // where it comes from; null: made by code
  bool part = false;                        // drawn by a container (a list's row, a page's icon)
  // The chain from the walk's root to the parent, used by related() and by the enabled and checked
  // filters.
  std::vector<const lv::Element*> ancestors;
};

// Appends visible elements depth-first, each before its children and then before the parts it
// draws; index_ and out_ are references and must outlive it.
class Walker {
 public:
  Walker(const SourceIndex& index, std::vector<Placed>& out) : index_(index), out_(out) {}

  // ancestors is taken by value so each branch extends its own copy; a hidden element drops its
  // whole subtree, drawn parts included.
  void walk(lv::Element& e, lv::Point shift, const skinc::SourceNode* node, lv::Rect clip, bool part,
            std::vector<const lv::Element*> ancestors) {
    if (!e.visible()) return;
    // An element built from a named skin node switches to that node; otherwise it keeps the node
    // handed down by its parent.
    if (!e.node_name().empty())
      if (const auto* named = index_.named(e.node_name())) node = named;
    const lv::Rect rect = e.rect().translated(shift);
    out_.push_back({&e, rect, clip, node, part, ancestors});
    ancestors.push_back(&e);
    // Source children are matched in order: a hit at k moves the search start to k + 1, so two
    // children with the same id and type match successive source nodes, not the same one twice.
    size_t next = 0;
    for (const auto& child : e.children()) {
      const skinc::SourceNode* match = nullptr;
      if (node) {
        for (size_t k = next; k < node->children.size(); ++k) {
          const auto& candidate = node->children[k];
          if (attr_text(candidate, u"id") == child->id() && attr_text(candidate, u"type") == child->kind()) {
            match = &candidate;
            next = k + 1;
            break;
          }
        }
      }
      // An unmatched child inherits this node; children keep this element's shift and clip
      // unchanged, and only drawn parts get a narrowed clip.
      walk(*child, shift, match ? match : node, clip, part, ancestors);
    }
    // What a drawn part may show: the inherited clip cut to this element's rect.
    const lv::Rect inner = clip.intersected(rect);
    e.visit_drawn_parts([&](const lv::Element& drawn, lv::Point at, bool in_sight) {
      if (!in_sight) return;
      // walk needs a mutable element because check_scene changes the colour and visibility of
      // texts it records.
      auto& p = const_cast<lv::Element&>(drawn);
      // The shift makes the part's own position land where it is drawn: own x 10 drawn at x 50
      // gives a shift of 40. Parts keep the container's source node and are flagged as parts.
      walk(p, {at.x - drawn.x(), at.y - drawn.y()}, node, inner, true, ancestors);
    });
  }

 private:
  const SourceIndex& index_;
  std::vector<Placed>& out_;
};

// Edges may touch; a rect equal to the outer one counts as inside.
bool contains(const lv::Rect& outer, const lv::Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

// True when one is an ancestor of the other, so a label inside a button is not reported as
// overlapping it.
bool related(const Placed& a, const Placed& b) {
  return std::find(a.ancestors.begin(), a.ancestors.end(), b.element) != a.ancestors.end() ||
         std::find(b.ancestors.begin(), b.ancestors.end(), a.element) != b.ancestors.end();
}

// Where a text's letters are: its lines' extent placed by its alignment.
struct TextBox {
  // The letters' extent, already cut to the element's rect.
  lv::Rect ink;
  bool clipped = false;
  // The tail of the clipped-text message, set only when clipped is true.
  std::string why;
};

// The rows a line of the font inks, from the line's top: {first, end}.
std::pair<int, int> ink_rows(const lv::TextElement& text, int line_height) {
  // The scratch surface is the text's width plus 4 px on each side and three line heights tall;
  // the text is drawn in the middle band, so letters above or below the line still land on it.
  const lv::Size size{
      std::max(1, text.font() ? lv::measure_text(text.font().get(), text.text()).width + 8 : 1),
      3 * std::max(1, line_height)};
  lv::RenderSurface scratch(size);
  lv::fill(scratch, {0, 0, size.width, size.height}, 0, 0, 0);
  // Without a font the whole line counts as inked; a one-pixel surface was still made and filled.
  if (!text.font()) return {0, line_height};
  lv::draw_text(text.font().get(), scratch, 255, 255, 255, text.text(), {4, line_height},
                {size.width - 4, line_height}, lv::HAlign::left, lv::VAlign::top, false);
  // Rows are scanned top to bottom; the first nonzero pixel in a row marks it inked and ends that
  // row's scan.
  int first = -1, end = -1;
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      if (scratch.target()->at(x, y) != 0) {
        if (first < 0) first = y;
        end = y + 1;
        break;
      }
  if (first < 0) return {line_height, line_height};  // nothing inked: spaces
  // Turned relative to the line's top: with a 16 px line and ink in rows 18 to 30, the result is
  // {2, 15}; a negative first means letters rise above the line.
  return {first - line_height, end - line_height};
}

// Places the ink from the wrap, ellipsis, halign and valign attributes of the source node; an
// element without a node is taken as unwrapped and centred both ways.
TextBox text_box(lv::TextElement& text, const Placed& at) {
  TextBox box;
  const lv::Size one_line = text.extent();
  const int line_height = one_line.height;
  const bool wrap = at.node && attr_int(*at.node, u"wrap", 0) != 0;
  const bool ellipsis = at.node && attr_int(*at.node, u"ellipsis", 0) != 0;
  const int lines = wrap ? static_cast<int>(text.lines().size()) : 1;
  // Wrapped text is taken as wide as its box; a single line is its own width, capped at the box.
  const int width = std::min(wrap ? at.rect.width : one_line.width, at.rect.width);
  const int total = line_height * lines;
  const std::u16string_view halign = at.node ? attr_text(*at.node, u"halign") : u"";
  const std::u16string_view valign = at.node ? attr_text(*at.node, u"valign") : u"";
  // Centred by default: a 60 px text in a 100 px box at x 10 starts at x 30; LEFT and RIGHT
  // override this.
  int x = at.rect.x + (at.rect.width - width) / 2;
  if (halign == u"LEFT") x = at.rect.x;
  if (halign == u"RIGHT") x = static_cast<int>(at.rect.right()) - width;
  // The first line's top as the text element places it.
  int top = at.rect.y;
  // BOTTOM sets the last line at the bottom. Any other value but TOP centres, but text of several
  // lines stays at the top when half the spare height is under 1 px. An overflowing single line
  // centres upwards: a 16 px line in a 10 px box gets (10 - 16) / 2 = -3.
  if (valign == u"BOTTOM") {
    top += at.rect.height - total;
  } else if (valign != u"TOP" && ((at.rect.height - total) / 2 >= 1 || lines == 1)) {
    top += (at.rect.height - total) / 2;
  }
  const auto [ink_first, ink_end] = ink_rows(text, line_height);
  // The bottom is the ink end of the last line, lines - 1 line heights below the first.
  const int ink_top = top + ink_first, ink_bottom = top + (lines - 1) * line_height + ink_end;
  box.ink = lv::Rect{x, ink_top, width, std::max(0, ink_bottom - ink_top)}.intersected(at.rect);
  char buf[160];
  // Width is tested first, so a text too wide and too tall reports only the width.
  if (!wrap && one_line.width > at.rect.width && !ellipsis) {
    std::snprintf(buf, sizeof buf, "is %d px wide in a box of %d px and is not ellipsised", one_line.width,
                  at.rect.width);
    box.clipped = true, box.why = buf;
  } else if ((ink_top < at.rect.y || ink_bottom > at.rect.bottom()) && !(wrap && ellipsis)) {
    std::snprintf(buf, sizeof buf, "has letters %d px high (%d line%s) cut by its box of %d px",
                  ink_bottom - ink_top, lines, lines == 1 ? "" : "s", at.rect.height);
    box.clipped = true, box.why = buf;
  }
  return box;
}

// The sRGB transfer to linear light, then the relative-luminance weights and the (lighter + 0.05)
// / (darker + 0.05) ratio of the WCAG contrast formula, which runs from 1 to 21.
double channel(int value) {
  const double c = value / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(int r, int g, int b) {
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
double luminance565(lv::Pixel p) {
  // RGB565 is widened to 8 bits by repeating the top bits: red 31 becomes 248 | 7 = 255, green 63
  // becomes 252 | 3 = 255.
  const int r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
  return luminance((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}
// Whether a pixel drawn with the texts in the probe colour differs from the
// one drawn without them by more than a step of rounding: a translucent
// picture blended over the same ground can come out a unit apart.
bool probe_differs(lv::Pixel a, lv::Pixel b) {
  if (a == b) return false;
  const int dr = std::abs(((a >> 11) & 0x1F) - ((b >> 11) & 0x1F));
  const int dg = std::abs(((a >> 5) & 0x3F) - ((b >> 5) & 0x3F));
  const int db = std::abs((a & 0x1F) - (b & 0x1F));
  // Green is halved because it has six bits to the others' five; red off by 1 and green by 2 sum
  // to 2 and count as equal.
  return dr + dg / 2 + db > 2;
}
double contrast(double a, double b) {
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::string utf8(std::u16string_view text) {
  return platform::to_utf8(text);
}

// Gives, for example, "\"button\" \"btnBack\"": the kind or "node", then the id or, failing that,
// the node name.
std::string describe(const Placed& p) {
  const lv::Element& e = *p.element;
  std::string name = !e.id().empty() ? utf8(e.id()) : !e.node_name().empty() ? utf8(e.node_name()) : "";
  std::string out = "\"" + (e.kind().empty() ? std::string("node") : utf8(e.kind())) + "\"";
  if (!name.empty()) out += " \"" + name + "\"";
  return out;
}

std::string quoted_text(const std::u16string& text) {
  // Cut by UTF-16 units, never inside a surrogate pair, so the UTF-8 stays whole.
  if (text.size() <= 40) return "\"" + utf8(text) + "\"";
  // A 50-unit text keeps its first 37 units and gains "...", so the quoted part never exceeds 40
  // characters.
  size_t cut = 37;
  if (text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
  return "\"" + utf8(std::u16string_view(text).substr(0, cut)) + "...\"";
}

// ---- one lint run -------------------------------------------------------------

struct Context {
  std::string where;  // "contacts on smartphone 176x220 english"
  // Used only for the small-target threshold and its message.
  double dpi = 96;
  lv::Size screen;
};

// Keeps one warning per line, code and key; a repeat only raises its count, and the message keeps
// the context of the first one seen.
class Collector {
 public:
  explicit Collector(std::string file) : file_(std::move(file)) {}
  void add(int line, const char* code, const std::string& message, const std::string& key,
           const Context* context) {
    // The context is not in the key, so one fault seen across languages, profiles and orientations
    // becomes one warning ending "(and N more places)".
    const std::string k = std::to_string(line) + code + key;
    auto it = seen_.find(k);
    if (it != seen_.end()) {
      ++it->second.more;
      return;
    }
    Entry entry;
    entry.warning = {file_, line, code, message + (context ? " [" + context->where + "]" : std::string())};
    seen_.emplace(k, std::move(entry));
  }
  // Moves each stored warning out; lint calls this once, at the end.
  std::vector<Warning> take() {
    std::vector<Warning> out;
    for (auto& [key, entry] : seen_) {
      if (entry.more > 0) entry.warning.message += " (and " + std::to_string(entry.more) + " more places)";
      out.push_back(std::move(entry.warning));
    }
    // The map yields key order; the stable sort then orders by line and code and keeps key order
    // among equals.
    std::stable_sort(out.begin(), out.end(), [](const Warning& a, const Warning& b) {
      return a.line != b.line ? a.line < b.line : a.code < b.code;
    });
    return out;
  }

 private:
  struct Entry {
    Warning warning;
    int more = 0;
  };
  std::string file_;
  std::map<std::string, Entry> seen_;
};

// Parts made by code have no source node and are reported on the form's line.
int line_of(const Placed& p, int fallback) {
  return p.node ? p.node->line : fallback;
}

// Walks the top form, runs the per-element geometry checks, then draws the scene with texts in a
// probe colour, without them, and per text as needed, to judge overlap and contrast from pixels.
void check_scene(const Scene& scene, const SceneSpec& spec, const SourceIndex& index,
                 const skinc::SourceNode& form, const Context& context, Collector& out) {
  const lv::Rect screen{0, 0, context.screen.width, context.screen.height};
  std::vector<Placed> placed;
  Walker walker(index, placed);
  // Only the top form is checked; what it covers is checked on its own screen.
  lv::Element& top = *scene.roots().back();
  walker.walk(top, {0, 0}, &form, screen, false, {});
  // A spec naming a checked id narrows the records to that element and its descendants.
  if (!spec.checked.empty()) {
    std::vector<Placed> all;
    all.swap(placed);
    for (Placed& p : all)
      if (p.element->id() == spec.checked ||
          std::any_of(p.ancestors.begin(), p.ancestors.end(),
                      [&](const lv::Element* a) { return a->id() == spec.checked; }))
        placed.push_back(std::move(p));
  }

  // At 160 dpi: floor(7 / 25.4 * 160) = floor(44.09) = 44 px.
  const int min_target = static_cast<int>(std::floor(kMinTargetMm / 25.4 * context.dpi));
  struct TextAt {
    const Placed* at;
    lv::TextElement* text;
    TextBox box;
    bool shadow = false;  // the same text drawn under another, a pixel or two off
  };
  std::vector<TextAt> texts;
  std::vector<const Placed*> targets;
  for (const Placed& p : placed) {
    const int line = line_of(p, form.line);
    // Clipped-text and small-target checks need the element wholly inside its clip, since a row
    // half scrolled away only looks small.
    const bool whole = contains(p.clip, p.rect);
    // Drawn parts, empty rects and the root are not judged as off-screen.
    if (!p.part && !p.rect.empty() && !contains(screen, p.rect) && p.element->parent()) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "%s at %d,%d %dx%d is outside the %dx%d screen", describe(p).c_str(),
                    p.rect.x, p.rect.y, p.rect.width, p.rect.height, screen.width, screen.height);
      out.add(line, code::kOffScreen, buf, "", &context);
    }
    // A text laid out to nothing is not shown at all.
    if (auto* text = dynamic_cast<lv::TextElement*>(p.element);
        text && !text->text().empty() && !p.rect.empty()) {
      TextBox box = text_box(*text, p);
      if (box.clipped && whole)
        out.add(line, code::kTextClipped, "text " + quoted_text(text->text()) + " " + box.why, "", &context);
      // Ink outside the clip is not seen; a text with no visible ink is left out of every pixel
      // check.
      box.ink = box.ink.intersected(p.clip);
      if (!box.ink.empty()) texts.push_back({&p, text, box});
    }
    const bool button = dynamic_cast<lv::ButtonElement*>(p.element) != nullptr;
    const auto* item = dynamic_cast<lv::ListItem*>(p.element);
    // A list item counts as a target only when the cursor stops on it.
    const bool row = item && item->cursor_stop();
    // A target is active only when it and every ancestor are enabled.
    const bool enabled =
        p.element->enabled() && std::all_of(p.ancestors.begin(), p.ancestors.end(),
                                            [](const lv::Element* a) { return a->enabled(); });
    if ((button || row) && enabled && !p.rect.empty()) {
      if (whole && (p.rect.width < min_target || p.rect.height < min_target)) {
        char buf[200];
        std::snprintf(buf, sizeof buf, "%s is %dx%d px, below 7 mm (%d px at %.0f dpi)", describe(p).c_str(),
                      p.rect.width, p.rect.height, min_target, context.dpi);
        out.add(line, code::kSmallTarget, buf, "", &context);
      }
      // Only buttons join the overlap check; list rows are only size-checked.
      if (button) targets.push_back(&p);
    }
  }
  // The screen drawn with every text in a probe colour, and drawn without its
  // texts (what lies behind them): where the two differ, a text shows. The
  // probe tells a text covered by a panel from one drawn in its ground's colour.
  if (texts.empty()) return;
  lv::RenderSurface drawn(context.screen), behind(context.screen);
  std::vector<lv::Color> colours;
  // The own colours are saved so they can be restored after each probe drawing.
  for (const TextAt& t : texts) {
    colours.push_back(t.text->color());
    t.text->set_color({0, 255, 0, 255});
  }
  scene.draw(drawn);
  for (size_t i = 0; i < texts.size(); ++i) texts[i].text->set_color(colours[i]);
  std::vector<lv::TextElement*> hidden;
  // A shadow stays: it is part of what the text is read against.
  for (const TextAt& t : texts) {
    if (t.shadow) continue;
    t.text->set_visible(false);
    hidden.push_back(t.text);
  }
  scene.draw(behind);
  for (lv::TextElement* t : hidden) t->set_visible(true);
  const lv::Bitmap* bitmap = behind.target();
  const lv::Bitmap* shown = drawn.target();
  // Without both bitmaps the pixel checks are skipped.
  if (!bitmap || !shown) return;
  // Whether any of a text's letters show outside `except` (a text under an
  // opaque panel shows none).
  auto shows = [&](const TextAt& t, const lv::Rect& except) {
    // Cut to the screen so every at() call stays inside the bitmap.
    const lv::Rect ink = t.box.ink.intersected(screen);
    for (int y = ink.y; y < ink.bottom(); ++y)
      for (int x = ink.x; x < ink.right(); ++x)
        if (!except.contains({x, y}) && probe_differs(shown->at(x, y), bitmap->at(x, y))) return true;
    return false;
  };

  // Whether a text's own letters show outside `except`: a pixel of its box
  // that differs may belong to another text there (a panel's text over a
  // label the panel covers), so where every differing pixel lies in another
  // text's box as well, the screen is drawn again without this text alone.
  auto shows_alone = [&](const TextAt& t, const lv::Rect& except) {
    if (!shows(t, except)) return false;
    const lv::Rect ink = t.box.ink.intersected(screen);
    for (int y = ink.y; y < ink.bottom(); ++y)
      for (int x = ink.x; x < ink.right(); ++x) {
        if (except.contains({x, y}) || !probe_differs(shown->at(x, y), bitmap->at(x, y))) continue;
        const bool other = std::any_of(texts.begin(), texts.end(), [&](const TextAt& o) {
          return o.text != t.text && o.box.ink.contains({x, y});
        });
        if (!other) return true;
      }
    // The costly path: one more full drawing, in probe colours, with only this text hidden;
    // colours and visibility are restored afterwards.
    lv::RenderSurface without(context.screen);
    for (const TextAt& o : texts) o.text->set_color({0, 255, 0, 255});
    t.text->set_visible(false);
    scene.draw(without);
    t.text->set_visible(true);
    for (size_t i = 0; i < texts.size(); ++i) texts[i].text->set_color(colours[i]);
    const lv::Bitmap* alone = without.target();
    // Without a bitmap the text is taken to show.
    if (!alone) return true;
    for (int y = ink.y; y < ink.bottom(); ++y)
      for (int x = ink.x; x < ink.right(); ++x)
        if (!except.contains({x, y}) && probe_differs(shown->at(x, y), alone->at(x, y))) return true;
    return false;
  };

  // The same string with x, y, width and height each within 2 px: a text at 10,10 and a copy at
  // 11,11 of the same size pair up.
  auto shadow_pair = [](const TextAt& a, const TextAt& b) {
    return a.text->text() == b.text->text() && std::abs(a.at->rect.x - b.at->rect.x) <= 2 &&
           std::abs(a.at->rect.y - b.at->rect.y) <= 2 && std::abs(a.at->rect.width - b.at->rect.width) <= 2 &&
           std::abs(a.at->rect.height - b.at->rect.height) <= 2;
  };
  // The earlier text of each pair in walk order is flagged as the shadow and the later one kept.
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j)
      if (shadow_pair(texts[i], texts[j])) texts[i].shadow = true;
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const TextAt &a = texts[i], &b = texts[j];
      // Containment, shadow pairs and ink boxes that do not meet are not overlaps.
      if (related(*a.at, *b.at) || shadow_pair(a, b) || a.box.ink.intersected(b.box.ink).empty()) continue;
      // A text covered by what is drawn over it does not touch the one on top.
      if (!shows_alone(a, b.box.ink) || !shows_alone(b, a.box.ink)) continue;
      // Reported on the lower line, with the higher one named in the message.
      const int line_a = line_of(*a.at, form.line), line_b = line_of(*b.at, form.line);
      out.add(std::min(line_a, line_b), code::kTextTouching,
              "text " + quoted_text(a.text->text()) + " overlaps text " + quoted_text(b.text->text()) +
                  " (line " + std::to_string(std::max(line_a, line_b)) + ")",
              "", &context);
    }
  for (size_t i = 0; i < targets.size(); ++i)
    for (size_t j = i + 1; j < targets.size(); ++j) {
      const Placed &a = *targets[i], &b = *targets[j];
      if (related(a, b)) continue;
      // Each button's rect is first cut to its own clip, so only the parts both show can overlap.
      const lv::Rect both = a.rect.intersected(a.clip).intersected(b.rect.intersected(b.clip));
      if (both.empty()) continue;
      const int line_a = line_of(a, form.line), line_b = line_of(b, form.line);
      char buf[240];
      std::snprintf(buf, sizeof buf, "%s overlaps %s (line %d) by %dx%d px", describe(a).c_str(),
                    describe(b).c_str(), std::max(line_a, line_b), both.width, both.height);
      out.add(std::min(line_a, line_b), code::kTargetsOverlap, buf, "", &context);
    }

  for (const TextAt& t : texts) {
    const lv::Rect ink = t.box.ink.intersected(screen);
    // Shadows and texts whose letters are wholly covered are not read for contrast.
    if (ink.empty() || t.shadow || !shows_alone(t, {})) continue;
    // Only the part of the box where letters show is read: a label half under
    // a panel is read against its own ground, not the panel.
    int seen_top = ink.bottom(), seen_bottom = ink.y, seen_left = ink.right(), seen_right = ink.x;
    for (int y = ink.y; y < ink.bottom(); ++y)
      for (int x = ink.x; x < ink.right(); ++x)
        if (probe_differs(shown->at(x, y), bitmap->at(x, y))) {
          seen_top = std::min(seen_top, y), seen_bottom = std::max(seen_bottom, y + 1);
          seen_left = std::min(seen_left, x), seen_right = std::max(seen_right, x + 1);
        }
    // The box of the differing pixels; with none, the whole ink box is used.
    const lv::Rect seen = seen_top < seen_bottom
                              ? lv::Rect{seen_left, seen_top, seen_right - seen_left, seen_bottom - seen_top}
                              : ink;
    const lv::Color c = t.text->color();
    // The foreground is the text's own colour, restored after the probe drawings.
    const double fore = luminance(c.red, c.green, c.blue);
    std::vector<double> ratios;
    ratios.reserve(static_cast<size_t>(seen.width) * static_cast<size_t>(seen.height));
    for (int y = seen.y; y < seen.bottom(); ++y)
      for (int x = seen.x; x < seen.right(); ++x)
        ratios.push_back(contrast(fore, luminance565(bitmap->at(x, y))));
    // The worst tenth of the background decides: a few dark pixels in a
    // light picture do not make a text readable.
    const size_t k = ratios.size() / 10;
    // k is a tenth of the count: with 200 pixels the 21st lowest ratio decides; with fewer than 10
    // pixels k is 0 and the lowest decides.
    std::nth_element(ratios.begin(), ratios.begin() + static_cast<ptrdiff_t>(k), ratios.end());
    const double ratio = ratios[k];
    if (ratio >= kMinContrast) continue;
    char buf[240];
    std::snprintf(buf, sizeof buf, "text %s in #%02X%02X%02X has %.1f:1 contrast against what is behind it",
                  quoted_text(t.text->text()).c_str(), c.red, c.green, c.blue, ratio);
    out.add(line_of(*t.at, form.line), code::kLowContrast, buf, "", &context);
  }
}

// Searches all descendants depth-first; the node's own id is not checked.
bool has_id(const skinc::SourceNode& node, std::u16string_view id) {
  for (const auto& child : node.children)
    if (attr_text(child, u"id") == id || has_id(child, id)) return true;
  return false;
}

// Collects the nodes the chosen screens need, each once in first-seen order, and reports each
// missing node, or each id its screen looks up and it lacks.
void check_required(const skinc::SkinSource& source, const SourceIndex& index,
                    const std::vector<const SceneSpec*>& screens, Collector& out) {
  const int first = source.nodes.empty() ? 1 : source.nodes.front().line;
  std::vector<std::u16string_view> nodes;
  for (const SceneSpec* spec : screens)
    for (std::u16string_view node : scene_nodes(*spec))
      if (std::find(nodes.begin(), nodes.end(), node) == nodes.end()) nodes.push_back(node);
  for (std::u16string_view name : nodes) {
    const skinc::SourceNode* node = index.named(name);
    if (!node) {
      out.add(first, code::kMissingNode, "the skin has no node \"" + utf8(name) + "\", which a screen needs",
              utf8(name), nullptr);
      continue;
    }
    for (const Required& r : required_nodes()) {
      if (r.node != name) continue;
      for (std::u16string_view id : r.ids)
        if (!has_id(*node, id))
          out.add(node->line, code::kMissingNode,
                  "\"" + utf8(name) + "\" has no \"" + utf8(id) + "\", which its screen looks up", utf8(id),
                  nullptr);
    }
  }
}

// Checks each picture file once across the whole skin; a PNG that cannot be read is skipped
// without a warning.
void check_pictures(const skinc::SkinSource& source, Collector& out) {
  std::set<std::string> done;
  std::function<void(const skinc::SourceNode&)> visit = [&](const skinc::SourceNode& node) {
    for (const auto& a : node.attrs) {
      if (a.type != lv::AttrType::picture || !done.insert(a.file).second) continue;
      platform::RgbaImage image;
      if (!platform::read_png_rgba(source.dir / (a.file + ".png"), image)) continue;
      size_t count = 0;
      int fx = -1, fy = -1;
      // i + 3 < size keeps a short buffer from being read past its end; pixel i / 4 lies at column
      // (i / 4) % width and row (i / 4) / width.
      for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        // Only pixels with zero alpha and some nonzero colour count.
        if (image.rgba[i + 3] != 0 || (image.rgba[i] | image.rgba[i + 1] | image.rgba[i + 2]) == 0) continue;
        if (count++ == 0) {
          fx = static_cast<int>((i / 4) % static_cast<size_t>(image.width));
          fy = static_cast<int>((i / 4) / static_cast<size_t>(image.width));
        }
      }
      if (count > 0)
        out.add(a.line, code::kTransparentColour,
                "picture \"" + a.file + ".png\" has colour in " + std::to_string(count) +
                    " fully transparent pixels (the first at " + std::to_string(fx) + "," +
                    std::to_string(fy) + ")",
                a.file, nullptr);
    }
    for (const auto& child : node.children) visit(child);
  };
  for (const auto& node : source.nodes) visit(node);
}

// Drops "all", so {"all"} becomes an empty list, which chosen() treats as choosing everything.
std::vector<std::string> split_names(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names)
    if (n != "all") out.push_back(n);
  return out;
}

// An empty list chooses every name; otherwise each wanted name is compared after a UTF-8 to UTF-16
// to UTF-8 round trip.
bool chosen(const std::vector<std::string>& names, const std::string& name) {
  if (names.empty()) return true;
  for (const auto& n : names)
    if (platform::to_utf8(platform::from_utf8(n)) == name) return true;
  return false;
}

// Registers the element kinds scene building needs and removes them in reverse order when it
// leaves scope, early returns from lint included.
struct Kinds {
  Kinds() {
    lv::register_toolkit_kinds();
    lv::register_home_kinds();
  }
  ~Kinds() {
    lv::unregister_home_kinds();
    lv::unregister_toolkit_kinds();
  }
};

}  // namespace

std::span<const Check> checks() {
  return kChecks;
}

std::string Warning::text() const {
  // Formats as "file:line: warning[CODE]: message".
  return file + ":" + std::to_string(line) + ": warning[" + code + "]: " + message;
}

std::string checks_help() {
  std::string out;
  for (const Check& c : kChecks) {
    char buf[200];
    // One line per check, its name padded to 19 columns.
    std::snprintf(buf, sizeof buf, "  %s %-19s%s\n", c.code, c.name, c.help);
    out += buf;
  }
  return out;
}

// Stops with loaded left false on parse or compile errors, an unknown profile, language or screen,
// or a skin that will not install or load; otherwise runs every check and returns the sorted
// warnings.
Result lint(const fs::path& source_path, const Options& options) {
  Result result;
  skinc::SkinSource source;
  skinc::CompiledSkin compiled;
  if (!skinc::parse_source(source_path, source, result.errors) ||
      !skinc::compile_source(source_path, compiled, result.errors))
    return result;

  std::vector<platform::DeviceProfile> profiles;
  if (!select_profiles(options.profiles, profiles, result.failure)) return result;

  std::string error;
  ScratchDevice temp;
  if (!temp.open(result.failure)) return result;
  const std::u16string dir = u"\\Temp\\skinlint";
  platform::create_directory(dir);
  const auto host_dir = temp.device()->host_path(dir);
  if (!host_dir || !skinc::write_outputs(compiled, *host_dir, error)) {
    result.failure = "cannot write the compiled skin: " + error;
    return result;
  }
  // Language files beside the source join the device's.
  std::error_code ec;
  // Errors go into ec and are not reported; an unreadable directory simply copies nothing.
  for (const auto& entry : fs::directory_iterator(source.dir.empty() ? fs::path(".") : source.dir, ec))
    if (entry.path().extension() == ".lng")
      fs::copy_file(entry.path(), *host_dir / entry.path().filename(), fs::copy_options::overwrite_existing,
                    ec);
  std::vector<std::u16string> languages;
  const auto wanted_languages = split_names(options.languages);
  // The device's language files come first; of several files with the same base name only the
  // first is kept.
  std::vector<std::u16string> files = lv::language_files();
  for (const auto& entry : fs::directory_iterator(*host_dir, ec))
    if (entry.path().extension() == ".lng")
      files.push_back(dir + u"\\" + platform::from_utf8(entry.path().filename().string()));
  std::set<std::string> language_names;
  for (const auto& file : files) {
    const std::string name = utf8(lv::base_name(file));
    if (!chosen(wanted_languages, name) || !language_names.insert(name).second) continue;
    languages.push_back(file);
  }
  // Every language asked for by name must exist, else the whole run fails.
  for (const auto& name : wanted_languages)
    if (!language_names.contains(name)) {
      result.failure = "no language \"" + name + "\"";
      return result;
    }
  // With no language there is still one pass, with an empty name, in which no language file is
  // loaded.
  if (languages.empty()) languages.push_back({});

  std::vector<const SceneSpec*> screens;
  for (const auto& name : split_names(options.screens)) {
    const SceneSpec* spec = find_scene(name);
    if (!spec) {
      result.failure = "no screen \"" + name + "\"";
      return result;
    }
    screens.push_back(spec);
  }
  // No screen named means every known screen.
  if (screens.empty())
    for (const SceneSpec& spec : scene_specs()) screens.push_back(&spec);

  const SourceIndex index(source);
  Collector out(source.file);
  check_required(source, index, screens, out);
  check_pictures(source, out);

  Kinds kinds;
  use_sample_clock();
  const std::u16string skin_path = dir + u"\\" + platform::from_utf8(compiled.name) + u".skin";
  for (const auto& language : languages) {
    // Properties are loaded once per scale shift within a language, so profiles sharing a shift
    // reuse them.
    std::map<int, std::unique_ptr<lv::Properties>> by_shift;
    for (const auto& profile : profiles) {
      const int shift = lv::scale_shift_for_dpi(profile.dpi);
      auto& properties = by_shift[shift];
      if (!properties) {
        properties = std::make_unique<lv::Properties>();
        if (!properties->load_skin(skin_path, shift)) {
          result.failure = "the compiled skin does not load: " + utf8(properties->load_failure());
          return result;
        }
        if (!language.empty()) properties->language().load(language);
      }
      for (int turn = 0; turn < 2; ++turn) {
        // Turn 0 uses the profile's width and height, turn 1 swaps them for the other orientation.
        const int width = turn ? profile.screen_height : profile.screen_width;
        const int height = turn ? profile.screen_width : profile.screen_height;
        for (const SceneSpec* screen : screens) {
          const SceneSpec& spec = *screen;
          const skinc::SourceNode* form = index.named(spec.node);
          if (!form) continue;  // reported by the required nodes
          Context context;
          context.dpi = profile.dpi;
          context.screen = {width, height};
          context.where = std::string(spec.name) + " on " + profile.name + " " + std::to_string(width) + "x" +
                          std::to_string(height) +
                          (language.empty() ? "" : " " + utf8(lv::base_name(language)));
          // A screen that throws while being built becomes a missing-node warning and is not
          // checked further; only the last catch adds the context to its message.
          std::unique_ptr<Scene> scene;
          try {
            scene = build_scene(*properties, spec, width, height, turn);
          } catch (const quarde::NodeNotFound& e) {
            out.add(
                form->line, code::kMissingNode,
                "\"" + utf8(e.parent_id()) + "\" has no \"" + utf8(e.id()) + "\", which its screen looks up",
                utf8(e.id()), nullptr);
          } catch (const quarde::NodeNotFoundInSkin& e) {
            out.add(form->line, code::kMissingNode,
                    "the skin has no node \"" + utf8(e.node_name()) + "\", which this screen needs",
                    utf8(e.node_name()), nullptr);
          } catch (const quarde::NodeNotRegistered& e) {
            out.add(form->line, code::kMissingNode,
                    "the element kind \"" + utf8(e.type_name()) + "\" is not known to this build", "",
                    nullptr);
          } catch (const std::exception& e) {
            // Whatever else a damaged skin makes a screen throw is reported, never a crash.
            out.add(form->line, code::kMissingNode, std::string("the screen cannot be built: ") + e.what(),
                    "", &context);
          }
          if (scene) check_scene(*scene, spec, index, *form, context, out);
        }
      }
    }
  }
  // Set only once every language, profile, orientation and screen has been tried.
  result.loaded = true;
  result.warnings = out.take();
  return result;
}

}  // namespace skinlint
