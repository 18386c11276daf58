// From the home screen's "Add" menu through the chooser and back, over a
// fresh device with the launcher's real catalogues: the default pages get
// the known programs, and three checked entries become three saved icons.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/loop_block.h"
#include "home/catalogue_parts.h"
#include "home/form_main.h"
#include "home/pages_file.h"
#include "platform/profile.h"
#include "screens/screen_set.h"
#include "skin/language.h"
#include "tests/home/icons/icon_fixture.h"
#include "tests/testing/input.h"
#include "tests/testing/manual_scheduler.h"
#include "ui/element_form_stack.h"

namespace lv {
namespace {

// A host with a fixed 240x320 portrait screen whose actions do nothing, so FormMain can run
// without a real display.
struct Host final : MainFormHost {
  void set_game_input(bool) override {}
  bool is_windowed() const override { return false; }
  void set_windowed(bool) override {}
  void reopen_display() override {}
  void minimise() override {}
  void quit() override {}
  Size screen_size() const override { return {240, 320}; }
  int orientation() const override { return 0; }
};

class CatalogueFlowTest : public testing_support::SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    // The first profile is made current so the device matches the 240x320 stack and host.
    platform::set_current_profile(platform::device_profiles()[0]);
    ASSERT_TRUE(load_bundled_skin());
    ASSERT_TRUE(load_user_language(properties_.language(), u"Lumivale", 0x0409));
    document_ = std::make_unique<Document>(
        std::make_unique<CatalogueParts>(0, device_applet_asker(), shell_icon_source(), shell_icon_source()));
    stack_.set_screen_size({240, 320});
    form_ = std::make_unique<FormMain>(properties_, stack_, host_, ScreenSet::factory());
    form_->show(false, false);
  }
  void TearDown() override {
    // The form goes before the document it works with.
    form_.reset();
    document_.reset();
    unblock_main_loop();
  }
  // Reads the pages file again on each call, so it shows what has been saved so far.
  static std::vector<PageRecord> saved() { return load_pages(pages_file_path()).records; }
  static bool has(const std::vector<PageRecord>& records, std::u16string_view type,
                  std::u16string_view param) {
    return std::any_of(records.begin(), records.end(),
                       [&](const PageRecord& r) { return r.type == type && r.param == param; });
  }
  // Goes through the form's own select handler, as the "Add" menu does; the menu items it fills
  // are not used.
  void choose(std::u16string_view entry) {
    std::vector<MenuItemDesc> items;
    form_->on_select(0, std::u16string(entry), u"", items);
  }

  testing_support::HomeKinds home_kinds_;
  testing_support::ManualScheduler scheduler_;
  ElementFormStack stack_;
  Host host_;
  std::unique_ptr<Document> document_;
  std::unique_ptr<FormMain> form_;
};

TEST_F(CatalogueFlowTest, TheDefaultPagesHoldTheKnownProgramsAndTheChooserAddsTheCheckedOnes) {
  const std::u16string menu = u"\\Windows\\Start Menu\\";
  const auto first = saved();
  // The default pages already hold Calculator and Camera but not Blocks.
  EXPECT_TRUE(has(first, u"calc", menu + u"Programs\\Calculator.lnk"));
  EXPECT_TRUE(has(first, u"camera", menu + u"Programs\\Camera.lnk"));
  EXPECT_FALSE(has(first, u"link", menu + u"Programs\\Games\\Blocks.lnk"));

  choose(u"Applications");
  testing_support::InputDriver input(stack_);
  input.wait(1.0);
  // Rows of 44 under the 28-pixel title: ActiveSync, Blocks, Calculator, ...
  for (int row : {0, 1, 2}) {
    // The first row's centre is 28+22=50; with rows 44 high, the taps fall on 50, 94 and 138.
    input.tap({120, 28 + 22 + 44 * row});
    input.tick();
  }
  input.tap({120, 298});  // "btnBack"
  input.wait(1.0);
  const auto after = saved();
  // All three checked entries are saved, Calculator included, even though the default pages
  // already hold it; that is why two calc records are expected.
  EXPECT_EQ(after.size(), first.size() + 3);
  EXPECT_TRUE(has(after, u"link", menu + u"Programs\\Games\\Blocks.lnk"));
  EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const PageRecord& r) { return r.type == u"calc"; }),
            2);

  // The settings chooser lists the device's applets; nothing checked adds nothing.
  choose(u"Settings");
  input.wait(1.0);
  input.tap({120, 298});
  input.wait(1.0);
  // Leaving the settings chooser with nothing checked leaves the saved pages as they were.
  EXPECT_EQ(saved().size(), after.size());
}

}  // namespace
}  // namespace lv
