/*
 * Tests a test device that has been laid out from its image. Covers special folders,
 * case-insensitive mapping of device paths onto the host, refusal of paths that climb above the
 * root, file dispositions and seeks, find patterns, folder operations, the shell's record of
 * starts, and how the device root is chosen. Also covers laying out a device again after an
 * interrupted copy, and the registry connection during the writable check, which another real
 * process reads through lumivale-ctl.
 */
#include "platform/device.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using testing_support::DeviceTest;

TEST_F(DeviceTest, NewDeviceHasTheSpecialFoldersOfThePhone) {
  for (int id : {folder_programs, folder_personal, folder_favorites, folder_startup, folder_start_menu,
                 folder_appdata, folder_windows, folder_program_files}) {
    // Each listed id must resolve to a folder that exists; the unknown id 9999 gives nothing.
    const auto path = special_folder_path(id);
    ASSERT_TRUE(path);
    EXPECT_TRUE(directory_exists(*path)) << std::to_string(id);
  }
  EXPECT_FALSE(special_folder_path(9999));
  EXPECT_TRUE(file_exists(u"\\Program Files\\Lumivale\\Lumivale.exe"));
  EXPECT_TRUE(directory_exists(u"\\Temp"));
  // The image's placeholders for empty folders stay out of the device.
  EXPECT_FALSE(file_exists(u"\\Temp\\.keep"));
}

// The writable check runs while the program holds its registry connection.
// Had it opened and closed the store itself, the connection's locks would be
// gone: another process closing its own connection would take itself for the
// last one and delete the write-ahead log, and every later write of ours would
// go to the deleted file, unseen by anyone. (The other process is a real one:
// a forked child would share this process's idea of the locks.)
TEST_F(DeviceTest, TheWritableCheckLeavesTheRegistryConnectionWhole) {
  // Writes a value, runs the check, lets a separate ctl process write, then writes again; that
  // process must read the later write.
  Registry& ours = device_.device().registry();
  ASSERT_TRUE(ours.set(RegRoot::current_user, u"Probe", u"before", RegValue::dword(1)));
  std::string error;
  ASSERT_TRUE(device_.device().check_writable(&error)) << error;
  ASSERT_EQ(ctl({"reg", "set", R"(HKEY_CURRENT_USER\Probe)", "other", "dword:2"}).exit_code, 0);
  ASSERT_TRUE(ours.set(RegRoot::current_user, u"Probe", u"after", RegValue::dword(3)));
  const auto seen = ctl({"reg", "get", R"(HKEY_CURRENT_USER\Probe)", "after"});
  EXPECT_EQ(seen.exit_code, 0) << "a write after the check is lost to other processes: " << seen.err;
}

TEST_F(DeviceTest, PathsMatchWithoutRegardToCase) {
  // Differently cased spellings and forward slashes with a trailing slash all map to the same host
  // path.
  const auto exact = device_.device().host_path(u"\\Windows\\Start Menu");
  const auto other = device_.device().host_path(u"\\windows\\START MENU");
  ASSERT_TRUE(exact && other);
  EXPECT_EQ(*exact, *other);
  EXPECT_EQ(*device_.device().host_path(u"/windows/start menu/"), *exact);
  // New names keep the case they were given, under the existing folder.
  ASSERT_TRUE(create_directory(u"\\WINDOWS\\New Folder"));
  EXPECT_TRUE(std::filesystem::is_directory(device_.root() / "fs" / "Windows" / "New Folder"));
  EXPECT_TRUE(directory_exists(u"\\windows\\new folder"));
}

TEST_F(DeviceTest, PathsThatClimbAboveTheRootAreRefused) {
  // Paths climbing above the root are refused, both absolute ones and a relative one opened for
  // writing.
  EXPECT_FALSE(device_.device().host_path(u"\\..\\system\\registry.db"));
  EXPECT_FALSE(device_.device().host_path(u"\\Windows\\..\\..\\etc\\passwd"));
  EXPECT_FALSE(FileHandle::open(u"..\\..\\x", FileAccess::write, Disposition::create_always));
  // ".." that stays inside is fine.
  EXPECT_EQ(*device_.device().host_path(u"\\Windows\\..\\Temp"), *device_.device().host_path(u"\\Temp"));
}

