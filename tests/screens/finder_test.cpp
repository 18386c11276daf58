// The finder and the favorites over the device's files: the rows and ruler
// letters of a folder, going up and down, a picked file or favorite handed
// to the home screen, and the nearest existing folder when the storage
// card is taken out.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "home/icons/icon_list.h"
#include "home/icons/system_icon.h"
#include "platform/files.h"
#include "platform/storage_card.h"
#include "screens/form_favorites.h"
#include "screens/form_finder.h"
#include "tests/screens/screens_fixture.h"
#include "ui/button_element.h"

namespace {

using lv::DocumentEvent;
using lv::FormFavorites;
using lv::FormFinder;
using testing_support::ScreensTest;

// Writes the given bytes, "x" by default. An ASSERT in a void helper returns only from the helper,
// and the failure message carries the path in UTF-8.
void write_file(const std::u16string& path, std::string_view text = "x") {
  ASSERT_TRUE(platform::write_whole_file(path, text.data(), text.size())) << platform::to_utf8(path);
}

// Callers make parents first, for example \Stuff before \Stuff\Music.
void make_folder(const std::u16string& path) {
  ASSERT_TRUE(platform::create_directory(path)) << platform::to_utf8(path);
}

// Returns its argument unchanged, so a braced list of strings can be compared in EXPECT_EQ as a
// vector of u16string.
std::vector<std::u16string> letters(const std::vector<std::u16string>& l) {
  return l;
}

// Pictures for text files only.
class TextFileIcons final : public lv::IconSource {
 public:
  // Records every path it is asked about. It answers with a 32 by 32 picture only for paths ending
  // in ".txt", so every other file falls back to the skin's picture.
  std::optional<platform::IconPicture> file_icon(std::u16string_view path) override {
    asked.emplace_back(path);
    if (!path.ends_with(u".txt")) return std::nullopt;
    return platform::IconPicture{32, 32, std::vector<uint32_t>(32 * 32, 0xFF2060A0)};
  }
  std::optional<platform::IconPicture> module_icon(std::u16string_view, uint32_t) override {
    return std::nullopt;
  }
  std::vector<std::u16string> asked;
};

// The phone's contacts and calendar, and a file icon list over those pictures.
class FileIconParts final : public lv::PimDocumentParts {
 public:
  // source_ is declared before icons_, so it takes the raw pointer before the owning pointer is
  // moved into icons_. The test keeps reading asked through that raw pointer afterwards.
  explicit FileIconParts(std::unique_ptr<TextFileIcons> source)
      : PimDocumentParts(0), source_(source.get()), icons_(std::move(source)) {}
  lv::IconList* file_icons() override { return &icons_; }
  TextFileIcons& source() { return *source_; }

