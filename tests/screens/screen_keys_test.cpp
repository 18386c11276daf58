// The screens over the home screen answer the phone's keys: Back closes
// each of them, End's closing of all of them leaves nothing open, and the
// soft keys press the buttons the skin gives them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/keys.h"
#include "screens/screen_set.h"
#include "tests/screens/screens_fixture.h"
#include "tests/testing/input.h"
#include "ui/form.h"

namespace {

namespace pim = platform::pim;
using lv::CatalogueMode;
using lv::ScreenSet;
using testing_support::ScreensTest;

// Each test starts the home screen, adds one contact and builds a ScreenSet on properties_ and
// stack_. The ScreenSet's callback only counts into guide_left_; BackClosesEveryScreen expects it
// to have run once after all nine screens were opened and closed.
class ScreenKeysTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    start();
    contact_ = add_contact_with(u"Kim", u"Pad", {{pim::prop::mobile_tel, u"+441234567"}});
    screens_ = std::make_unique<ScreenSet>(properties_, stack_, [this] { ++guide_left_; });
  }
  // screens_ is destroyed first, so the ScreenSet built on properties_ and stack_ is gone before
  // the base fixture's teardown runs.
  void TearDown() override {
    screens_.reset();
    ScreensTest::TearDown();
  }

  // Pairs a label, used by SCOPED_TRACE to name a failing screen, with the call that opens that
  // screen on a ScreenSet.
  struct Opener {
    const char* name;
    std::function<void(ScreenSet&)> open;
  };
  // Builds nine openers, one per screen. The contact card lambda captures this, so it reads
  // contact_ when it runs, after SetUp has stored the new contact's oid there.
  std::vector<Opener> openers() {
    return {
        {"applications", [](ScreenSet& s) { s.open_catalogue(CatalogueMode::link); }},
        {"settings", [](ScreenSet& s) { s.open_catalogue(CatalogueMode::setting); }},
        {"task list",
         [](ScreenSet& s) {
           s.open_task_list({10, 10});
         }},
        {"contacts", [](ScreenSet& s) { s.open_contacts_list(); }},
        {"contact card",
         [this](ScreenSet& s) {
           // contact_ holds the uint32_t oid from add_contact_with; it is narrowed to int32_t for
           // open_contact.
           s.open_contact(static_cast<int32_t>(contact_), {10, 10});
         }},
        {"calendar",
         [](ScreenSet& s) {
           s.open_calendar({10, 10});
         }},
        {"finder", [](ScreenSet& s) { s.open_finder(); }},
        {"favorites", [](ScreenSet& s) { s.open_favorites(); }},
        {"gesture guide", [](ScreenSet& s) { s.show_guide(true); }},
    };
  }

  uint32_t contact_ = 0;
  int guide_left_ = 0;
  std::unique_ptr<ScreenSet> screens_;
};

// After half a second each screen must be the only form on the stack, and key_backspace must leave
// the stack empty before the next opener runs. ASSERT_EQ ends the loop at the first screen that
// pushes no form or more than one.
TEST_F(ScreenKeysTest, BackClosesEveryScreen) {
  testing_support::InputDriver input(stack_);
  for (const auto& opener : openers()) {
    SCOPED_TRACE(opener.name);
    opener.open(*screens_);
    input.wait(0.5);
    ASSERT_EQ(stack_.size(), 1u);
    input.key(lv::key_backspace);
    input.wait(0.5);
    EXPECT_EQ(stack_.size(), 0u);
  }
  // The fixture's callback ran once across all nine screens.
  EXPECT_EQ(guide_left_, 1);
}

TEST_F(ScreenKeysTest, ClosingAllLeavesNoScreenOpen) {
  testing_support::InputDriver input(stack_);
  for (const auto& opener : openers()) {
    SCOPED_TRACE(opener.name);
    opener.open(*screens_);
    input.wait(0.5);
    // Closes through the ScreenSet call rather than a key, and checks that this empties the stack
    // for every screen.
    screens_->close_all();
    input.wait(0.5);
    EXPECT_EQ(stack_.size(), 0u);
  }
}

// key_soft_right must close each of the nine screens and empty the stack, as Back does.
TEST_F(ScreenKeysTest, TheRightSoftKeyIsTheScreensBackButton) {
  testing_support::InputDriver input(stack_);
  for (const auto& opener : openers()) {
    SCOPED_TRACE(opener.name);
    opener.open(*screens_);
    input.wait(0.5);
    input.key(lv::key_soft_right);
    input.wait(0.5);
    EXPECT_EQ(stack_.size(), 0u);
  }
}

}  // namespace
