/*
 * Shows the web favorites returned by load_favorites, sorted by lower-cased name, with ruler
 * letters made by favorite_letter. Each row shows only the file-name part of a favorite's name.
 * Picking a row broadcasts add_url_icon, with the name in text1 and the address in text4, and then
 * hides the form.
 */
#include "screens/form_favorites.h"

#include <algorithm>

#include "base/paths.h"
#include "platform/unicode.h"
#include "ui/text_element.h"

namespace lv {

namespace {

class FavoriteItem final : public ListItem {
 public:
  FavoriteItem(Properties& properties, std::u16string text)
      : properties_(properties), text_(std::move(text)) {}
  void bind(ListElement&, bool again) override {
    if (!again && !load_from_skin(properties_, u"FavoritesItem")) return;
    require_as<TextElement>(*this, u"text").set_text(text_);
  }

 private:
  Properties& properties_;
  std::u16string text_;
};

}  // namespace

// The extension is cut before the initial is taken. For example, "News.url" becomes "News" and
// gives the initial of "News".
std::u16string favorite_letter(std::u16string_view name) {
  if (const auto dot = path_extension_pos(name)) name = name.substr(0, *dot);
  return upper_initial(name);
}

FormFavorites::FormFavorites(Properties& properties, ElementFormStack& stack)
    : PickerForm(properties, stack, u"FormFinder", u"listFinder") {
  build();
}

void FormFavorites::open() {
  show_form();
  hide_hint();
  set_title(properties().text(u"Favorites"));
  favorites_ = load_favorites();
  // Names are lowered inside each comparison. The stable sort keeps equal names in the reader's
  // order.
  std::stable_sort(favorites_.begin(), favorites_.end(), [](const Favorite& a, const Favorite& b) {
    return platform::to_lower(a.name) < platform::to_lower(b.name);
  });
  std::vector<std::u16string> letters;
  for (const auto& favorite : favorites_) add_letter(letters, favorite_letter(favorite.name));
  set_letters(std::move(letters));
  // The list is reset last, so create_item already sees the sorted favorites.
  reset_list(static_cast<int>(favorites_.size()));
}

void FormFavorites::item_activated(ListElement&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= favorites_.size()) return;
  DocumentEvent event;
  event.set(DocumentEvent::add_url_icon);
  event.text1 = favorites_[static_cast<size_t>(index)].name;
  event.text4 = favorites_[static_cast<size_t>(index)].address;
  broadcast(event);
  hide_form();
}

std::unique_ptr<ListItem> FormFavorites::create_item(ListElement&, int index) {
  if (index < 0 || static_cast<size_t>(index) >= favorites_.size()) return nullptr;
  return std::make_unique<FavoriteItem>(properties(),
                                        path_file_name(favorites_[static_cast<size_t>(index)].name));
}

int FormFavorites::row_of_letter(std::u16string_view letter) const {
  for (size_t i = 0; i < favorites_.size(); ++i)
    if (upper_initial(favorites_[i].name) == letter) return static_cast<int>(i);
  return -1;
}

}  // namespace lv
