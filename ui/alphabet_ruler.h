// The alphabet ruler beside long alphabetical lists: a column of letters on
// which the finger slides to jump to a letter. It is a controller, not an
// element kind: it fills the table "ruler_table" of a screen with letter cells
// and turns presses and drags on "ruler_button" (and "ruler_button2") into
// letter reports for its owner.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "skin/element.h"
#include "ui/button_element.h"

namespace lv {

class AlphabetRuler;
class Properties;

struct LetterReport {
  int index = 0;  // into the ruler's letters
  std::u16string letter;
  bool pressed = false;  // the finger is down on the button
  bool cancelled = false;
};

class RulerOwner {
 public:
  virtual ~RulerOwner() = default;
  virtual void on_letter(AlphabetRuler& ruler, const LetterReport& report) = 0;
};

// The elements it is bound to must outlive it (it unhooks itself from them
// when destroyed).
class AlphabetRuler final : public ButtonListener, public GeometryObserver {
 public:
  AlphabetRuler(RulerOwner& owner, std::u16string cell_node);
  ~AlphabetRuler() override;
  AlphabetRuler(const AlphabetRuler&) = delete;
  AlphabetRuler& operator=(const AlphabetRuler&) = delete;

  // Finds the buttons and the table below the container (quarde::NodeNotFound
  // when "ruler_button" or "ruler_table" is missing) and measures one cell.
  void bind(Properties& properties, Element& container);
  // The elements it was bound to are gone (the form was built again from a
  // new skin): forgets them without touching them, before bind.
  void forget_parts();
  void set_letters(std::vector<std::u16string> letters);

  const std::vector<std::u16string>& letters() const { return letters_; }
  const std::vector<Element*>& cells() const { return cells_; }
  int cell_height() const { return cell_height_; }
  // The letter's index at a height in root coordinates: every letter is
  // reachable, also those without a cell of their own.
  std::optional<int> letter_index_at(int y) const;

  // ButtonListener
  bool on_click(ButtonElement& button, Point position) override;
  void on_press_changed(ButtonElement& button, Point position, bool cancelled) override;
  Point on_drag(ButtonElement& button, Point position, Point delta) override;
  // GeometryObserver: a new table height rebuilds the cells.
  void on_width(Element& element, int32_t width) override;
  void on_height(Element& element, int32_t height) override;

 private:
  void rebuild();
  ElementPtr make_cell() const;
  void report(Point position, bool pressed, bool cancelled);
  void unhook();

  RulerOwner& owner_;
  std::u16string cell_node_;
  Properties* properties_ = nullptr;
  ButtonElement* button_ = nullptr;
  ButtonElement* button2_ = nullptr;
  Element* table_ = nullptr;
  int cell_height_ = 0;
  int built_height_ = -1;
  std::vector<Element*> cells_;
  std::vector<std::u16string> letters_;
};

}  // namespace lv
