// "richtext": runs of text and inline elements flowed into lines with four
// alignments; it can shrink its font until the text fits.
#pragma once

#include <string>
#include <vector>

#include "skin/color.h"
#include "skin/element.h"
#include "skin/font.h"
#include "skin/text.h"

namespace lv {

class RichTextElement : public Element {
 public:
  void load(Properties& properties, NodeRecord record) override;
  ElementPtr remove_child(Element* child, size_t index) override;
  void insert_child(ElementPtr child, size_t index, Properties& properties, NodeRecord record,
                    std::u16string_view type_name) override;
  void child_visibility_changed() override { invalidate_layout(); }
  void set_text(std::u16string_view id, std::u16string_view text) override;
  void draw(RenderSurface& surface, Point origin) override;
  void layout_x() override;
  void layout_y() override;
  void measure_width(Measure& range) override;
  void measure_height(Measure& range) override;

  // Appends a run; the alternative font is used for characters the normal
  // one is not meant for (kept for the skins that name one).
  void add_text(std::u16string_view text, FontRef font, FontRef alternative, Color color);
  // Appends an element made by code as an inline item.
  Element* add_inline(ElementPtr child);

  void set_alignment(HAlign halign, VAlign valign);
  void set_wrap(bool wrap);
  void set_fit_height(int32_t fit_height);
  void set_font(FontRef font) { font_ = std::move(font); }
  int32_t size_delta() const { return size_delta_; }
  // The font sizes the last fitting laid out at, in order.
  const std::vector<int32_t>& fit_sizes() const { return fit_sizes_; }

  // A laid-out item: a piece of a run's text, or an inline element.
  struct Placed {
    std::u16string text;  // empty for an inline element
    FontRef font;
    Color color;
    Element* element = nullptr;
    Rect box;  // relative to the element; for inline elements without margins
    int32_t outer_width = 0;
    int32_t outer_height = 0;
    int32_t trail = 0;  // the separators ending the text, which take no room at a line's end
  };
  struct Line {
    std::vector<Placed> items;
    int32_t width = 0;  // to the end of its last visible character
    int32_t height = 0;
  };
  // The lines of the last layout.
  const std::vector<Line>& lines() const { return lines_; }

 private:
  struct Run {
    std::u16string text;
    FontRef font;
    FontRef alternative;
    Color color;
  };
  // One entry per item of the flow: a run (index into runs_) or an element.
  struct FlowItem {
    int run = -1;
    Element* element = nullptr;
  };

  FontRef sized(const FontRef& font) const;
  void build_lines(int32_t width);
  void place_lines_x();
  void place_lines_y();
  bool overflows() const;
  void fit();
  void runs_changed();

  std::vector<Run> runs_;
  std::vector<FlowItem> flow_;
  std::vector<Line> lines_;
  std::vector<int32_t> fit_sizes_;
  FontRef font_;
  Color color_{0, 0, 0, 255};
  HAlign halign_ = HAlign::center;
  VAlign valign_ = VAlign::center;
  int32_t fit_height_ = -1;
  int32_t size_delta_ = 0;
  bool grow_ = false;
  bool wrap_ = false;
};

// The words of a text: cut after every code unit below 0x21 and U+200B, so
// each separator stays with the word before it.
std::vector<std::u16string> split_words(std::u16string_view text);

}  // namespace lv
