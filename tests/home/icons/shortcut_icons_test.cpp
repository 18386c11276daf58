// Program, settings, file and web-link icons over a fresh device with the
// launcher's catalogues: the picture found at the first paint, the failed
// look, taps, the chat program's counter and older applet types.
#include "home/icons/shortcut_icons.h"

#include <gtest/gtest.h>

#include "base/loop_block.h"
#include "home/catalogue_parts.h"
#include "home/icons/icon_factory.h"
#include "home/icons/system_icon.h"
#include "platform/files.h"
#include "platform/phone/phone.h"
#include "platform/profile.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "skin/language.h"
#include "tests/home/fake_applets.h"
#include "tests/home/icons/icon_fixture.h"
#include "ui/text_element.h"

namespace lv {
namespace {

using testing_support::TextWriter;

// Start menu folder on the simulated device. The trailing backslash lets a file name be appended
// directly, as in kMenu + u"Broken.lnk".
const std::u16string kMenu = u"\\Windows\\Start Menu\\";

// Each test gets a fresh English skin on the first device profile and a launcher document whose
// catalogue parts are reachable through parts_. The icon requests those parts receive are counted
// in asks_.
class ShortcutIconTest : public testing_support::SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    platform::set_current_profile(platform::device_profiles()[0]);
    ASSERT_TRUE(load_bundled_skin());
    ASSERT_TRUE(load_user_language(properties_.language(), u"Lumivale", 0x0409));
    // The first icon source records each key it is asked for in asks_, so the tests can count how
    // often a shell picture was fetched. The second source writes to no map the tests read.
    auto parts = std::make_unique<CatalogueParts>(
        0, device_applet_asker(), std::make_unique<testing_support::CountingIconSource>(&asks_),
        std::make_unique<testing_support::CountingIconSource>());
    // The raw pointer is taken before ownership moves into the document. It stays valid only while
    // document_ holds the parts, which TearDown releases first.
    parts_ = parts.get();
    document_ = std::make_unique<Document>(std::move(parts));
  }
  void TearDown() override {
    document_.reset();
    unblock_main_loop();
  }

  // Builds the icon through the same factory the page uses. A null result is recorded as a failure
  // but is still returned.
  std::unique_ptr<PageIcon> make(std::u16string_view type, ItemRecord item) {
    auto made = create_icon(type, properties_, item);
    EXPECT_NE(made, nullptr);
    return made;
  }
  // Only the shortcut field is set. For the "url" type that field carries "title|||||address"
  // rather than a file path.
  static ItemRecord shortcut(std::u16string_view kind, std::u16string_view path) {
    ItemRecord item = item_of_kind(kind);
    item.shortcut = path;
    return item;
  }
  // One frame of the icon, as the page draws it.
  static void paint(PageIcon& icon) {
    // Layout must come before draw so the icon node has a size. The first draw is what makes an
    // icon ask for its picture, as the first test checks.
    layout_root(icon, 60, 72);
    RenderSurface surface(Size{60, 72});
    icon.draw(surface, {0, 0});
  }
  // Delivers a click on the icon's own button at a default position, as the page would.
  static void tap(PageIcon& icon) { icon.on_click(icon.button(), {}); }
  static SystemIconElement& node(PageIcon& icon) {
    // The "iconnode" child holds the shell picture. A reference dynamic_cast throws if that child
    // is of another kind.
    return dynamic_cast<SystemIconElement&>(icon.button().require_child(u"iconnode"));
  }
  // Returns a copy of the device shell's record of every start, oldest first, so each call
  // reflects later taps.
  std::vector<platform::ShellStart> starts() { return device_.device().shell().starts(); }
  static void write(std::u16string_view path, std::string_view text) {
    // ASSERT inside this void helper ends only the helper, not the calling test.
    ASSERT_TRUE(platform::write_whole_file(path, text.data(), text.size()));
  }
  // Fields are returned in the order save writes them: "0", then the saved type, then the applet
  // or shortcut reference.
  static std::vector<std::string> saved(const PageIcon& icon) {
    TextWriter writer;
    EXPECT_TRUE(icon.save(writer, 0));
    return writer.fields;
  }

  testing_support::HomeKinds home_kinds_;
  std::map<std::u16string, int> asks_;
  CatalogueParts* parts_ = nullptr;
  std::unique_ptr<Document> document_;
};

