// The frame of the screens that pick from a long alphabetical list: the
// contacts list, the favorites and the finder. Each has a list, an alphabet
// ruler whose touched letter shows in "hint" and scrolls the list, and
// "btnBack"; each hears the document and closes when the phone locks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "home/document.h"
#include "skin/node_errors.h"
#include "ui/alphabet_ruler.h"
#include "ui/button_element.h"
#include "ui/form.h"
#include "ui/list_element.h"

namespace lv {

class PickerForm : public Form,
                   public ListProvider,
                   public ButtonListener,
                   public RulerOwner,
                   public DocumentListener {
 public:
  ~PickerForm() override;

  bool showing() const { return showing_; }
  ListElement& list() { return *list_; }
  const std::vector<std::u16string>& letters() const { return ruler_.letters(); }
  // The letter "hint" shows; empty while it is hidden.
  std::u16string hint_text() const;
  // Closes the screen without acting (the End key going home).
  void dismiss() {
    if (showing_ || is_open()) hide_form();
  }

  // ---- ButtonListener: "btnBack" ----------------------------------------------
  bool on_click(ButtonElement& button, Point position) override;
  // ---- RulerOwner -------------------------------------------------------------
  void on_letter(AlphabetRuler& ruler, const LetterReport& report) override;
  // ---- DocumentListener: closes on `locking`, the rest goes to on_event --------
  void on_document_refresh(const DocumentEvent& event) override;

 protected:
  // `node`: the form's skin node; `list_id`: its list.
  PickerForm(Properties& properties, ElementFormStack& stack, std::u16string node, std::u16string list_id);

  void bind_parts() override;
  // The row the letter jumps to; -1 for none.
  virtual int row_of_letter(std::u16string_view letter) const = 0;
  // "btnBack"; closes by default.
  virtual void on_back() { hide_form(); }
  // A document event other than `locking`.
  virtual void on_event(const DocumentEvent&) {}

  // Sets the showing flag and shows the form over the home screen.
  void show_form();
  // Clears the showing flag and closes the form.
  void hide_form();
  void set_letters(std::vector<std::u16string> letters);
  void hide_hint();
  // The skin's "title", when it has one.
  void set_title(const std::u16string& text);
  void reset_list(int count);

  static void broadcast(const DocumentEvent& event);

 private:
  std::u16string list_id_;
  AlphabetRuler ruler_;
  ListElement* list_ = nullptr;
  Element* hint_ = nullptr;
  std::u16string hint_letter_;
  int count_ = 0;
  bool showing_ = false;
};

// The child with the id as the kind the screen needs; quarde::NodeNotFound
// when it is missing or of another kind.
template <class T>
T& require_as(const Element& parent, std::u16string_view id) {
  auto* found = dynamic_cast<T*>(&parent.require_child(id));
  if (!found) throw quarde::NodeNotFound(parent.id(), std::u16string(id));
  return *found;
}

// The first character of the text in upper case; empty for an empty text.
std::u16string upper_initial(std::u16string_view text);
// Appends the letter unless it equals the last one (and is not empty).
void add_letter(std::vector<std::u16string>& letters, std::u16string letter);

}  // namespace lv
