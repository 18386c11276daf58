/*
 * Browses the device one folder at a time. show_folder walks a folder into a FolderLister, sorts
 * the folders and files by lower-cased path, sets the title and ruler letters and resets the list.
 * Rows are the up row at index 0 when below the root, then the folders, then the files.
 * item_activated, create_item and row_of_letter all apply that same offset. The up row and folder
 * rows call show_folder, while a file row broadcasts add_file_icon with the file's path and hides
 * the form.
 */
#include "screens/form_finder.h"

#include <algorithm>

#include "base/file.h"
#include "base/folder_walker.h"
#include "base/paths.h"
#include "home/icons/icon_list.h"
#include "home/icons/system_icon.h"
#include "platform/unicode.h"
#include "ui/text_element.h"

namespace lv {

namespace {

// Files get lower-case ruler letters, so in the ruler they stay apart from the folders' upper-case
// ones.
std::u16string lower_initial(std::u16string_view name) {
  if (name.empty()) return {};
  return std::u16string(1, platform::to_lower(name.front()));
}

// For example, "\Docs\report.txt" gives "report".
std::u16string name_without_extension(std::u16string_view path) {
  std::u16string name = path_file_name(path);
  if (const auto dot = path_extension_pos(name)) name.resize(*dot);
  return name;
}

void sort_by_lower_path(std::vector<std::u16string>& paths) {
  std::stable_sort(paths.begin(), paths.end(), [](const std::u16string& a, const std::u16string& b) {
    return platform::to_lower(a) < platform::to_lower(b);
  });
}

// The files and folders of one folder, collected as full paths.
class FolderLister final : public FolderVisitor {
 public:
  bool file_found(const std::u16string& path) override {
    files.push_back(path);
    return true;
  }
  bool folder_found(const std::u16string& path) override {
    folders.push_back(path);
    return true;
  }
  std::vector<std::u16string> files;
  std::vector<std::u16string> folders;
};

// The up row, a folder or a file: a skin node and its text; a file's row
// shows the file's icon, or the skin's picture when the shell has none.
class FinderRowItem final : public ListItem {
 public:
  FinderRowItem(Properties& properties, std::u16string_view node, std::u16string text,
                std::u16string file = {})
      : properties_(properties), node_(node), text_(std::move(text)), file_(std::move(file)) {}
  // The text is set on every bind. Only "FinderFile" rows go on to load an icon by the file's
  // path, and without one the skin's "image" picture is shown instead.
  void bind(ListElement&, bool again) override {
    if (!again && !load_from_skin(properties_, node_)) return;
    require_as<TextElement>(*this, u"text").set_text(text_);
    if (node_ != u"FinderFile") return;
    auto& icon = require_as<SystemIconElement>(*this, u"iconnode");
    IconHandle handle = nullptr;
    Document* document = Document::instance();
    if (IconList* icons = document ? document->file_icons() : nullptr)
      handle = icons->load_icon_for_key(file_);
    icon.set_hicon(handle, false);
    icon.set_visible(handle != nullptr);
    if (Element* picture = find_child(u"image")) picture->set_visible(handle == nullptr);
  }

