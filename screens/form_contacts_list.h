// The contacts list: every contact of the phone in a checkable list sorted
// by its text, with the alphabet ruler. Closed with "btnBack", it hands the
// checked contacts to the home screen, which adds a contact icon for each.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "screens/picker_form.h"

namespace lv {

class FormContactsList final : public PickerForm {
 public:
  struct Entry {
    uint32_t oid = 0;
    std::u16string text;
  };

  FormContactsList(Properties& properties, ElementFormStack& stack);

  // Rebuilds the list from the document's contacts and shows it.
  void open();
  // Check marks cleared, entries sorted by their text, ruler letters made.
  void refresh();

  const std::vector<Entry>& entries() const { return entries_; }
  bool checked(int index) const;

  // ---- ListProvider -------------------------------------------------------------
  void item_activated(ListElement& list, int index) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;

  // The contact's photo seen through the entry's "image" picture; null
  // without a photo. Kept until the next refresh.
  PictureRef photo_for(uint32_t oid, const PictureView& mask);

 private:
  int row_of_letter(std::u16string_view letter) const override;
  void on_back() override;
  void on_event(const DocumentEvent& event) override;

  std::vector<Entry> entries_;
  std::vector<uint8_t> checked_;
  std::map<uint32_t, PictureRef> photos_;
};

}  // namespace lv