 private:
  // Non-owning; the picture source belongs to icons_.
  TextFileIcons* source_;
  lv::IconList icons_;
};

// The finder gets its own document built on FileIconParts instead of the one start() makes. parts_
// is stored before ownership moves into the document.
class FinderTest : public ScreensTest {
 protected:
  FormFinder& finder() {
    if (!document_) {
      auto parts = std::make_unique<FileIconParts>(std::make_unique<TextFileIcons>());
      parts_ = parts.get();
      document_ = std::make_unique<lv::Document>(std::move(parts));
      document_->add_listener(&events_);
    }
    // The form is created once, so reopening keeps the folder it was last showing.
    if (!finder_) finder_ = std::make_unique<FormFinder>(properties_, stack_);
    return *finder_;
  }
  // The texts of the rows as they are drawn.
  std::vector<std::u16string> rows() {
    frame();
    std::vector<std::u16string> out;
    for (int i = 0; i < finder_->list().count(); ++i) {
      lv::ListItem* item = finder_->list().item_at_index(i);
      out.push_back(item ? text_of(*item, u"text") : u"?");
    }
    return out;
  }
  static DocumentEvent event_of(DocumentEvent::Flag flag) {
    DocumentEvent event;
    event.set(flag);
    return event;
  }
  std::unique_ptr<FormFinder> finder_;
  FileIconParts* parts_ = nullptr;
};

// The ".." row comes first, then folders, then files, each group sorted without case, so docs
// sorts before Music and a.txt before Z.doc. Folder letters come out in capitals and file letters
// in small letters, so Z.doc gives "z".
TEST_F(FinderTest, AFolderListsUpThenFoldersThenFilesWithTheirLetters) {
  make_folder(u"\\Stuff");
  make_folder(u"\\Stuff\\Music");
  make_folder(u"\\Stuff\\docs");
  write_file(u"\\Stuff\\a.txt");
  write_file(u"\\Stuff\\Z.doc");
  FormFinder& form = finder();
  form.open();
  form.show_folder(u"\\Stuff");
  EXPECT_EQ(rows(), (std::vector<std::u16string>{u"..", u"docs", u"Music", u"a.txt", u"Z.doc"}));
  EXPECT_EQ(form.letters(), (std::vector<std::u16string>{u".", u"D", u"M", u"a", u"z"}));

  // The letters jump to their rows: "." to the up row, folders before files.
  lv::AlphabetRuler ruler(form, u"AlphabetRulerText");
  const std::vector<std::pair<std::u16string, int>> jumps = {
      {u".", 0}, {u"D", 1}, {u"M", 2}, {u"a", 3}, {u"z", 4}};
  for (const auto& [letter, row] : jumps) {
    // The list scrolls to row 3 before each jump, so that every target except "a" has to be
    // reached by moving.
    form.list().scroll_to(3);
    form.on_letter(ruler, {0, letter, true, false});
    EXPECT_EQ(form.list().before() + 1, row) << platform::to_utf8(letter);
    EXPECT_EQ(form.hint_text(), letter);
  }
}

// In \My Documents, Report.doc is row 2 and Shopping list.txt is row 3. Only the ".txt" file gets
// a shell icon with a non-null handle. The ".doc" file shows the skin's image instead.
TEST_F(FinderTest, FileRowsShowTheShellsIconOrTheSkinsPicture) {
  FormFinder& form = finder();
  form.open();
  form.show_folder(u"\\My Documents");
  frame();
  const auto shown = [&](int row, std::u16string_view id) {
    return form.list().item_at_index(row)->require_child(id).visible();
  };
  // Report.doc has no picture of its own; Shopping list.txt has one.
  EXPECT_FALSE(shown(2, u"iconnode"));
  EXPECT_TRUE(shown(2, u"image"));
  EXPECT_TRUE(shown(3, u"iconnode"));
  EXPECT_FALSE(shown(3, u"image"));
  EXPECT_NE(lv::require_as<lv::SystemIconElement>(*form.list().item_at_index(3), u"iconnode").hicon(),
            nullptr);
  // Each file is asked about once for the run, however often it shows.
  form.show_folder(u"\\My Documents");
  frame();
  const auto& asked = parts_->source().asked;
  EXPECT_EQ(std::count(asked.begin(), asked.end(), u"\\My Documents\\Shopping list.txt"), 1);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), u"\\My Documents\\Report.doc"), 1);
}

// At the root the list has no ".." row and the letters contain no "." at all.
TEST_F(FinderTest, TheRootHasNoUpRowAndNoDot) {
  FormFinder& form = finder();
  form.open();
  EXPECT_TRUE(form.at_root());
  const auto shown = rows();
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.front(), u"..");
  EXPECT_EQ(std::count(shown.begin(), shown.end(), u"My Documents"), 1);
  ASSERT_FALSE(form.letters().empty());
  EXPECT_NE(form.letters().front(), u".");
  for (const auto& letter : form.letters()) EXPECT_NE(letter, u".");
}