TEST_F(DeviceTest, DispositionsBehaveLikeThePhone) {
  const std::u16string path = u"\\Temp\\a.bin";
  // open_existing and truncate_existing both fail on a missing file, while create_new creates one.
  EXPECT_FALSE(FileHandle::open(path, FileAccess::read, Disposition::open_existing));
  EXPECT_FALSE(FileHandle::open(path, FileAccess::write, Disposition::truncate_existing));
  {
    auto f = FileHandle::open(path, FileAccess::write, Disposition::create_new);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write("hello", 5), 5u);
  }
  EXPECT_FALSE(FileHandle::open(path, FileAccess::write, Disposition::create_new));
  {
    auto f = FileHandle::open(path, FileAccess::read_write, Disposition::open_always);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 5u);
    // Seeking -2 from the end of 5 bytes lands at 3, so the read returns the last 2 bytes, "lo"; a
    // seek to -10 from the start fails.
    EXPECT_EQ(f->seek(-2, SeekOrigin::end), 3u);
    char buf[8] = {};
    EXPECT_EQ(f->read(buf, sizeof buf), 2u);
    EXPECT_EQ(std::string(buf), "lo");
    EXPECT_FALSE(f->seek(-10, SeekOrigin::begin));
  }
  {
    // create_always empties an existing file back to size 0.
    auto f = FileHandle::open(path, FileAccess::write, Disposition::create_always);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->size(), 0u);
  }
  // A folder is not a file.
  EXPECT_FALSE(FileHandle::open(u"\\Temp", FileAccess::read, Disposition::open_existing));
}

TEST_F(DeviceTest, FindFilesMatchesPatternsAndTellsFoldersApart) {
  ASSERT_TRUE(create_directory(u"\\Temp\\dir.lnk"));
  ASSERT_TRUE(write_whole_file(u"\\Temp\\Notes.LNK", "12345", 5));
  ASSERT_TRUE(write_whole_file(u"\\Temp\\b.txt", "x", 1));
  // The pattern matches names without regard to case. dir.lnk comes before Notes.LNK, although
  // plain byte order would reverse them ('N' sorts before 'd').
  const auto links = find_files(u"\\temp\\*.lnk");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].name, u"dir.lnk");
  EXPECT_TRUE(links[0].is_directory);
  EXPECT_EQ(links[1].name, u"Notes.LNK");
  EXPECT_FALSE(links[1].is_directory);
  EXPECT_EQ(links[1].size, 5u);
  // *.* matches all three entries, the folder included; ?.txt matches only single-character names.
  EXPECT_EQ(find_files(u"\\Temp\\*.*").size(), 3u);
  EXPECT_EQ(find_files(u"\\Temp\\?.txt").size(), 1u);
  EXPECT_TRUE(find_files(u"\\Missing\\*").empty());

  const auto info = file_information(u"\\TEMP\\notes.lnk");
  ASSERT_TRUE(info);
  // The lookup is case-insensitive, but the name comes back with the case stored on disk.
  EXPECT_EQ(info->name, u"Notes.LNK");
  EXPECT_GT(info->last_write_time, 0u);
  EXPECT_LE(info->creation_time, info->last_write_time);
}

TEST_F(DeviceTest, FolderOperations) {
  EXPECT_FALSE(create_directory(u"\\Temp"));           // exists
  EXPECT_FALSE(create_directory(u"\\No\\Such\\Dir"));  // parent missing
  ASSERT_TRUE(write_whole_file(u"\\Temp\\x", "1", 1));
  EXPECT_FALSE(move_file(u"\\Temp\\x", u"\\Program Files\\Lumivale\\Lumivale.exe"));  // never replaces
  EXPECT_TRUE(move_file(u"\\Temp\\x", u"\\Temp\\y"));
  // Deleting a folder with delete_file fails; only files are removed.
  EXPECT_FALSE(delete_file(u"\\Temp"));
  EXPECT_TRUE(delete_file(u"\\Temp\\y"));
  EXPECT_FALSE(file_exists(u"\\Temp\\y"));
}

