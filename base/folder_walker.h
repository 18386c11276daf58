// Walking a folder of the device: the files that match a pattern, then the
// subfolders that match another, optionally descending into them. The
// launcher's catalogues list the Start menu's shortcuts and the Windows
// folder's settings libraries with it, and the finder lists documents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace lv {

// Hears what the walk finds; either answer false to end the whole walk.
class FolderVisitor {
 public:
  virtual ~FolderVisitor() = default;
  virtual bool file_found(const std::u16string& path) = 0;
  // The same with what the folder listing said of the file (size, write time,
  // identity), for visitors that keep what they read between walks.
  virtual bool file_entry_found(const std::u16string& path, const platform::FindData&) {
    return file_found(path);
  }
  virtual bool folder_found(const std::u16string& path) = 0;
};

// Walks `folder` (path macros expanded; may be empty): first every file
// matching `file_pattern` ("*.lnk"), then every folder matching
// `folder_pattern` ("*"; a name that matches no folder keeps the walk in
// this folder), descending into each when `recursive`. A folder that cannot
// be listed yields nothing. Paths are the folder without one trailing
// separator, "\" and the name.
//
// The walk stays on the phone and ends: an entry whose link leads outside
// the device's file system is skipped (a `folder` that does is not walked),
// as is a folder the walk is already inside or one above `folder` (a link
// back up the tree); it goes at most 32 folders deep, looks at most at
// 20,000 entries (then ends, logged) and ends when the program is asked to
// stop (stop_request.h).
void walk_folder(std::u16string_view folder, std::u16string_view file_pattern,
                 std::u16string_view folder_pattern, bool recursive, FolderVisitor& visitor);

// The files the walk finds, in the order found.
std::vector<std::u16string> list_files(std::u16string_view folder, std::u16string_view file_pattern,
                                       std::u16string_view folder_pattern, bool recursive);

// A file the walk found and the listing's entry for it.
struct FoundFile {
  std::u16string path;
  platform::FindData entry;
};

// The files the walk finds with their entries, in the order found.
std::vector<FoundFile> list_file_entries(std::u16string_view folder, std::u16string_view file_pattern,
                                         std::u16string_view folder_pattern, bool recursive);

}  // namespace lv
