// The favorites' two readers as the favorites screen uses them: each rule
// of a ".url" file and of a hotlist, on bytes as they come from the files.
#include "screens/favorites_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/paths.h"
#include "platform/device.h"
#include "platform/files.h"
#include "tests/testing/temp_device.h"

namespace {

using lv::Favorite;

TEST(UrlFileAddress, IsTheTextAfterTheFirstUrlMarkUpToTheLineFeed) {
  struct Case {
    std::string bytes;
    std::u16string address;
  };
  const std::vector<Case> cases = {
      {"[InternetShortcut]\nURL=http://a.example/\n", u"http://a.example/"},
      // A carriage return before the line feed stays with the address.
      {"[InternetShortcut]\r\nURL=http://a.example/\r\n", u"http://a.example/\r"},
      {"URL=http://last.example/", u"http://last.example/"},
      {"[InternetShortcut]\nBASEURL=http://base.example/\nURL=http://a.example/\n", u"http://base.example/"},
      {"[InternetShortcut]\nurl=http://a.example/\n", u""},  // the mark is matched exactly
      {"", u""},
      {"URL=", u""},
      {"URL=http://\xC3\xA9t\xC3\xA9.example/\n", u"http://\u00E9t\u00E9.example/"},
  };
  for (const auto& c : cases) EXPECT_EQ(lv::url_file_address(c.bytes), c.address) << c.bytes;
}

TEST(Hotlist, TakesNameAndAddressAfterTheDoubleEqualsMarks) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Favorite> favorites;
  };
  const std::vector<Case> cases = {
      {"two bookmarks and a folder",
       "Hotlist version "
       "2.0\n\n#URL\n\tNAME==Bikes\n\tURL==http://bikes.example/\n\n#FOLDER\n\tNAME==Trips\n\n"
       "#URL\n\tNAME==Trains\n\tURL==http://trains.example/\n",
       {{u"Bikes", u"http://bikes.example/"}, {u"Trains", u"http://trains.example/"}}},
      {"single equals signs give nothing", "#URL\n\tNAME=Bikes\n\tURL=http://bikes.example/\n", {}},
      {"a carriage return stays",
       "#URL\r\nNAME==A\r\nURL==http://a.example/\r\n",
       {{u"A\r", u"http://a.example/\r"}}},
      {"no address: the reading ends", "#URL\nNAME==A\n#URL\nNAME==B\n", {}},
      {"the last line without a line feed",
       "#URL\nNAME==A\nURL==http://a.example/",
       {{u"A", u"http://a.example/"}}},
      // The search for the next entry goes on from the address mark, so a
      // folder's name between two bookmarks is skipped.
      {"folder names are not bookmarks",
       "#FOLDER\nNAME==F\n#URL\nNAME==A\nURL==http://a.example/\n",
       {{u"A", u"http://a.example/"}}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    std::vector<Favorite> out;
    lv::read_hotlist(c.bytes, out);
    EXPECT_EQ(out, c.favorites) << c.what;
  }
}

// Links in the favorites folder that lead round in a circle or off the
// device add nothing: the one bookmark is listed, once, at once.
class FavoritesFolder : public testing_support::DeviceTest {};

TEST_F(FavoritesFolder, LinksInItAreNotFollowedRoundOrOut) {
  const std::u16string folder = lv::expand_path(u"%favorites%");
  ASSERT_TRUE(platform::directory_exists(folder) || platform::create_directory(folder));
  const std::string bookmark = "[InternetShortcut]\nURL=http://a.example/\n";
  ASSERT_TRUE(platform::write_whole_file(folder + u"\\a.url", bookmark.data(), bookmark.size()));
  const auto before = lv::load_favorites();
  ASSERT_EQ(std::count(before.begin(), before.end(), Favorite{u"a", u"http://a.example/"}), 1);
  const auto host = *platform::Device::current()->host_path(folder);
  std::filesystem::create_directory_symlink(".", host / "loop");
  std::filesystem::create_directory_symlink("..", host / "up");
  std::filesystem::create_directory_symlink("/", host / "root");
  EXPECT_EQ(lv::load_favorites(), before);
}

}  // namespace
