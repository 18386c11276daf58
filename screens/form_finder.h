// The finder: the device's folders and files, one folder at a time, with an
// up row below the root, the folders, then the files with their pictures.
// A folder row opens the folder; a file row puts a file icon on the home
// screen. The finder remembers its folder for the whole run and, when that
// folder is gone (a storage card taken out), falls back to the nearest
// parent that exists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gfx/picture.h"
#include "screens/picker_form.h"

namespace lv {

class FormFinder final : public PickerForm {
 public:
  FormFinder(Properties& properties, ElementFormStack& stack);

  // Shows the remembered folder, or its nearest existing parent.
  void open();
  // Lists the folder and makes it the current one.
  void show_folder(const std::u16string& folder);

  const std::u16string& folder() const { return folder_; }
  bool at_root() const { return root_; }
  const std::vector<std::u16string>& folders() const { return folders_; }
  const std::vector<std::u16string>& files() const { return files_; }
  int row_count() const;

  // ---- ListProvider -------------------------------------------------------------
  void item_activated(ListElement& list, int index) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;

 private:
  int row_of_letter(std::u16string_view letter) const override;
  void on_event(const DocumentEvent& event) override;

  std::u16string folder_ = u"/";
  bool root_ = true;
  std::vector<std::u16string> folders_;
  std::vector<std::u16string> files_;
};

// "/", "\" and the empty text.
bool is_root_folder(std::u16string_view folder);
// The folder's parent: the text up to and including the last separator
// after one trailing separator is removed.
std::u16string parent_folder(std::u16string_view folder);
// The folder itself when it exists, else its nearest parent that does (the
// root always does).
std::u16string nearest_existing_folder(std::u16string folder);
// The folders' initials in upper case, then the files' (names without
// extension) in lower case, after "." below the root; runs of one letter
// give one.
std::vector<std::u16string> finder_letters(bool at_root, const std::vector<std::u16string>& folders,
                                           const std::vector<std::u16string>& files);

}  // namespace lv