TEST_F(FinderTest, FoldersKeepTheFinderOpenAndAFileClosesIt) {
  FormFinder& form = finder();
  form.open();
  const auto at_root = rows();
  // The root's contents come from the device, so the My Documents row is found by searching the
  // drawn texts.
  const auto docs = std::find(at_root.begin(), at_root.end(), u"My Documents") - at_root.begin();
  form.item_activated(form.list(), static_cast<int>(docs));
  EXPECT_TRUE(form.is_open());
  EXPECT_EQ(form.folder(), u"\\My Documents");
  EXPECT_EQ(rows(), (std::vector<std::u16string>{u"..", u"Personal", u"Report.doc", u"Shopping list.txt"}));
  // The title says where the list is.
  const auto title = [&] { return text_of(form.root(), u"title"); };
  EXPECT_EQ(title(), u"\\My Documents");
  form.item_activated(form.list(), 0);  // up
  EXPECT_TRUE(form.is_open());
  EXPECT_TRUE(form.at_root());
  // At the root, the title goes back to the skin's "Finder" text.
  EXPECT_EQ(title(), properties_.text(u"Finder"));
  EXPECT_TRUE(events_with(DocumentEvent::add_file_icon).empty());

  form.show_folder(u"\\My Documents");
  // Row 3 is Shopping list.txt. The event carries its full path in text1 and the finder closes.
  form.item_activated(form.list(), 3);
  const auto added = events_with(DocumentEvent::add_file_icon);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].text1, u"\\My Documents\\Shopping list.txt");
  EXPECT_FALSE(form.is_open());
  EXPECT_FALSE(form.showing());
  // It remembers the folder for the next opening.
  form.open();
  EXPECT_EQ(form.folder(), u"\\My Documents");
}

// After the card is removed, an activation while the finder shows moves it to the root, where no
// Storage Card row remains.
TEST_F(FinderTest, ATakenOutCardLeavesTheNearestFolderThatExists) {
  FormFinder& form = finder();
  form.open();
  form.show_folder(u"\\Storage Card\\Music");
  EXPECT_EQ(rows(), (std::vector<std::u16string>{u"..", u"Morning song.mp3"}));
  ASSERT_EQ(platform::remove_card(device_.device()), platform::CardChange::done);
  // Activation while it shows: the card's folder is gone, the root is left.
  document_->broadcast(event_of(DocumentEvent::refresh_files));
  EXPECT_TRUE(form.at_root());
  const auto at_root = rows();
  EXPECT_EQ(std::count(at_root.begin(), at_root.end(), u"Storage Card"), 0);

  // Closed in a deeper folder; the card goes; the next opening finds the parent.
  ASSERT_EQ(platform::insert_card(device_.device()), platform::CardChange::done);
  // \Storage Card\Maps holds Town.txt, and Old is made inside it so the test has a deeper folder
  // to lose.
  make_folder(u"\\Storage Card\\Maps\\Old");
  form.show_folder(u"\\Storage Card\\Maps\\Old");
  form.on_click(lv::require_as<lv::ButtonElement>(form.root(), u"btnBack"), {});
  EXPECT_FALSE(form.showing());
  ASSERT_TRUE(platform::remove_directory(u"\\Storage Card\\Maps\\Old"));
  document_->broadcast(event_of(DocumentEvent::refresh_files));  // not showing: stays
  EXPECT_EQ(form.folder(), u"\\Storage Card\\Maps\\Old");
  form.open();
  // The nearest existing parent keeps its trailing backslash, as parent_folder gives it.
  EXPECT_EQ(form.folder(), u"\\Storage Card\\Maps\\");
  EXPECT_EQ(rows(), (std::vector<std::u16string>{u"..", u"Town.txt"}));
}

