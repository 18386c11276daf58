/*
 * Lays out a flow of text runs and inline child elements into lines, and draws them. flow_ fixes
 * the order, and each of its entries indexes runs_ or points at a child. Any change to the runs,
 * alignment, wrapping or fitting clears lines_, so the next layout rebuilds them. layout_x builds
 * the lines at the element's width. layout_y rebuilds them through the font-shrinking search or
 * keeps them, then sets every item's vertical place; draw paints only what lies whole inside the
 * box.
 */
#include "ui/rich_text_element.h"

#include <algorithm>

#include "skin/properties.h"

namespace lv {

namespace {

// Control characters, space and U+200B end a word.
bool is_separator(char16_t c) {
  return c < 0x21 || c == 0x200B;
}

}  // namespace

std::vector<std::u16string> split_words(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (const char16_t c : text) {
    // The separator is added before the cut, so it stays at the end of its word: "ab  c" gives "ab
    // ", " " and "c", and an empty text gives no words.
    word += c;
    if (is_separator(c)) words.push_back(std::move(word)), word.clear();
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

void RichTextElement::load(Properties& properties, NodeRecord record) {
  static const std::u16string kEmpty;
  // Clearing first lets a reload start from an empty flow instead of appending to the old one.
  runs_.clear();
  flow_.clear();
  lines_.clear();
  size_delta_ = 0;
  grow_ = properties.get_integer(record, u"grow", 0) != 0;
  wrap_ = properties.get_integer(record, u"wrap", 0) != 0;
  font_ = properties.get_font(record, u"font", nullptr);
  color_ = properties.get_color(record, u"color", Color{0, 0, 0, 255});
  halign_ = halign_from_keyword(properties.get_string(record, u"halign", kEmpty));
  valign_ = valign_from_keyword(properties.get_string(record, u"valign", kEmpty));
  fit_height_ = properties.get_integer(record, u"fit_height", -1);
  const std::u16string text = properties.text(properties.get_string(record, u"text", kEmpty));
  // The node's own text becomes run 0, with font_ as both of its fonts, ahead of the children.
  if (!text.empty()) add_text(text, font_, font_, color_);
  // The node's children join the flow as inline items (insert_child).
  Element::load(properties, record);
}

ElementPtr RichTextElement::remove_child(Element* child, size_t index) {
  // The flow entry is erased only when the base class handed the child back, so flow_ keeps no
  // pointer to an element that is no longer a child.
  ElementPtr owned = Element::remove_child(child, index);
  if (owned) {
    std::erase_if(flow_, [&](const FlowItem& f) { return f.element == child; });
    lines_.clear();
  }
  return owned;
}

void RichTextElement::insert_child(ElementPtr child, size_t index, Properties& properties, NodeRecord record,
                                   std::u16string_view type_name) {
  // At the place of the child it goes before, or at the end of the flow.
  auto at = flow_.end();
  // The neighbour is looked up before the base call, while index still names the child that the
  // new one goes before; a neighbour missing from flow_ leaves the new item at the end.
  if (index < child_count()) {
    const Element* before = this->child(index);
    at = std::find_if(flow_.begin(), flow_.end(), [&](const FlowItem& f) { return f.element == before; });
  }
  flow_.insert(at, FlowItem{-1, child.get()});
  Element::insert_child(std::move(child), index, properties, record, type_name);
  invalidate_layout();
}

Element* RichTextElement::add_inline(ElementPtr child) {
  Element* added = add_child(std::move(child));
  flow_.push_back(FlowItem{-1, added});
  invalidate_layout();
  return added;
}

void RichTextElement::add_text(std::u16string_view text, FontRef font, FontRef alternative, Color color) {
  runs_.push_back(Run{std::u16string(text), std::move(font), std::move(alternative), color});
  flow_.push_back(FlowItem{static_cast<int>(runs_.size()) - 1, nullptr});
  runs_changed();
}

void RichTextElement::set_text(std::u16string_view id, std::u16string_view text) {
  if (id == this->id()) {
    // Only run entries are dropped. Inline elements keep their order, and the single new run goes
    // first with the element's default font and colour; Element::set_text is called whatever the
    // id.
    std::erase_if(flow_, [](const FlowItem& f) { return f.run >= 0; });
    runs_.clear();
    runs_.push_back(Run{std::u16string(text), font_, font_, color_});
    flow_.insert(flow_.begin(), FlowItem{0, nullptr});
    runs_changed();
  }
  Element::set_text(id, text);
}

void RichTextElement::set_alignment(HAlign halign, VAlign valign) {
  halign_ = halign;
  valign_ = valign;
  runs_changed();
}

void RichTextElement::set_wrap(bool wrap) {
  wrap_ = wrap;
  runs_changed();
}

void RichTextElement::set_fit_height(int32_t fit_height) {
  fit_height_ = fit_height;
  runs_changed();
}

void RichTextElement::runs_changed() {
  lines_.clear();
  invalidate_layout();
  mark_dirty();
}

FontRef RichTextElement::sized(const FontRef& font) const {
  // size_delta_ is taken off each run's own size, floored at 1: a size of 20 with a delta of 6
  // becomes 14, and with a delta of 25 becomes 1.
  if (!font || size_delta_ == 0) return font;
  FontDesc desc = font->desc();
  desc.size = std::max(1, desc.size - size_delta_);
  return get_font(desc);
}

namespace {

// The widths of a run's text from its cumulative extents; text a font could
// not measure in full is measured piece by piece.
class RunWidths {
 public:
  RunWidths(const FontRep* font, std::u16string_view text) : font_(font), text_(text) {
    height_ = measure_text(font, text, -1, &extents_).height;
  }
  bool whole() const { return extents_.size() >= text_.size(); }
  const std::vector<int>& extents() const { return extents_; }
  int32_t height() const { return height_; }
  // Code units [from, to).
  int32_t width(size_t from, size_t to) const {
    if (to <= from) return 0;
    if (!whole()) return measure_text(font_, text_.substr(from, to - from)).width;
    // With cumulative extents {5, 11, 14}, width(1, 3) is 14 - 5 = 9.
    return extents_[to - 1] - (from > 0 ? extents_[from - 1] : 0);
  }
  // The separators that end [from, to): they hang past the end of a line.
  int32_t trail(size_t from, size_t to) const {
    // Only the trailing separators count: "ab  " trails two spaces, and " " trails all of itself.
    size_t end = to;
    while (end > from && is_separator(text_[end - 1])) --end;
    return width(end, to);
  }

 private:
  const FontRep* font_;
  std::u16string_view text_;
  std::vector<int> extents_;
  int32_t height_ = 0;
};

}  // namespace

void RichTextElement::build_lines(int32_t width) {
  // Starting with one empty line gives place a current line from the start; the x that place sets
  // is only a running offset, which place_lines_x replaces.
  lines_.assign(1, Line{});
  auto place = [&](Placed item) {
    Line& line = lines_.back();
    item.box.x = line.width;
    line.width += item.outer_width;
    line.height = std::max(line.height, item.outer_height);
    line.items.push_back(std::move(item));
  };
  auto place_text = [&](const RunWidths& widths, std::u16string_view text, size_t from, size_t to,
                        const FontRef& font, Color color) {
    Placed item;
    item.text = std::u16string(text.substr(from, to - from));
    item.font = font;
    item.color = color;
    item.box.width = widths.width(from, to);
    item.box.height = widths.height();
    item.outer_width = item.box.width;
    item.outer_height = item.box.height;
    item.trail = widths.trail(from, to);
    place(std::move(item));
  };
  for (const FlowItem& f : flow_) {
    if (f.element) {
      Element& e = *f.element;
      if (!e.visible()) continue;
      Placed item;
      item.element = &e;
      const int32_t w = e.width_measure().preferred;
      // The width is set before the height is measured, so a child whose height depends on its
      // width is measured at the width it will have.
      e.set_x_width(e.x(), w);
      const int32_t h = e.height_measure().preferred;
      item.box.width = w;
      item.box.height = h;
      item.outer_width = w + e.border_min().x + e.border_max().x;
      item.outer_height = h + e.border_min().y + e.border_max().y;
      // A line breaks before an element only if it already holds items, so an element wider than
      // the box still goes on a line, alone.
      if (wrap_ && !lines_.back().items.empty() && lines_.back().width + item.outer_width > width)
        lines_.push_back(Line{});
      place(std::move(item));
      continue;
    }
    const Run& run = runs_[static_cast<size_t>(f.run)];
    const FontRef font = sized(run.font);
    if (!wrap_) {
      // Unwrapped, a run is one item on the current line, with its line feeds turned into spaces.
      std::u16string one = run.text;
      std::replace(one.begin(), one.end(), u'\n', u' ');
      const RunWidths widths(font.get(), one);
      place_text(widths, one, 0, one.size(), font, run.color);
      continue;
    }
    // The text layer's wrapping: the run goes on where the line stands, a
    // word too wide for the element is cut, and the separator a line breaks
    // at is dropped. Each line's words stay items of their own, for
    // justifying.
    const std::u16string_view text = run.text;
    const RunWidths widths(font.get(), text);
    // wrap_text starts at the current line's width, so the run continues that line; without full
    // extents the run stays one unbroken piece.
    const std::vector<TextLine> pieces =
        widths.whole() ? wrap_text(text, width, widths.extents(), lines_.back().width)
                       : std::vector<TextLine>{TextLine{0, static_cast<int>(text.size())}};
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i > 0) {
        lines_.push_back(Line{});
        // A line of no words (between two line feeds) is still a line.
        lines_.back().height = widths.height();
      }
      auto at = static_cast<size_t>(pieces[i].start);
      // Each word is placed by its offset in the whole run, so the run's cumulative extents still
      // apply.
      for (const std::u16string& word : split_words(text.substr(at, static_cast<size_t>(pieces[i].length)))) {
        place_text(widths, text, at, at + word.size(), font, run.color);
        at += word.size();
      }
    }
  }
  // An empty last line is dropped unless it is the only line.
  if (lines_.size() > 1 && lines_.back().items.empty()) lines_.pop_back();
  // Separators at the end of a line take no room: right, centred and
  // justified lines end at their last visible character.
  for (Line& line : lines_) {
    // Working from the end, trailing separators come off the line's width until an element or an
    // item with visible text is reached: "end " loses its space and stops, while a lone " " loses
    // all of its width and the scan goes on.
    for (auto item = line.items.rbegin(); item != line.items.rend(); ++item) {
      if (item->element) break;
      line.width -= item->trail;
      if (item->trail < item->outer_width) break;
    }
  }
  place_lines_x();
}

void RichTextElement::place_lines_x() {
  const int32_t w = width();
  for (size_t i = 0; i < lines_.size(); ++i) {
    Line& line = lines_[i];
    // spare is negative for an overlong line, so centred and right-aligned lines then start left
    // of the box.
    const int32_t spare = w - line.width;
    int32_t shift = 0;
    if (halign_ == HAlign::center) shift = spare / 2;
    if (halign_ == HAlign::right) shift = spare;
    const size_t n = line.items.size();
    // The last line and one-item lines are not justified; left and justified lines get no shift.
    const bool justify = halign_ == HAlign::justify && i + 1 < lines_.size() && n > 1;
    int32_t used = 0;
    for (size_t k = 0; k < n; ++k) {
      Placed& item = line.items[k];
      // A justified line gives item k an extra k * spare / (n - 1): a spare of 30 over 4 items
      // gives 0, 10, 20 and 30, so the last item ends at the edge.
      item.box.x =
          shift + used + (justify ? static_cast<int32_t>(k) * spare / static_cast<int32_t>(n - 1) : 0);
      used += item.outer_width;
      // Inline elements get an absolute x past their left margin, since box leaves margins out.
      if (item.element)
        item.element->set_x_width(x() + item.box.x + item.element->border_min().x, item.box.width);
    }
  }
}

bool RichTextElement::overflows() const {
  int32_t total = 0;
  for (const Line& line : lines_) {
    total += line.height;
    // Width is checked line by line, and height against the total of all lines.
    if (line.width > width()) return true;
  }
  return total > height();
}

void RichTextElement::fit() {
  fit_sizes_.clear();
  // Without fit_height_ or a font, fit_sizes_ stays empty and lines_ is left as it is.
  if (fit_height_ == -1 || !font_) return;
  const int32_t s = font_->desc().size;
  int32_t d = s;
  // A halving search from the font's size down toward fit_height_, the smallest size tried;
  // size_delta_ shrinks every run's font by the same amount. With size 20 and fit_height_ 12,
  // where 20, 16 and 15 are too wide, it lays out at 20, 12, 16, 14 and 15, and ends at 14 below.
  // If fit_height_ is not below the size, only the size itself is tried.
  int32_t step = s - fit_height_;
  int32_t fitting = -1;  // the largest size tried that fitted
  for (;;) {
    size_delta_ = s - d;
    build_lines(width());
    fit_sizes_.push_back(d);
    const bool over = overflows();
    if (!over) fitting = std::max(fitting, d);
    if (step == 0) break;
    if (over) {
      if (d <= fit_height_) break;
      d -= step;
    } else {
      // A fit at the full size, or with no step left, ends the search.
      if (d >= s || step < 1) break;
      d += step;
    }
    step /= 2;
  }
  // The search may end on a size that overflows after a smaller one fitted:
  // the text goes back to the size that fitted instead of being cut.
  if (overflows() && fitting > 0 && s - size_delta_ != fitting) {
    size_delta_ = s - fitting;
    build_lines(width());
  }
}

void RichTextElement::layout_x() {
  build_lines(width());
}

void RichTextElement::layout_y() {
  // Lines are rebuilt here only for fitting or after a change cleared them; otherwise the lines
  // from layout_x stay.
  if (fit_height_ != -1)
    fit();
  else if (lines_.empty())
    build_lines(width());
  place_lines_y();
}

void RichTextElement::place_lines_y() {
  int32_t total = 0;
  for (const Line& line : lines_) total += line.height;
  int32_t top = 0;
  // Clamped at 0, text taller than the box starts at its top, and draw then skips the lines that
  // pass the bottom.
  if (valign_ == VAlign::center) top = std::max(0, (height() - total) / 2);
  if (valign_ == VAlign::bottom) top = std::max(0, height() - total);
  for (Line& line : lines_) {
    for (Placed& item : line.items) {
      // Text items take the whole line height, and draw centres them vertically in it.
      if (!item.element) {
        item.box.y = top;
        item.box.height = line.height;
        continue;
      }
      Element& e = *item.element;
      const int32_t margins = e.border_min().y + e.border_max().y;
      int32_t offset = 0;
      int32_t h = item.box.height;
      if (e.anchor_y() == AnchorMode::CENTER) offset = (line.height - margins - h) / 2;
      if (e.anchor_y() == AnchorMode::MAX_SIDE) offset = line.height - margins - h;
      if (e.anchor_y() == AnchorMode::BOTH_SIDE) h = line.height - margins;
      item.box.y = top + e.border_min().y + offset;
      e.set_y_height(y() + item.box.y, h);
    }
    top += line.height;
  }
  mark_dirty();
}

void RichTextElement::measure_width(Measure& range) {
  Element::measure_width(range);
  if (!grow_) return;
  // The preferred width is everything on one line: visible elements with their margins, plus each
  // run measured whole at its shrunk size.
  int32_t all = 0;
  for (const FlowItem& f : flow_) {
    if (f.element) {
      if (f.element->visible())
        all += f.element->width_measure().preferred + f.element->border_min().x + f.element->border_max().x;
    } else {
      all += measure_text(sized(runs_[static_cast<size_t>(f.run)].font).get(),
                          runs_[static_cast<size_t>(f.run)].text)
                 .width;
    }
  }
  range.preferred = std::max(range.preferred, all);
}

void RichTextElement::measure_height(Measure& range) {
  Element::measure_height(range);
  if (!grow_) return;
  // Lines are built at the current width as a side effect, so the preferred height is what
  // wrapping at that width needs.
  build_lines(width());
  int32_t total = 0;
  for (const Line& line : lines_) total += line.height;
  range.preferred = std::max(range.preferred, total);
}

void RichTextElement::draw(RenderSurface& surface, Point origin) {
  const ClipScope clip(surface, origin, {width(), height()});
  for (const Line& line : lines_) {
    for (const Placed& item : line.items) {
      if (item.element || item.text.empty()) continue;
      // A paragraph squeezed below its text (a form shortened by the input
      // panel) shows the lines that fit whole, never a sliced one.
      if (item.box.y < 0 || item.box.y + item.box.height > height()) continue;
      draw_text(item.font.get(), surface, item.color.red, item.color.green, item.color.blue, item.text,
                {origin.x + item.box.x, origin.y + item.box.y}, {item.box.width, item.box.height},
                HAlign::left, VAlign::center, false);
    }
  }
  // Inline items likewise: only those that fit whole.
  for (size_t i = 0; i < child_count(); ++i) {
    Element& item = *child(i);
    // Child positions are absolute, so subtracting this element's own position gives the offset
    // inside the box.
    const int top = item.y() - y();
    if (top < 0 || top + item.height() > height()) continue;
    draw_element(item, surface, {origin.x + item.x() - x(), origin.y + top});
  }
}

}  // namespace lv
