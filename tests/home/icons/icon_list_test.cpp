// The icon list: one shell request per key, pictures turned into the
// system's icons, and the icon list file with its start-up reading rule.
#include "home/icons/icon_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "home/icons/icon_list_file.h"
#include "platform/files.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace lv;

platform::IconPicture picture(int w, int h, uint32_t argb) {
  return {w, h, std::vector<uint32_t>(static_cast<size_t>(w * h), argb)};
}

// Pictures by key; counts every question.
class FakeSource final : public IconSource {
 public:
  std::optional<platform::IconPicture> file_icon(std::u16string_view path) override {
    ++file_asks[std::u16string(path)];
    if (path.ends_with(u".missing")) return std::nullopt;
    return picture(2, 2, 0xFF102030);
  }
  std::optional<platform::IconPicture> module_icon(std::u16string_view module, uint32_t id) override {
    ++module_asks;
    if (id == 0 || module.empty()) return std::nullopt;
    return picture(3, 3, 0xFFFFFFFF);
  }
  std::map<std::u16string, int> file_asks;
  int module_asks = 0;
};

struct ListWithSource {
  ListWithSource() {
    auto owned = std::make_unique<FakeSource>();
    source = owned.get();
    list = std::make_unique<IconList>(std::move(owned));
  }
  FakeSource* source;
  std::unique_ptr<IconList> list;
};

TEST(IconList, TheShellIsAskedOncePerKeyEvenWhenItHasNoPicture) {
  ListWithSource s;
  IconList& list = *s.list;
  EXPECT_EQ(list.icon_for_key(u"\\a.lnk"), nullptr);
  const IconHandle first = list.load_icon_for_key(u"\\a.lnk");
  ASSERT_NE(first, nullptr);
  // Two icons for the same shortcut share one handle.
  EXPECT_EQ(list.load_icon_for_key(u"\\a.lnk"), first);
  EXPECT_EQ(list.icon_for_key(u"\\a.lnk"), first);
  EXPECT_EQ(list.load_icon_for_key(u"\\b.missing"), nullptr);
  EXPECT_EQ(list.load_icon_for_key(u"\\b.missing"), nullptr);
  EXPECT_TRUE(list.has_key(u"\\b.missing"));
  EXPECT_EQ(s.source->file_asks[u"\\a.lnk"], 1);
  EXPECT_EQ(s.source->file_asks[u"\\b.missing"], 1);
  EXPECT_EQ(list.icon_count(), 2u);
  // The handle stays valid while more icons are appended.
  for (int i = 0; i < 100; ++i) list.load_icon_for_key(u"\\f" + std::u16string(1, char16_t(u'A' + i)));
  EXPECT_EQ(list.icon_for_key(u"\\a.lnk"), first);
  EXPECT_EQ(first->size(), (Size{2, 2}));
}

TEST(IconList, AppletIconsComeFromTheirLibraryAndAKeyKeepsItsFirstIcon) {
  ListWithSource s;
  IconList& list = *s.list;
  const IconHandle icon = list.add_module_icon(u"cplmain.cpl,3", u"\\Windows\\cplmain.cpl", 103);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->size(), (Size{3, 3}));
  EXPECT_EQ(list.add_module_icon(u"cplmain.cpl,3", u"\\Windows\\cplmain.cpl", 104), icon);
  EXPECT_EQ(s.source->module_asks, 1);
  EXPECT_EQ(list.add_module_icon(u"none.cpl,0", u"\\Windows\\none.cpl", 0), nullptr);
  // An applet reference is never a file the shell is asked about.
  EXPECT_EQ(list.load_icon_for_key(u"cplmain.cpl,3"), icon);
  EXPECT_TRUE(s.source->file_asks.empty());
}