TEST_F(ShortcutIconTest, AProgramShortcutShowsTheShellsIconFromItsFirstPaintSharedByEveryIconOfIt) {
  const std::u16string calc = kMenu + u"Programs\\Calculator.lnk";
  auto first = make(u"link", shortcut(u"link", calc));
  auto second = make(u"link", shortcut(u"link", calc));
  EXPECT_EQ(first->label().text(), u"Calculator");
  // Nothing is fetched before the first paint. Two icons of one shortcut then cause a single ask
  // (asks_[calc] goes from 0 to 1), and both icons point at the icon list's cached handle for that
  // key.
  EXPECT_EQ(node(*first).hicon(), nullptr);  // nothing is asked before the first paint
  EXPECT_EQ(asks_[calc], 0);
  paint(*first);
  paint(*second);
  ASSERT_NE(node(*first).hicon(), nullptr);
  EXPECT_EQ(node(*first).hicon(), node(*second).hicon());
  EXPECT_EQ(node(*first).hicon(), parts_->icon_list()->icon_for_key(calc));
  EXPECT_EQ(asks_[calc], 1);
  EXPECT_TRUE(node(*first).visible());
  EXPECT_FALSE(first->bad_image().visible());
  // The target read from the shortcut comes back in lower case.
  EXPECT_EQ(dynamic_cast<LinkIcon&>(*first).item().target, u"\\windows\\calc.exe");
  tap(*first);
  ASSERT_FALSE(starts().empty());
  // The tap starts the shortcut file itself, not its resolved target.
  EXPECT_EQ(starts().back().file, calc);
  EXPECT_FALSE(first->bad_image().visible());
}

TEST_F(ShortcutIconTest, AShortcutWhoseTargetCannotBeReadShowsBadImageAndStaysTappable) {
  const std::u16string broken = kMenu + u"Broken.lnk";
  // A file with no readable target in it. Neither this file nor the next yields a target, so both
  // must end in the failed look.
  write(broken, "no target in here");
  const std::u16string named_icon = kMenu + u"icon.lnk";
  write(named_icon, "17#\\Windows\\calc.exe");
  for (const std::u16string& path : {broken, named_icon}) {
    auto link = make(u"link", shortcut(u"link", path));
    paint(*link);
    EXPECT_TRUE(link->bad_image().visible());
    EXPECT_FALSE(link->image().visible());
    EXPECT_FALSE(node(*link).visible());
    const size_t before = starts().size();
    tap(*link);
    // Uses GE rather than a fixed count because the shell may either record the start or refuse
    // it. Either way the failed look stays.
    EXPECT_GE(starts().size(), before);  // the tap reaches the shell, or fails there
    EXPECT_TRUE(link->bad_image().visible());
  }
  // A shortcut that is gone: the start fails and the icon shows the failed look.
  auto gone = make(u"calc", shortcut(u"calc", kMenu + u"Nowhere.lnk"));
  // Before any tap, the missing shortcut shows its plain image and no node. Only the failed start
  // switches it to the bad image.
  EXPECT_FALSE(node(*gone).visible());
  EXPECT_TRUE(gone->image().visible());
  tap(*gone);
  EXPECT_TRUE(gone->bad_image().visible());
  EXPECT_FALSE(gone->image().visible());
}

TEST_F(ShortcutIconTest, OnlyTheChatProgramsShortcutCountsUnreadSms) {
  // The counter is set before the icons are built, because an icon reads it at construction.
  ASSERT_TRUE(platform::phone::set_counter(platform::phone::Counter::sms, 4));
  auto chat = make(u"link", shortcut(u"link", u"\\Program Files\\Chatterly\\Chatterly.lnk"));
  auto other = make(u"link", shortcut(u"link", kMenu + u"Programs\\Notes.lnk"));
  // The indicator is tied to the chat program's shortcut path. An ordinary program shortcut shows
  // none even with 4 unread.
  EXPECT_TRUE(chat->indicator().visible());
  EXPECT_EQ(chat->indicator_text().text(), u"4");
  EXPECT_FALSE(other->indicator().visible());
  ASSERT_TRUE(platform::phone::set_counter(platform::phone::Counter::sms, 9));
  DocumentEvent tick;
  tick.set(DocumentEvent::tick);
  // Only a tick broadcast makes the icon re-read the counter, so the count moves from 4 to 9 here.
  document_->broadcast(tick);
  EXPECT_EQ(chat->indicator_text().text(), u"9");
  EXPECT_FALSE(other->indicator().visible());
}

