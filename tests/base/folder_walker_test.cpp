/*
 * Checks the folder walk on a temporary device: SetUp builds a fixed tree of .lnk files and
 * folders. Each test walks it either through walk_folder, with a Recorder visitor that logs each
 * report and can answer false to stop, or through list_files, which returns the matching file
 * paths. The expected lists pin down sorted order, files before subfolders, which symbolic links
 * are followed, the entry limit and both ways of stopping. A last test checks that a failed
 * write_file_whole leaves the old file in place.
 */
#include "base/folder_walker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/stop_request.h"
#include "base/whole_file.h"
#include "platform/device.h"
#include "platform/files.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace lv;
using testing_support::DeviceTest;

// Writes a one-byte file; a failing ASSERT returns only from this helper, so the calling test goes
// on.
void touch(std::u16string_view path) {
  ASSERT_TRUE(platform::write_whole_file(path, "x", 1));
}

// Records what the walk reports and stops at a chosen path.
class Recorder final : public FolderVisitor {
 public:
  // Each report is recorded before the answer is given, so the path that stops the walk is always
  // the last entry of seen.
  bool file_found(const std::u16string& path) override {
    seen.push_back(u"file " + path);
    return path != stop_at;
  }
  bool folder_found(const std::u16string& path) override {
    seen.push_back(u"folder " + path);
    return path != stop_at;
  }
  std::u16string stop_at;
  std::vector<std::u16string> seen;
};

class FolderWalkerTest : public DeviceTest {
 protected:
  // b.lnk is created before a.lnk so that the expected a-then-b order shows sorting rather than
  // creation order; notes.txt is there to be filtered out by *.lnk.
  void SetUp() override {
    // \T: b.lnk, a.lnk, notes.txt, Games\{x.lnk, Deep\y.lnk}, Office\z.lnk
    platform::create_directory(u"\\T");
    platform::create_directory(u"\\T\\Games");
    platform::create_directory(u"\\T\\Games\\Deep");
    platform::create_directory(u"\\T\\Office");
    touch(u"\\T\\b.lnk");
    touch(u"\\T\\a.lnk");
    touch(u"\\T\\notes.txt");
    touch(u"\\T\\Games\\x.lnk");
    touch(u"\\T\\Games\\Deep\\y.lnk");
    touch(u"\\T\\Office\\z.lnk");
  }
};

TEST_F(FolderWalkerTest, FilesOfAFolderComeBeforeItsSubfoldersAtEveryLevel) {
  Recorder recorder;
  // The trailing separator on the start folder does not double up in the reported paths.
  walk_folder(u"\\T\\", u"*.lnk", u"*", true, recorder);
  const std::vector<std::u16string> expected = {
      u"file \\T\\a.lnk",        u"file \\T\\b.lnk",         u"folder \\T\\Games",
      u"file \\T\\Games\\x.lnk", u"folder \\T\\Games\\Deep", u"file \\T\\Games\\Deep\\y.lnk",
      u"folder \\T\\Office",     u"file \\T\\Office\\z.lnk",
  };
  EXPECT_EQ(recorder.seen, expected);
}

TEST_F(FolderWalkerTest, AFolderPatternThatMatchesNoFolderKeepsTheWalkAtTheTop) {
  // donotsearchfolders matches no folder name, so only the two top-level .lnk files come back.
  EXPECT_EQ(list_files(u"\\T", u"*.lnk", u"donotsearchfolders", false),
            (std::vector<std::u16string>{u"\\T\\a.lnk", u"\\T\\b.lnk"}));
  // Without recursion the folders are reported but not entered.
  Recorder recorder;
  walk_folder(u"\\T", u"*.lnk", u"*", false, recorder);
  // Two files plus the folders Games and Office, neither of them entered, make four entries with
  // Office last.
  EXPECT_EQ(recorder.seen.size(), 4u);
  EXPECT_EQ(recorder.seen[3], u"folder \\T\\Office");
}

TEST_F(FolderWalkerTest, AStopAnswerEndsTheWholeWalkEvenFromInsideASubfolder) {
  Recorder recorder;
  recorder.stop_at = u"\\T\\Games\\Deep";
  walk_folder(u"\\T", u"*.lnk", u"*", true, recorder);
  // Answering false at Deep ends the outer walk too: seen holds a.lnk, b.lnk, Games, x.lnk and
  // Deep, and neither y.lnk nor Office is reported.
  EXPECT_EQ(recorder.seen.back(), u"folder \\T\\Games\\Deep");
  EXPECT_EQ(recorder.seen.size(), 5u);

  Recorder first;
  first.stop_at = u"\\T\\a.lnk";
  walk_folder(u"\\T", u"*.lnk", u"*", true, first);
  EXPECT_EQ(first.seen, std::vector<std::u16string>{u"file \\T\\a.lnk"});
}

TEST_F(FolderWalkerTest, MacrosAreExpandedAndAMissingFolderYieldsNothing) {
  EXPECT_TRUE(list_files(u"\\Nowhere", u"*", u"*", true).empty());
  const auto start_menu = list_files(u"%windows%", u"*.nothing", u"donotsearchfolders", false);
  EXPECT_TRUE(start_menu.empty());
  touch(u"\\Windows\\walker.cpl");
  EXPECT_EQ(list_files(u"%windows%", u"*.cpl", u"donotsearchfolders", false).size(),
            list_files(u"\\Windows", u"*.cpl", u"donotsearchfolders", false).size());
  // A trailing forward slash after the macro is accepted, the pattern x matches no folder, and the
  // found path comes back expanded with backslashes.
  const auto found = list_files(u"%windows%/", u"walker.cpl", u"x", false);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], u"\\Windows\\walker.cpl");
}