// A source that numbers its pictures as the shell does: shortcuts by the
// program they start ("\\s12.lnk" starts program 12 % programs).
class NumberingSource final : public IconSource {
 public:
  explicit NumberingSource(int programs) : programs_(programs) {}
  std::optional<platform::IconPicture> file_icon(std::u16string_view) override {
    ++file_asks;
    return std::nullopt;
  }
  std::optional<platform::IconPicture> module_icon(std::u16string_view, uint32_t) override {
    return std::nullopt;
  }
  std::optional<int> file_icon_index(std::u16string_view path) override {
    if (path.ends_with(u".gone")) return std::nullopt;  // the shell has no picture: asked alone
    return std::stoi(std::string(path.begin() + 2, path.end() - 4)) % programs_;
  }
  std::optional<platform::IconPicture> icon_at(int index) override {
    ++picture_asks;
    if (index == 3) return std::nullopt;       // a picture that cannot be read
    return picture(1 + index, 1, 0xFF102030);  // told apart by their width
  }
  int file_asks = 0;
  int picture_asks = 0;

 private:
  int programs_;
};

TEST(IconList, ShortcutsToOneProgramShareOneIconMadeOnce) {
  auto owned = std::make_unique<NumberingSource>(16);
  NumberingSource& source = *owned;
  IconList list(std::move(owned));
  std::map<int, IconHandle> by_program;
  for (int i = 0; i < 500; ++i) {
    const std::string name = "\\s" + std::to_string(i) + ".lnk";
    const IconHandle icon = list.load_icon_for_key(std::u16string(name.begin(), name.end()));
    const auto [known, added] = by_program.emplace(i % 16, icon);
    EXPECT_EQ(icon, known->second) << name;
    EXPECT_EQ(icon == nullptr, i % 16 == 3) << name;
  }
  EXPECT_EQ(source.picture_asks, 16);
  EXPECT_EQ(list.icon_count(), 16u);
  // Different programs, different icons.
  EXPECT_NE(by_program[0], by_program[1]);
  EXPECT_EQ(by_program[5]->size(), (Size{6, 1}));
  // Every shortcut keeps its own key (the icon list file names them all).
  EXPECT_EQ(list.entries().size(), 500u);
  // A file the source cannot number is asked for alone.
  EXPECT_EQ(list.load_icon_for_key(u"\\x.gone"), nullptr);
  EXPECT_EQ(source.file_asks, 1);
}

TEST(IconList, APictureBecomesColoursAndAMaskFromItsAlpha) {
  platform::IconPicture p{2, 2, {0xFFFF0000, 0x8000FF00, 0x7F0000FF, 0x00FFFFFF}};
  const auto icon = shell_icon_of(p);
  ASSERT_NE(icon, nullptr);
  // Drawn over black: covered pixels take the colour, the rest stay.
  RenderSurface surface(Size{2, 2});
  fill(surface, {0, 0, 2, 2}, 0, 0, 0);
  icon->draw(surface, {0, 0});
  EXPECT_EQ(surface.target()->at(0, 0), rgb565(0xFF, 0, 0));
  EXPECT_EQ(surface.target()->at(1, 0), rgb565(0, 0xFF, 0));
  EXPECT_EQ(surface.target()->at(0, 1), 0);
  EXPECT_EQ(surface.target()->at(1, 1), 0);

  // Pictures that do not hold what they say are no icon.
  EXPECT_EQ(shell_icon_of({2, 2, {1, 2, 3}}), nullptr);
  EXPECT_EQ(shell_icon_of({0, 5, {}}), nullptr);
  EXPECT_EQ(shell_icon_of({-1, -1, {1}}), nullptr);
  EXPECT_EQ(shell_icon_of({5000, 5000, {}}), nullptr);
}

TEST(IconListFile, EntriesAreWrittenInKeyOrderAndReadBack) {
  ListWithSource s;
  IconList& list = *s.list;
  list.load_icon_for_key(u"\\b.lnk");
  list.load_icon_for_key(u"\\a.lnk");
  list.add_module_icon(u"cplmain.cpl,17", u"\\Windows\\cplmain.cpl", 117);
  const std::vector<IconListEntry> expected = {{u"\\a.lnk", 1}, {u"\\b.lnk", 0}, {u"cplmain.cpl,17", 2}};
  EXPECT_EQ(list.entries(), expected);
  const auto bytes = encode_icon_list(expected);
  // count, then a one-byte length, the units, the position.
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(bytes[4], 6);
  EXPECT_EQ(bytes[5], '\\');
  const auto back = decode_icon_list(bytes);
  EXPECT_FALSE(back.damaged);
  EXPECT_EQ(back.entries, expected);
}

