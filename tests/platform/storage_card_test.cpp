// The storage card taken out and put back from the console while this
// process holds the device: the folder vanishes and returns whole, a second
// removal or insertion says so and changes nothing, and a card whose place
// was taken by another folder is refused without losing either.
#include "platform/storage_card.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/files.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using testing_support::bin_path;
using testing_support::run_process;

class StorageCardTest : public testing_support::DeviceTest {
 protected:
  testing_support::ProcessResult card(std::vector<std::string> args) {
    args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", device_.root().string(), "card"});
    return run_process(args);
  }
};

TEST_F(StorageCardTest, TheConsoleTakesTheCardOutAndPutsItBack) {
  ASSERT_TRUE(platform::directory_exists(u"\\Storage Card\\Music"));
  EXPECT_EQ(card({}).out, "inserted\n");

  auto result = card({"remove"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_FALSE(platform::directory_exists(u"\\Storage Card"));
  EXPECT_FALSE(platform::file_exists(u"\\Storage Card\\Maps\\Town.txt"));
  EXPECT_FALSE(platform::card_inserted(device_.device()));
  EXPECT_EQ(card({}).out, "removed\n");
  result = card({"remove"});
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "already removed\n");

  result = card({"insert"});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(platform::file_exists(u"\\Storage Card\\Maps\\Town.txt"));
  EXPECT_TRUE(platform::file_exists(u"\\Storage Card\\Music\\Morning song.mp3"));
  EXPECT_EQ(card({"insert"}).out, "already inserted\n");
  EXPECT_EQ(card({"eject"}).exit_code, 2);
  EXPECT_EQ(
      run_process({bin_path("lumivale-ctl"), "--help"}).out.find("card [insert|remove]") != std::string::npos,
      true);
}

TEST_F(StorageCardTest, ACardNeverLandsOnAnotherFolder) {
  ASSERT_EQ(platform::remove_card(device_.device()), platform::CardChange::done);
  // Something made a folder of the same name while the card was out.
  ASSERT_TRUE(platform::create_directory(u"\\Storage Card"));
  EXPECT_EQ(platform::insert_card(device_.device()), platform::CardChange::already);
  ASSERT_TRUE(platform::remove_directory(u"\\Storage Card"));
  // Taken out with another card's files already outside: refused, both kept.
  ASSERT_TRUE(platform::create_directory(u"\\Storage Card"));
  std::string error;
  EXPECT_EQ(platform::remove_card(device_.device(), &error), platform::CardChange::failed);
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(platform::directory_exists(u"\\Storage Card"));
  EXPECT_TRUE(std::filesystem::exists(device_.device().system_dir() / "storage_card" / "Maps" / "Town.txt"));
  // A card that was never in comes in empty.
  ASSERT_TRUE(platform::remove_directory(u"\\Storage Card"));
  std::filesystem::remove_all(device_.device().system_dir() / "storage_card");
  EXPECT_EQ(platform::insert_card(device_.device()), platform::CardChange::done);
  EXPECT_TRUE(platform::find_files(u"\\Storage Card\\*").empty());
}

}  // namespace
