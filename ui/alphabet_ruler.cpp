/*
 * AlphabetRuler binds to a container's buttons and table and measures one cell made from the skin
 * node cell_node_. It then fills the table with as many letter cells as its height holds. Presses
 * and drags map a y position over the table's whole height to a letter index, which the owner
 * receives as a LetterReport. Table height changes re-run rebuild through on_height. unhook
 * detaches the ruler before a rebind or destruction, while forget_parts drops pointers to elements
 * that are already gone.
 */
#include "ui/alphabet_ruler.h"

#include <algorithm>

#include "skin/node_errors.h"
#include "skin/properties.h"
#include "ui/text_element.h"

namespace lv {

AlphabetRuler::AlphabetRuler(RulerOwner& owner, std::u16string cell_node)
    : owner_(owner), cell_node_(std::move(cell_node)) {}

AlphabetRuler::~AlphabetRuler() {
  unhook();
}

void AlphabetRuler::unhook() {
  // Only buttons whose listener is still this ruler are cleared, leaving any listener set later by
  // others.
  for (ButtonElement* b : {button_, button2_})
    if (b && b->listener() == this) b->set_listener(nullptr);
  if (table_) table_->set_geometry_observer(nullptr);
}

void AlphabetRuler::forget_parts() {
  button_ = button2_ = nullptr;
  table_ = nullptr;
  cells_.clear();
}

void AlphabetRuler::bind(Properties& properties, Element& container) {
  // Unhooking first stops the previous binding's buttons and table from calling back.
  unhook();
  properties_ = &properties;
  button_ = dynamic_cast<ButtonElement*>(&container.require_child(u"ruler_button"));
  // dynamic_cast yields null when "ruler_button" exists but is not a button, which is reported as
  // missing too.
  if (!button_) throw quarde::NodeNotFound(container.id(), u"ruler_button");
  button2_ = container.find_child_as<ButtonElement>(u"ruler_button2");
  table_ = &container.require_child(u"ruler_table");
  for (ButtonElement* b : {button_, button2_})
    if (b) b->set_listener(this);
  table_->set_geometry_observer(this);
  cells_.clear();
  table_->clear_children();
  table_->invalidate_layout();
  // The probe only measures the preferred height and is never added. With no skin node the height
  // is 0, and rebuild makes no cells.
  const ElementPtr probe = make_cell();
  cell_height_ = probe ? probe->height_measure().preferred : 0;
  built_height_ = -1;
  rebuild();
}

void AlphabetRuler::set_letters(std::vector<std::u16string> letters) {
  letters_ = std::move(letters);
  // Before bind the letters are only stored; bind's rebuild shows them.
  if (!table_) return;
  rebuild();
  table_->layout_y();
}

ElementPtr AlphabetRuler::make_cell() const {
  if (!properties_) return nullptr;
  const NodeRecord record = properties_->find_node(cell_node_);
  if (!record) return nullptr;
  static const std::u16string kText = u"text";
  ElementPtr cell = ElementRegistry::create_kind(properties_->get_string(record, u"type", kText));
  cell->load(*properties_, record);
  return cell;
}

void AlphabetRuler::rebuild() {
  if (!table_) return;
  built_height_ = table_->height();
  const int available = std::max(0, table_->height() - table_->border_min().y - table_->border_max().y);
  const size_t n = letters_.size();
  // For example, a table 200 high with borders of 10 leaves 180; 20-high cells give 9. With 26
  // letters that is 9 cells, and with 5 letters 5 cells.
  const size_t c = cell_height_ >= 1 ? std::min(n, static_cast<size_t>(available / cell_height_)) : 0;
  while (cells_.size() > c) {
    Element* last = cells_.back();
    cells_.pop_back();
    const auto& kids = table_->children();
    for (size_t i = 0; i < kids.size(); ++i)
      if (kids[i].get() == last) {
        table_->remove_child(last, i);  // destroyed here
        break;
      }
  }
  while (cells_.size() < c) {
    ElementPtr cell = make_cell();
    // A failed cell stops growth, leaving fewer cells than c.
    if (!cell) break;
    cells_.push_back(table_->add_child(std::move(cell)));
  }
  // When the letters do not all fit, the shown ones spread evenly.
  for (size_t i = 0; i < cells_.size(); ++i) {
    // For example, with 26 letters and 9 cells, cells show indices 0, 2, 5, 8, 11, 14, 17, 20, 23.
    const std::u16string& letter = letters_[i * n / cells_.size()];
    if (auto* text = dynamic_cast<TextElement*>(cells_[i]))
      text->set_text(letter);
    else
      cells_[i]->set_text(u"#text", letter);
  }
  table_->layout_x();
}

std::optional<int> AlphabetRuler::letter_index_at(int y) const {
  if (!table_ || cells_.empty() || letters_.empty() || table_->height() <= 0) return std::nullopt;
  const int64_t n = static_cast<int64_t>(letters_.size());
  // The 64-bit product avoids overflow. For example, a table at y 100, 260 high, with 26 letters:
  // y 135 gives 35*26/260 = 3.
  const int64_t scaled = (static_cast<int64_t>(y) - table_->y()) * n;
  int64_t index = scaled / table_->height();
  // Division truncates toward zero, so positions above the table are rounded down before clamping
  // to 0.
  if (scaled < 0 && scaled % table_->height() != 0) --index;  // floor
  return static_cast<int>(std::clamp<int64_t>(index, 0, n - 1));
}

void AlphabetRuler::report(Point position, bool pressed, bool cancelled) {
  const std::optional<int> index = letter_index_at(position.y);
  if (!index) return;
  // Without cells or letters, letter_index_at gives no index and nothing is reported.
  owner_.on_letter(*this, LetterReport{*index, letters_[static_cast<size_t>(*index)], pressed, cancelled});
}

bool AlphabetRuler::on_click(ButtonElement&, Point) {
  // Clicks are consumed; letters are reported from press changes and drags instead.
  return true;
}

void AlphabetRuler::on_press_changed(ButtonElement& button, Point position, bool cancelled) {
  report(position, button.pressed(), cancelled);
}

Point AlphabetRuler::on_drag(ButtonElement&, Point position, Point) {
  report(position, true, false);
  return {};
}

void AlphabetRuler::on_width(Element&, int32_t) {}

void AlphabetRuler::on_height(Element&, int32_t height) {
  // Only a height different from the one the cells were built for rebuilds; on_width ignores
  // widths.
  if (height != built_height_) rebuild();
}

}  // namespace lv
