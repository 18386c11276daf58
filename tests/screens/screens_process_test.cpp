// The screens in the running program, driven from the console as a user
// would: two contacts checked in the contacts list and a favorite picked
// from the favorites become icons on the home screen's current page and are
// kept in pages.db.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "home/pages_file.h"
#include "platform/unicode.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::run_process;

struct Spot {
  int x = 0, y = 0;
};

// An element of the JSON tree: the object around the given position.
std::string object_at(const std::string& tree, size_t at) {
  const size_t open = tree.rfind("{\"id\"", at);
  const size_t children = tree.find("\"children\"", open);
  return tree.substr(open, children - open);
}

int field(const std::string& object, const std::string& name) {
  const size_t at = object.find("\"" + name + "\":");
  return at == std::string::npos ? 0 : std::atoi(object.c_str() + at + name.size() + 3);
}

// The centre of the first element on screen whose text or id is `what`.
std::optional<Spot> find_spot(const std::string& tree, const std::string& key, const std::string& what) {
  const std::string needle = "\"" + key + "\":\"" + what + "\"";
  for (size_t at = tree.find(needle); at != std::string::npos; at = tree.find(needle, at + 1)) {
    const std::string object = object_at(tree, at);
    if (object.find("\"visible\":true") == std::string::npos || field(object, "width") == 0) continue;
    return Spot{field(object, "x") + field(object, "width") / 2,
                field(object, "y") + field(object, "height") / 2};
  }
  return std::nullopt;
}

class ScreensProcessTest : public testing_support::DeviceTest {
 protected:
  std::string root() const { return device_.root().string(); }
  testing_support::ProcessResult ctl(std::vector<std::string> args) {
    args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", root()});
    return run_process(args);
  }
  // Waits until an element with that text (or id) shows, then taps it.
  void tap(const std::string& what, const std::string& key = "text") {
    std::string tree;
    for (int i = 0; i < 100; ++i) {
      tree = ctl({"tree", "--json"}).out;
      if (const auto spot = find_spot(tree, key, what)) {
        // Let a sliding menu or an opening screen come to rest first.
        std::this_thread::sleep_for(600ms);
        tree = ctl({"tree", "--json"}).out;
        const auto rest = find_spot(tree, key, what);
        ASSERT_TRUE(rest) << what;
        ASSERT_EQ(ctl({"tap", std::to_string(rest->x), std::to_string(rest->y)}).exit_code, 0);
        return;
      }
      std::this_thread::sleep_for(100ms);
    }
    FAIL() << "no " << what << " on screen: " << tree;
  }
  void add(const std::string& entry) {
    tap("PlusIcon", "id");
    tap("Add");
    tap(entry);
  }
};

TEST_F(ScreensProcessTest, ContactsAndAFavoritePickedOnTheScreensBecomeIconsOnTheCurrentPage) {
  // The home screen of the last run, with room on its page: the plus icon alone.
  const std::vector<lv::PageRecord> plus_only = {{0, u"plus", u""}};
  ASSERT_TRUE(lv::save_pages(lv::pages_file_path(), plus_only));
  testing_support::BackgroundProcess program({bin_path("lumivale"), "--device", root(), "--headless", "run"});
  add("Contacts");
  tap("Ann Lee");
  tap("Chloe Martin");
  tap("btnBack", "id");
  add("Favorites");
  tap("Search");

  std::string tree;
  for (int i = 0; i < 100; ++i) {
    tree = ctl({"tree", "--json"}).out;
    if (find_spot(tree, "id", "UrlIcon")) break;
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(find_spot(tree, "text", "Ann Lee")) << tree;
  EXPECT_TRUE(find_spot(tree, "text", "Chloe Martin"));
  EXPECT_TRUE(find_spot(tree, "id", "UrlIcon"));

  // The page file has them, on the page that shows.
  const auto pages = lv::load_pages(lv::pages_file_path());
  ASSERT_TRUE(pages.found);
  std::vector<lv::PageRecord> added;
  for (const auto& record : pages.records)
    if (record.type == u"contact" || record.type == u"url") added.push_back(record);
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0].type, u"contact");
  EXPECT_EQ(added[1].type, u"contact");
  EXPECT_NE(added[0].param, added[1].param);
  EXPECT_EQ(added[2].type, u"url");
  EXPECT_EQ(added[2].param, u"Search|||||http://search.example.com/");
  for (const auto& record : added) EXPECT_EQ(record.page, 0);
}

TEST_F(ScreensProcessTest, FaultySettingsLibrariesNeitherStopTheStartNorHideTheGoodOnes) {
  const std::filesystem::path windows = device_.host(u"\\Windows");
  std::filesystem::copy_file(LUMIVALE_TEST_APPLET, windows / "testapplet.cpl");
  const char* faulty[] = {"init_crash.cpl", "ctor_abort.cpl",     "exit_zero.cpl",   "count_hangs.cpl",
                          "huge_count.cpl", "overlong_write.cpl", "slow_inquiry.cpl"};
  for (const char* file : faulty)
    std::filesystem::copy_file(std::filesystem::path(LUMIVALE_FAULTY_APPLETS_DIR) / file, windows / file);
  ::setenv("LUMIVALE_CPL_TIMEOUT_MS", "500", 1);
  testing_support::BackgroundProcess program({bin_path("lumivale"), "--device", root(), "--headless", "run"});
  ::unsetenv("LUMIVALE_CPL_TIMEOUT_MS");
  // The home screen comes up, and the Settings list shows the good libraries' applets.
  add("Settings");
  std::string tree;
  for (int i = 0; i < 100 && !find_spot(tree, "text", "About"); ++i) {
    std::this_thread::sleep_for(100ms);
    tree = ctl({"tree", "--json"}).out;
  }
  EXPECT_TRUE(find_spot(tree, "text", "About")) << tree;
  // The device report names each faulty library; the good ones are listed.
  std::ifstream in(device_.host(u"\\Program Files\\Lumivale\\device.log"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string report;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    report.push_back(
        static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8));
  for (const char* file : faulty) {
    if (std::string_view(file) == "huge_count.cpl") continue;
    EXPECT_NE(report.find(u"Cpl: " + platform::from_utf8(file) + u" failed: "), std::u16string::npos) << file;
  }
  EXPECT_NE(report.find(u"Cpl: testapplet.cpl count: 2\n"), std::u16string::npos);
  EXPECT_NE(report.find(u"Name {Second Test Applet}"), std::u16string::npos);
  // The program still answers.
  EXPECT_EQ(ctl({"tree"}).exit_code, 0);
}

}  // namespace
