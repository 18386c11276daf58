// The chooser "FormList": one catalogue of the launcher document (the
// applications or the settings) as a list sorted by name, each entry with
// its picture and a check mark the user flips. "btnBack" hands the checked
// keys to the home screen in an `add_program_icons` event and closes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "home/document.h"
#include "ui/button_element.h"
#include "ui/form.h"
#include "ui/list_element.h"

namespace lv {

class FormList final : public Form, public ListProvider, public ButtonListener, public DocumentListener {
 public:
  FormList(Properties& properties, ElementFormStack& stack);
  ~FormList() override;

  // Fills the list from `catalogue` (not owned; it outlives the form's
  // showing) sorted by the lower-case shown name (the language's text; two
  // of one name each followed by what tells them apart), clears every check mark and shows
  // the form. `kind` is "link" or "setting": what the home screen adds.
  void open(const Catalogue* catalogue, std::u16string_view kind);
  // The keys and shown names in display order, and whether each is checked.
  const std::vector<std::pair<std::u16string, std::u16string>>& entries() const { return entries_; }
  bool checked(size_t index) const { return index < checked_.size() && checked_[index]; }
  const std::u16string& kind() const { return kind_; }
  bool showing() const { return showing_; }
  // Closes the chooser without adding the checked entries (the End key).
  void dismiss() {
    showing_ = false;
    close(true);
  }

  // ---- ListProvider -------------------------------------------------------------
  void item_activated(ListElement& list, int index) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;
  // ---- ButtonListener -------------------------------------------------------------
  bool on_click(ButtonElement& button, Point position) override;
  // ---- DocumentListener -----------------------------------------------------------
  void on_document_refresh(const DocumentEvent& event) override;

 private:
  void bind_parts() override;
  // Collects the catalogue's (key, name) pairs in display order; the check
  // marks follow their keys.
  void collect();
  void finish();

  const Catalogue* catalogue_ = nullptr;
  std::u16string kind_;
  std::vector<std::pair<std::u16string, std::u16string>> entries_;  // key, name
  std::vector<bool> checked_;
  ListElement* list_ = nullptr;
  bool showing_ = false;
};

}  // namespace lv
