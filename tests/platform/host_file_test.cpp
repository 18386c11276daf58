// Host files replaced whole: the new bytes or the old file, never a part, and
// nothing left beside it.
#include "platform/host_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/testing/scratch_device.h"

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

size_t entries(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(HostFile, IsWrittenWholeOrLeftAsItWas) {
  const fs::path dir = testing_support::make_temp_dir("lumivale-host-file-");
  const fs::path file = dir / "list.txt";
  std::string error;
  ASSERT_TRUE(platform::write_host_file_whole(file, "first\n", &error)) << error;
  EXPECT_EQ(read(file), "first\n");
  const std::string big(1 << 20, 'x');
  ASSERT_TRUE(platform::write_host_file_whole(file, big, &error)) << error;
  EXPECT_EQ(read(file), big);
  EXPECT_EQ(entries(dir), 1u);

  // A folder in the file's place cannot be replaced: it stays, and the bytes
  // written beside it are removed.
  fs::create_directories(dir / "taken" / "inside");
  EXPECT_FALSE(platform::write_host_file_whole(dir / "taken", "text", &error));
  EXPECT_NE(error.find("cannot write " + (dir / "taken").string()), std::string::npos) << error;
  EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
  // A missing folder: nothing is written.
  EXPECT_FALSE(platform::write_host_file_whole(dir / "missing" / "file", "text", &error));
  EXPECT_EQ(entries(dir), 2u);
  fs::remove_all(dir);
}

}  // namespace