TEST(IconListFile, ADamagedFileKeepsTheEntriesBeforeTheDamage) {
  const std::vector<IconListEntry> entries = {{u"a", 0}, {std::u16string(300, u'k'), 1}, {u"c", 2}};
  auto bytes = encode_icon_list(entries);
  struct Case {
    size_t keep;
    size_t entries;
    bool damaged;
  };
  // Cut inside the long key's prefix, inside its text, inside the last position.
  for (const Case& c : {Case{4 + 7 + 1, 1, true}, Case{4 + 7 + 3 + 100, 1, true},
                        Case{bytes.size() - 1, 2, true}, Case{bytes.size(), 3, false}}) {
    const auto content = decode_icon_list(std::span(bytes.data(), c.keep));
    EXPECT_EQ(content.entries.size(), c.entries) << c.keep;
    EXPECT_EQ(content.damaged, c.damaged) << c.keep;
  }
  // A negative count or a count past the data.
  bytes[3] = 0x80;
  EXPECT_TRUE(decode_icon_list(bytes).entries.empty());
  EXPECT_TRUE(decode_icon_list(bytes).damaged);
  EXPECT_FALSE(decode_icon_list({}).found);
}

class IconListFileTest : public testing_support::DeviceTest {};

TEST_F(IconListFileTest, AFileLeftByAnEarlierRunChangesNothingAtStartUpAndIsRewrittenAtShutdown) {
  const std::u16string path = icon_list_file_path();
  ASSERT_TRUE(write_icon_list_file(path, std::vector<IconListEntry>{{u"\\old.lnk", 0}, {u"x.cpl,1", 1}}));
  ListWithSource s;
  IconList& list = *s.list;
  list.read_file(path);
  EXPECT_TRUE(list.entries().empty());
  EXPECT_FALSE(list.has_key(u"\\old.lnk"));
  list.load_icon_for_key(u"\\new.lnk");
  ASSERT_TRUE(list.write_file(path));
  EXPECT_EQ(read_icon_list_file(path).entries, (std::vector<IconListEntry>{{u"\\new.lnk", 0}}));
  EXPECT_FALSE(platform::file_exists(path + u".new"));
}

TEST_F(IconListFileTest, TheReadingRuleTakesOnlyEntriesNumberedBelowTheIconsHeld) {
  ListWithSource s;
  IconList& list = *s.list;
  list.load_icon_for_key(u"\\one.lnk");
  list.load_icon_for_key(u"\\two.lnk");
  // Entry 0 renames position 1, entry 1 points past the icons, entry 2 is
  // numbered beyond the two icons held.
  list.accept_entries(std::vector<IconListEntry>{{u"\\alias.lnk", 1}, {u"\\far.lnk", 9}, {u"\\late.lnk", 0}});
  EXPECT_EQ(list.icon_for_key(u"\\alias.lnk"), list.icon_for_key(u"\\two.lnk"));
  EXPECT_FALSE(list.has_key(u"\\far.lnk"));
  EXPECT_FALSE(list.has_key(u"\\late.lnk"));
}

TEST_F(IconListFileTest, AnInterruptedWriteLeavesTheOldFileWhole) {
  const std::u16string path = icon_list_file_path();
  std::vector<IconListEntry> old_entries, new_entries;
  for (int i = 0; i < 50; ++i) old_entries.push_back({u"\\old" + std::u16string(200, u'o'), i});
  for (int i = 0; i < 80; ++i) new_entries.push_back({u"\\new" + std::u16string(200, u'n'), i});
  ASSERT_TRUE(write_icon_list_file(path, old_entries));
  EXPECT_FALSE(write_icon_list_file(path, new_entries, 5000));
  const auto content = read_icon_list_file(path);
  EXPECT_FALSE(content.damaged);
  EXPECT_EQ(content.entries, old_entries);
}

}  // namespace
