#include "base/folder_walker.h"

#include "base/paths.h"
#include "platform/files.h"

namespace lv {
namespace {

// Deep enough for any real folder tree; a tree whose links lead back into
// itself ends here instead of running forever.
constexpr int kMaxDepth = 64;

std::u16string join(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return std::u16string(name);
  return path_strip_separator(folder) + u"\\" + std::u16string(name);
}

// False when the visitor asked to stop.
bool walk(const std::u16string& folder, std::u16string_view file_pattern, std::u16string_view folder_pattern,
          bool recursive, FolderVisitor& visitor, int depth) {
  for (const platform::FindData& entry : platform::find_files(join(folder, file_pattern))) {
    if (entry.is_directory) continue;
    if (!visitor.file_found(join(folder, entry.name))) return false;
  }
  for (const platform::FindData& entry : platform::find_files(join(folder, folder_pattern))) {
    if (!entry.is_directory || entry.name == u"." || entry.name == u"..") continue;
    const std::u16string path = join(folder, entry.name);
    if (!visitor.folder_found(path)) return false;
    if (recursive && depth < kMaxDepth &&
        !walk(path, file_pattern, folder_pattern, recursive, visitor, depth + 1))
      return false;
  }
  return true;
}

class FileCollector final : public FolderVisitor {
 public:
  bool file_found(const std::u16string& path) override {
    files.push_back(path);
    return true;
  }
  bool folder_found(const std::u16string&) override { return true; }
  std::vector<std::u16string> files;
};

}  // namespace

void walk_folder(std::u16string_view folder, std::u16string_view file_pattern,
                 std::u16string_view folder_pattern, bool recursive, FolderVisitor& visitor) {
  const std::u16string expanded = folder.empty() ? std::u16string() : expand_path(folder);
  walk(expanded, file_pattern, folder_pattern, recursive, visitor, 0);
}

std::vector<std::u16string> list_files(std::u16string_view folder, std::u16string_view file_pattern,
                                       std::u16string_view folder_pattern, bool recursive) {
  FileCollector collector;
  walk_folder(folder, file_pattern, folder_pattern, recursive, collector);
  return std::move(collector.files);
}

}  // namespace lv