 private:
  Properties& properties_;
  // A view, not a copy: every caller passes a string literal, which outlives the item.
  std::u16string_view node_;
  std::u16string text_;
  std::u16string file_;
};

}  // namespace

bool is_root_folder(std::u16string_view folder) {
  return folder.empty() || folder == u"/" || folder == u"\\";
}

std::u16string parent_folder(std::u16string_view folder) {
  return path_dir(path_strip_separator(folder));
}

// Climbs one parent at a time until an existing directory or the root is reached. For example,
// "\Storage Card\Docs" becomes "\Storage Card\" and then "\" once the card is gone.
std::u16string nearest_existing_folder(std::u16string folder) {
  while (!is_root_folder(folder)) {
    const FileInfo info = file_info(folder);
    if (info.exists && info.is_directory) break;
    folder = parent_folder(folder);
  }
  return folder;
}

std::vector<std::u16string> finder_letters(bool at_root, const std::vector<std::u16string>& folders,
                                           const std::vector<std::u16string>& files) {
  std::vector<std::u16string> letters;
  // "." stands for the up row, which only exists below the root.
  if (!at_root) add_letter(letters, u".");
  for (const auto& folder : folders) add_letter(letters, upper_initial(path_file_name(folder)));
  for (const auto& file : files) add_letter(letters, lower_initial(name_without_extension(file)));
  return letters;
}

FormFinder::FormFinder(Properties& properties, ElementFormStack& stack)
    : PickerForm(properties, stack, u"FormFinder", u"listFinder") {
  build();
}

void FormFinder::open() {
  show_form();
  show_folder(nearest_existing_folder(folder_));
}

void FormFinder::show_folder(const std::u16string& folder) {
  hide_hint();
  FolderLister lister;
  // The walker counts an empty folder as the current directory: the root
  // is listed as "\".
  walk_folder(is_root_folder(folder) ? u"\\" : folder, u"*", u"*", false, lister);
  // The folder is recorded only after the walk, and the root flag decides both the title and the
  // up row.
  folder_ = folder;
  root_ = is_root_folder(folder);
  // The title says where the list is: the screen's name at the root, else
  // the folder.
  set_title(root_ ? properties().text(u"Finder") : folder);
  folders_ = std::move(lister.folders);
  files_ = std::move(lister.files);
  sort_by_lower_path(folders_);
  sort_by_lower_path(files_);
  set_letters(finder_letters(root_, folders_, files_));
  reset_list(row_count());
}

// For example, 2 folders and 3 files below the root give 2 + 3 + 1 = 6 rows.
int FormFinder::row_count() const {
  return static_cast<int>(folders_.size() + files_.size()) + (root_ ? 0 : 1);
}

void FormFinder::item_activated(ListElement&, int index) {
  if (index < 0 || index >= row_count()) return;
  if (!root_ && index == 0) {
    show_folder(parent_folder(folder_));
    return;
  }
  // Below the root, index 3 with 2 folders gives i = 2, which is past the folders, so it becomes
  // the first file.
  size_t i = static_cast<size_t>(index - (root_ ? 0 : 1));
  if (i < folders_.size()) {
    show_folder(folders_[i]);
    return;
  }
  i -= folders_.size();
  DocumentEvent event;
  event.set(DocumentEvent::add_file_icon);
  event.text1 = files_[i];
  broadcast(event);
  hide_form();
}

std::unique_ptr<ListItem> FormFinder::create_item(ListElement&, int index) {
  if (index < 0 || index >= row_count()) return nullptr;
  if (!root_ && index == 0)
    return std::make_unique<FinderRowItem>(properties(), u"FinderEllipsis",
                                           properties().text(u"FINDER_ELLIPSIS"));
  size_t i = static_cast<size_t>(index - (root_ ? 0 : 1));
  if (i < folders_.size())
    return std::make_unique<FinderRowItem>(properties(), u"FinderFolder", path_file_name(folders_[i]));
  i -= folders_.size();
  return std::make_unique<FinderRowItem>(properties(), u"FinderFile", path_file_name(files_[i]), files_[i]);
}

int FormFinder::row_of_letter(std::u16string_view letter) const {
  const int first = root_ ? 0 : 1;
  // "." leads to the up row at index 0. At the root there is no such row, so the result is -1.
  if (letter == u".") return root_ ? -1 : 0;
  for (size_t i = 0; i < folders_.size(); ++i)
    if (upper_initial(path_file_name(folders_[i])) == letter) return first + static_cast<int>(i);
  for (size_t i = 0; i < files_.size(); ++i)
    if (lower_initial(name_without_extension(files_[i])) == letter)
      return first + static_cast<int>(folders_.size() + i);
  return -1;
}

void FormFinder::on_event(const DocumentEvent& event) {
  // The same fallback as open, so a folder removed while shown is replaced by its nearest existing
  // parent.
  if (event.has(DocumentEvent::refresh_files) && showing()) show_folder(nearest_existing_folder(folder_));
}

}  // namespace lv