std::filesystem::path host(std::u16string_view device_path) {
  // Maps a device path to the host file system so the tests can make symbolic links through
  // std::filesystem.
  return *platform::Device::current()->host_path(device_path);
}

std::u16string level(int i) {
  // Gives one top-level folder per index, for example 0 gives \La and 2 gives \Lc.
  return u"\\L" + std::u16string(1, static_cast<char16_t>(u'a' + i));
}

TEST_F(FolderWalkerTest, LinksBackUpTheTreeOrOutOfTheDeviceAreNotFollowed) {
  namespace fs = std::filesystem;
  // These links point at the same folder, at its parent, at the host root, at the device root
  // above the walk and at a host file; none of them may add an entry to the expected list.
  fs::create_directory_symlink(".", host(u"\\T\\Games\\loop"));
  fs::create_directory_symlink("..", host(u"\\T\\Games\\Deep\\up"));
  fs::create_directory_symlink("/", host(u"\\T\\hostroot"));
  fs::create_directory_symlink("..", host(u"\\T\\toroot"));  // the device root, above the walk
  fs::create_symlink("/etc/hostname", host(u"\\T\\outside.lnk"));
  // A link to a folder elsewhere on the device is an ordinary folder.
  platform::create_directory(u"\\Other");
  touch(u"\\Other\\o.lnk");
  // An absolute host path to a folder inside the device, so the walk enters it and reports its
  // file under the link's own path.
  fs::create_directory_symlink(host(u"\\Other"), host(u"\\T\\Office\\other"));

  Recorder recorder;
  walk_folder(u"\\T", u"*.lnk", u"*", true, recorder);
  const std::vector<std::u16string> expected = {
      u"file \\T\\a.lnk",           u"file \\T\\b.lnk",
      u"folder \\T\\Games",         u"file \\T\\Games\\x.lnk",
      u"folder \\T\\Games\\Deep",   u"file \\T\\Games\\Deep\\y.lnk",
      u"folder \\T\\Office",        u"file \\T\\Office\\z.lnk",
      u"folder \\T\\Office\\other", u"file \\T\\Office\\other\\o.lnk",
  };
  EXPECT_EQ(recorder.seen, expected);

  // A walked folder that is itself a link out of the device yields nothing.
  fs::create_directory_symlink("/", host(u"\\Escape"));
  // Here the start folder itself leads to the host root, so the listing is empty.
  EXPECT_TRUE(list_files(u"\\Escape", u"*", u"*", true).empty());
}

TEST_F(FolderWalkerTest, LinksThatMultiplyATreeEndAtTheEntryLimit) {
  // Each level links eight times to the next: 8^6 paths through 7 folders.
  namespace fs = std::filesystem;
  // Seven folders, \La to \Lg, each holding f.lnk; only the last one has no links.
  constexpr int kLevels = 6, kLinks = 8;
  for (int i = 0; i <= kLevels; ++i) {
    platform::create_directory(level(i));
    touch(level(i) + u"\\f.lnk");
  }
  for (int i = 0; i < kLevels; ++i)
    for (int link = 0; link < kLinks; ++link)
      fs::create_directory_symlink(host(level(i + 1)), host(level(i)) / ("to" + std::to_string(link)));
  const auto files = list_files(level(0), u"*.lnk", u"*", true);
  // Followed in full, the links would reach 1 + 8 + 64 + ... + 8^6 = 299593 copies of f.lnk. More
  // than 1000 shows that links are followed, and fewer than 20000 shows that the limit ended the
  // walk far earlier.
  EXPECT_GT(files.size(), 1000u);
  EXPECT_LT(files.size(), 20000u);
}

TEST_F(FolderWalkerTest, AStopRequestEndsTheWalk) {
  // The request is never cleared, so it is made in a child process.
  EXPECT_EXIT(
      {
        class StopAtFirst final : public FolderVisitor {
         public:
          // a.lnk is the first report, so the request made there must end the walk before b.lnk or
          // any folder is reported; the child's exit code is the count, which is expected to be 1.
          bool file_found(const std::u16string&) override {
            ++found;
            mark_stop_requested();
            return true;
          }
          bool folder_found(const std::u16string&) override {
            ++found;
            return true;
          }
          int found = 0;
        } visitor;
        walk_folder(u"\\T", u"*.lnk", u"*", true, visitor);
        std::exit(visitor.found);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST_F(DeviceTest, AWholeFileWriteThatFailsLeavesTheOldFile) {
  const std::u16string path = u"\\data.db";
  const std::vector<uint8_t> old_bytes(5000, 1), new_bytes(9000, 2);
  ASSERT_TRUE(write_file_whole(path, old_bytes));
  // The call with a third argument is expected to fail, after which the old 5000 bytes must still
  // be read back and no \data.db.new may be left beside them.
  EXPECT_FALSE(write_file_whole(path, new_bytes, 4096 + 10));
  EXPECT_EQ(platform::read_whole_file(path), old_bytes);
  EXPECT_FALSE(platform::file_exists(u"\\data.db.new"));
  ASSERT_TRUE(write_file_whole(path, new_bytes));
  EXPECT_EQ(platform::read_whole_file(path), new_bytes);
}

}  // namespace