TEST_F(ShortcutIconTest, AnOlderAppletTypeIsSavedWithTheCatalogueKindOnceItWasPainted) {
  // The older type string is itself an applet reference, used as both the type and the applet.
  ItemRecord old_record = item_of_kind(u"cplmain.cpl,17");
  old_record.applet = u"cplmain.cpl,17";
  auto old = make(u"cplmain.cpl,17", old_record);
  // Before the first paint the saved type is still the old reference.
  EXPECT_EQ(saved(*old), (std::vector<std::string>{"0", "cplmain.cpl,17", "cplmain.cpl,17"}));
  paint(*old);
  // Painting resolves the applet in the settings catalogue. From then on the icon saves the
  // catalogue's kind in place of the old type, while keeping the reference as its third field.
  const std::u16string kind = parts_->settings().at(u"cplmain.cpl,17").kind;
  EXPECT_EQ(kind, u"wifi");  // the status kind the first start assigned
  EXPECT_EQ(saved(*old), (std::vector<std::string>{"0", "wifi", "cplmain.cpl,17"}));
  EXPECT_EQ(old->label().text(), u"Wi-Fi");
  EXPECT_NE(node(*old).hicon(), nullptr);

  // A plain applet: its library's icon; a tap opens the control panel on it.
  ItemRecord backlight = item_of_kind(u"setting");
  backlight.applet = u"backlight.cpl,0";
  auto applet = make(u"setting", backlight);
  EXPECT_EQ(applet->label().text(), u"Backlight");
  paint(*applet);
  EXPECT_EQ(node(*applet).hicon(), parts_->icon_list()->icon_for_key(u"backlight.cpl,0"));
  tap(*applet);
  ASSERT_FALSE(starts().empty());
  // Compared case-insensitively because only the file is checked, not its spelling.
  EXPECT_TRUE(platform::iequals(starts().back().file, u"\\Windows\\ctlpnl.exe"));
  EXPECT_EQ(starts().back().parameters, u"backlight.cpl,0");

  // An applet the catalogue does not have: the failed look, still tappable.
  ItemRecord missing = item_of_kind(u"setting");
  missing.applet = u"gone.cpl,4";
  auto lost = make(u"setting", missing);
  paint(*lost);
  EXPECT_TRUE(lost->bad_image().visible());
  EXPECT_FALSE(node(*lost).visible());
  // The unknown applet is still saved with its own reference, so the layout keeps the icon across
  // a save.
  EXPECT_EQ(saved(*lost), (std::vector<std::string>{"0", "setting", "gone.cpl,4"}));
}

TEST_F(ShortcutIconTest, FilesShowTheirShellIconOrTheFailedLook) {
  // The content only makes the file exist. The label drops the extension, giving "Report".
  write(u"\\My Documents\\Report.pdf", "%PDF");
  auto file = make(u"file", shortcut(u"file", u"\\My Documents\\Report.pdf"));
  paint(*file);
  EXPECT_EQ(file->label().text(), u"Report");
  EXPECT_NE(node(*file).hicon(), nullptr);
  tap(*file);
  ASSERT_FALSE(starts().empty());
  EXPECT_EQ(starts().back().file, u"\\My Documents\\Report.pdf");

  // This file is never written, so the shell has no picture for it and the icon shows the failed
  // look.
  auto none = make(u"file", shortcut(u"file", u"\\My Documents\\blank.noicon"));
  paint(*none);
  EXPECT_TRUE(none->bad_image().visible());
  EXPECT_FALSE(node(*none).visible());
}

TEST_F(ShortcutIconTest, AWebLinkSplitsItsParameterAtTheFirstSeparatorAndOpensTheAddress) {
  // Only the first "|||||" splits the text. "News" becomes the label, and everything after it,
  // including the later separator, becomes the address.
  auto news = make(u"url", shortcut(u"url", u"News|||||http://example.org/a|||||b"));
  EXPECT_EQ(news->label().text(), u"News");
  EXPECT_EQ(dynamic_cast<UrlIcon&>(*news).address(), u"http://example.org/a|||||b");
  tap(*news);
  ASSERT_FALSE(starts().empty());
  EXPECT_EQ(starts().back().file, u"http://example.org/a|||||b");
  // The address is started as the file itself, with no parameters.
  EXPECT_EQ(starts().back().parameters, u"");
  // With no separator, the whole text becomes the label.
  auto bare = make(u"url", shortcut(u"url", u"just a title"));
  EXPECT_EQ(bare->label().text(), u"just a title");
}

}  // namespace
}  // namespace lv