TEST_F(DeviceTest, ShellRecordsStartsOfFilesThatExist) {
  Shell& shell = device_.device().shell();
  // A missing file is refused and not recorded. A URL is recorded though it is no file, and the
  // tab in the parameters comes back as a space.
  EXPECT_FALSE(shell.execute(u"open", u"\\Windows\\missing.exe", u""));
  EXPECT_TRUE(shell.execute(u"open", u"\\Program Files\\Lumivale\\Lumivale.exe", u"run\tnow"));
  EXPECT_TRUE(shell.execute(u"open", u"http://example.invalid/", u""));
  const auto starts = shell.starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].file, u"\\Program Files\\Lumivale\\Lumivale.exe");
  EXPECT_EQ(starts[0].parameters, u"run now");
  EXPECT_EQ(starts[1].file, u"http://example.invalid/");
}

TEST(DeviceRoot, ResolvesFlagThenEnvironmentThenDefault) {
  // The explicit flag wins over LUMIVALE_DEVICE, which wins over
  // XDG_DATA_HOME/lumivale/devices/default.
  setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
  unsetenv("LUMIVALE_DEVICE");
  EXPECT_EQ(resolve_device_root(std::nullopt), "/tmp/xdg/lumivale/devices/default");
  setenv("LUMIVALE_DEVICE", "/tmp/env-device", 1);
  EXPECT_EQ(resolve_device_root(std::nullopt), "/tmp/env-device");
  EXPECT_EQ(resolve_device_root(std::string("/tmp/flag")), "/tmp/flag");
  unsetenv("LUMIVALE_DEVICE");
  unsetenv("XDG_DATA_HOME");
}

// A lay-out killed midway left a file cut short and no completion mark: the
// next open copies the image again, whole, and leaves no parts behind.
TEST(DeviceRoot, AnInterruptedLayOutIsFinishedWithWholeFiles) {
  const auto image = testing_support::make_temp_dir("lumivale-image-");
  const auto root = testing_support::make_temp_dir("lumivale-halfmade-");
  const std::string content(100000, 'x');
  std::filesystem::create_directories(image / "fs" / "Windows");
  std::ofstream(image / "fs" / "Windows" / "big.bin", std::ios::binary) << content;
  std::ofstream(image / "fs" / "small.txt") << "small";
  std::ofstream(image / "registry.reg") << "REGEDIT4\n[HKEY_CURRENT_USER\\K]\n\"v\"=dword:5\n";
  std::filesystem::create_directories(root / "fs" / "Windows");
  std::filesystem::create_directories(root / "system");
  // The first 4096 of 100000 bytes plus the hidden .layout marker, with no device.created,
  // reproduce what a killed lay-out leaves.
  std::ofstream(root / "fs" / "Windows" / "big.bin", std::ios::binary) << content.substr(0, 4096);
  std::ofstream(root / "fs" / "Windows" / ".big.bin.layout", std::ios::binary) << "xx";

  std::string error;
  const auto device = Device::open(root, image, &error);
  ASSERT_TRUE(device) << error;
  EXPECT_EQ(testing_support::read_bytes(root / "fs" / "Windows" / "big.bin"), content);
  EXPECT_EQ(testing_support::read_bytes(root / "fs" / "small.txt"), "small");
  EXPECT_FALSE(std::filesystem::exists(root / "fs" / "Windows" / ".big.bin.layout"));
  RegValue v;
  EXPECT_EQ(device->registry().query(RegRoot::current_user, u"K", u"v", v), RegStatus::ok);
  // device.created is written once the lay-out is complete, which is what makes the next open copy
  // nothing.
  EXPECT_TRUE(std::filesystem::exists(root / "system" / "device.created"));

  // Once complete, the device is the user's: a later open copies nothing.
  std::ofstream(root / "fs" / "small.txt") << "changed";
  ASSERT_TRUE(Device::open(root, image, &error));
  EXPECT_EQ(testing_support::read_bytes(root / "fs" / "small.txt"), "changed");
  std::filesystem::remove_all(image);
  std::filesystem::remove_all(root);
}

TEST(DeviceRoot, ABrokenImageIsReportedNotHalfUsed) {
  const auto root = testing_support::make_temp_dir("lumivale-noimage-");
  std::string error;
  // An image folder without an fs folder is refused, and the error names why.
  EXPECT_FALSE(Device::open(root, root / "no-such-image", &error));
  EXPECT_NE(error.find("no fs folder"), std::string::npos);
  std::filesystem::remove_all(root);
}

}  // namespace
