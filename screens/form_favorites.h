// The web favorites: the browser's ".url" files and the bookmarks of a
// hotlist, sorted by name, with the alphabet ruler. A pick puts a web-link
// icon on the home screen.
#pragma once

#include <memory>
#include <vector>

#include "screens/favorites_reader.h"
#include "screens/picker_form.h"

namespace lv {

class FormFavorites final : public PickerForm {
 public:
  FormFavorites(Properties& properties, ElementFormStack& stack);

  // Reads the favorites again and shows them.
  void open();

  const std::vector<Favorite>& favorites() const { return favorites_; }

  // ---- ListProvider -------------------------------------------------------------
  void item_activated(ListElement& list, int index) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;

 private:
  int row_of_letter(std::u16string_view letter) const override;

  std::vector<Favorite> favorites_;
};

// The ruler letter of a favorite's name: its first character in upper case,
// after a trailing extension is cut off; empty when nothing is left.
std::u16string favorite_letter(std::u16string_view name);

}  // namespace lv
