#include "base/folder_walker.h"

#include <utility>

#include "base/log.h"
#include "base/paths.h"
#include "base/stop_request.h"
#include "platform/files.h"

namespace lv {
namespace {

std::u16string join(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return std::u16string(name);
  return path_strip_separator(folder) + u"\\" + std::u16string(name);
}

using FolderKey = std::pair<uint64_t, uint64_t>;  // volume, file id

class Walk {
 public:
  Walk(std::u16string_view file_pattern, std::u16string_view folder_pattern, bool recursive,
       FolderVisitor& visitor)
      : file_pattern_(file_pattern),
        folder_pattern_(folder_pattern),
        recursive_(recursive),
        visitor_(visitor) {}

  // A folder above the walked one: a link to it leads back round to the walk.
  void add_ancestor(FolderKey key) { ancestors_.push_back(key); }

  // False when the walk is to end: the visitor asked, the program is asked to
  // stop, or the walk reached its size limit.
  bool folder(const std::u16string& path, FolderKey key) {
    if (stopped()) return false;
    on_path_.push_back(key);
    const bool go_on = files(path) && subfolders(path);
    on_path_.pop_back();
    return go_on;
  }

 private:
  bool files(const std::u16string& path) {
    for (const platform::FindData& entry : platform::find_files(join(path, file_pattern_))) {
      if (!count_entry()) return false;
      if (entry.is_directory || entry.leaves_device) continue;
      if (!visitor_.file_entry_found(join(path, entry.name), entry)) return false;
    }
    return true;
  }

  bool subfolders(const std::u16string& path) {
    for (const platform::FindData& entry : platform::find_files(join(path, folder_pattern_))) {
      if (!count_entry()) return false;
      if (!entry.is_directory || entry.name == u"." || entry.name == u"..") continue;
      const FolderKey key{entry.volume, entry.file_id};
      // A link out of the device, or back into a folder this walk is inside,
      // would lead the walk outside the phone or round in a circle.
      if (entry.leaves_device || on_path(key)) continue;
      const std::u16string sub = join(path, entry.name);
      if (!visitor_.folder_found(sub)) return false;
      if (!recursive_) continue;
      if (on_path_.size() >= kMaxDepth) {
        log() << u"walk_folder: not entering " << sub << u", deeper than " << kMaxDepth << u" folders\n";
        continue;
      }
      if (!folder(sub, key)) return false;
    }
    return true;
  }

  bool on_path(FolderKey key) const {
    for (const auto* keys : {&on_path_, &ancestors_})
      for (const FolderKey& k : *keys)
        if (k == key) return true;
    return false;
  }

  bool count_entry() {
    if (++entries_ <= kMaxEntries) return !stopped();
    if (entries_ == kMaxEntries + 1) log() << u"walk_folder: ended after " << kMaxEntries << u" entries\n";
    return false;
  }

  static bool stopped() { return stop_requested(); }

  // Deeper and larger than any real folder tree; links between folders that
  // are not on one path can still multiply a small tree, and this ends it.
  static constexpr size_t kMaxDepth = 32;
  static constexpr size_t kMaxEntries = 20000;

  std::u16string_view file_pattern_;
  std::u16string_view folder_pattern_;
  bool recursive_;
  FolderVisitor& visitor_;
  std::vector<FolderKey> on_path_;
  std::vector<FolderKey> ancestors_;
  size_t entries_ = 0;
};

class FileCollector final : public FolderVisitor {
 public:
  bool file_found(const std::u16string& path) override {
    files.push_back(path);
    return true;
  }
  bool folder_found(const std::u16string&) override { return true; }
  std::vector<std::u16string> files;
};

class EntryCollector final : public FolderVisitor {
 public:
  bool file_found(const std::u16string& path) override {
    files.push_back({path, {}});
    return true;
  }
  bool file_entry_found(const std::u16string& path, const platform::FindData& entry) override {
    files.push_back({path, entry});
    return true;
  }
  bool folder_found(const std::u16string&) override { return true; }
  std::vector<FoundFile> files;
};

}  // namespace

void walk_folder(std::u16string_view folder, std::u16string_view file_pattern,
                 std::u16string_view folder_pattern, bool recursive, FolderVisitor& visitor) {
  const std::u16string expanded = folder.empty() ? std::u16string() : expand_path(folder);
  const auto identity = platform::folder_identity(expanded);
  if (!identity) return;
  if (!identity->inside_device) {
    log() << u"walk_folder: " << expanded << u" leads outside the device\n";
    return;
  }
  Walk walk(file_pattern, folder_pattern, recursive, visitor);
  // The folders above, up to the device root, count as on the path.
  std::u16string above = path_parent(expanded);
  for (int level = 0; !above.empty() && level < 64; ++level, above = path_parent(above)) {
    if (const auto id = platform::folder_identity(above)) walk.add_ancestor({id->volume, id->file_id});
    if (above == u"\\" || above == u"/") break;
  }
  if (const auto root = platform::folder_identity(u"")) walk.add_ancestor({root->volume, root->file_id});
  walk.folder(expanded, {identity->volume, identity->file_id});
}

std::vector<std::u16string> list_files(std::u16string_view folder, std::u16string_view file_pattern,
                                       std::u16string_view folder_pattern, bool recursive) {
  FileCollector collector;
  walk_folder(folder, file_pattern, folder_pattern, recursive, collector);
  return std::move(collector.files);
}

std::vector<FoundFile> list_file_entries(std::u16string_view folder, std::u16string_view file_pattern,
                                         std::u16string_view folder_pattern, bool recursive) {
  EntryCollector collector;
  walk_folder(folder, file_pattern, folder_pattern, recursive, collector);
  return std::move(collector.files);
}

}  // namespace lv