// "", "/" and "\" all count as the root. A parent keeps its trailing backslash, and a trailing
// backslash on the input is ignored. In the letters example, the folders Bin and boot make one
// run, "B". ".profile" has an empty name without its extension and gives no letter. a.txt and
// A2.doc form one run, "a", and b gives "b".
TEST(FinderFolders, RootParentAndLetters) {
  for (std::u16string_view root : {u"", u"/", u"\\"}) EXPECT_TRUE(lv::is_root_folder(root));
  EXPECT_FALSE(lv::is_root_folder(u"\\a"));
  EXPECT_EQ(lv::parent_folder(u"\\a\\b"), u"\\a\\");
  EXPECT_EQ(lv::parent_folder(u"\\a\\b\\"), u"\\a\\");
  EXPECT_EQ(lv::parent_folder(u"\\a"), u"\\");
  // Names without extension; one letter per run; an empty name gives none.
  EXPECT_EQ(lv::finder_letters(true, {u"\\Bin", u"\\boot"}, {u"\\.profile", u"\\a.txt", u"\\A2.doc", u"\\b"}),
            letters({u"B", u"a", u"b"}));
}

// ---- the favorites ---------------------------------------------------------------

class FavoritesTest : public FinderTest {
 protected:
  // Unlike the finder, the favorites form uses the document that start() builds.
  FormFavorites& favorites() {
    if (!document_) start();
    if (!favorites_) favorites_ = std::make_unique<FormFavorites>(properties_, stack_);
    return *favorites_;
  }
  std::unique_ptr<FormFavorites> favorites_;
};

// Six favorites come from the device's ".url" files and hotlist. Their letters, B, D, L, S, T and
// W, are one per initial.
TEST_F(FavoritesTest, UrlFilesAndTheHotlistSortedByName) {
  FormFavorites& form = favorites();
  form.open();
  std::vector<std::u16string> names, addresses;
  for (const auto& f : form.favorites()) {
    names.push_back(f.name);
    addresses.push_back(f.address);
  }
  // The device's own: ".url" files (one in a sub-folder) and a hotlist.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Bike club", u"Daily news", u"Lumivale home", u"Search",
                                                u"Timetables", u"Weather today"}));
  EXPECT_EQ(addresses[2], u"http://www.lumivale.example/\r");  // its file ends its lines with CR LF
  EXPECT_EQ(addresses[0], u"http://bikes.example.org/");
  EXPECT_EQ(form.letters(), (std::vector<std::u16string>{u"B", u"D", u"L", u"S", u"T", u"W"}));
  EXPECT_EQ(text_of(form.root(), u"title"), properties_.text(u"Favorites"));
  frame();
  EXPECT_EQ(text_of(*form.list().item_at_index(1), u"text"), u"Daily news");

  // Row 3 is Search. The event carries its name in text1 and its address in text4, and the form
  // closes.
  form.item_activated(form.list(), 3);
  const auto added = events_with(DocumentEvent::add_url_icon);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].text1, u"Search");
  EXPECT_EQ(added[0].text4, u"http://search.example.com/");
  EXPECT_FALSE(form.is_open());
  EXPECT_FALSE(form.showing());
}

TEST_F(FavoritesTest, ReadAgainOnEveryOpeningAndClosedByLocking) {
  FormFavorites& form = favorites();
  form.open();
  const size_t before = form.favorites().size();
  write_file(u"\\Windows\\Favorites\\News\\apple.URL", "[InternetShortcut]\nURL=http://apple.example/\n");
  write_file(u"\\Windows\\Favorites\\broken.url", "no address here");
  form.open();
  ASSERT_EQ(form.favorites().size(), before + 2);
  // Names sort without case, so "apple" comes before "Bike club", which comes before "broken".
  EXPECT_EQ(form.favorites().front().name, u"apple");
  EXPECT_EQ(form.favorites()[1].name, u"Bike club");
  EXPECT_EQ(form.favorites()[2].name, u"broken");
  EXPECT_EQ(form.favorites()[2].address, u"");
  DocumentEvent locking;
  locking.set(DocumentEvent::locking);
  document_->broadcast(locking);
  EXPECT_FALSE(form.showing());
  EXPECT_FALSE(form.is_open());
  // Locking closes the form without sending any url icon.
  EXPECT_TRUE(events_with(DocumentEvent::add_url_icon).empty());
}

}  // namespace
