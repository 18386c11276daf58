/*
 * Tests LockScreen over the default skin's main form: locking fills the panel's clock and date,
 * calls the host before and after each change, and writes one byte per change to a message queue
 * that the fixture drains. The fixture's input driver ticks the lock screen and lays the form out
 * again on every frame, so the slider tests see the spring-back one step per tick. The tests also
 * cover a disabled panel, the slider's clamp at its start, unlocking at the track end while the
 * finger is still down, and locking with no queue reader present.
 */
#include "home/lock_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/datetime.h"
#include "base/registry.h"
#include "platform/queue/message_queue.h"
#include "platform/unicode.h"
#include "skin/language.h"
#include "tests/home/icons/icon_fixture.h"
#include "tests/testing/input.h"
#include "tests/testing/skin_fixture.h"
#include "ui/text_element.h"

namespace lv {
namespace {

// Records each callback as '<' for on_lock_changing and '>' for on_lock_changed, with the new
// state, so a test can check both the order and the values.
struct RecordingHost final : LockHost {
  std::vector<std::pair<char, bool>> calls;
  void on_lock_changing(bool locked) override { calls.push_back({'<', locked}); }
  void on_lock_changed(bool locked) override { calls.push_back({'>', locked}); }
};

// The default skin's main form, laid out at 240x320, with a lock queue reader
// standing by like the program that listens to the launcher.
class LockScreenTest : public testing_support::SkinTest {
 protected:
  // The order matters: the skin and language load before the form, the form loads before
  // LockScreen takes it, and layout runs before any test reads the slider's position.
  void SetUp() override {
    ASSERT_TRUE(testing_support::load_bundled_skin(properties_));
    ASSERT_TRUE(load_user_language(properties_.language(), u"Lumivale", 0x0409));
    ASSERT_TRUE(root_.load_from_skin(properties_, u"FormMain"));
    lock_ = std::make_unique<LockScreen>(host_, properties_, root_);
    layout();
    // Each frame the driver runs ticks the lock screen's animation first and then lays out, so
    // element positions follow the slider's new x.
    input_.on_frame([this] {
      lock_->tick();
      layout();
    });
    platform::MsgQueueOptions options;
    options.read_access = true;
    reader_ = platform::MessageQueue::create(u"NELM/Lumivale", options);
    ASSERT_TRUE(reader_);
  }
  void layout() { layout_root(root_, 240, 320); }
  // Reads with a zero timeout until read stops returning ok, joining every message's bytes, so it
  // returns empty when nothing was written and leaves the queue empty for the next check.
  std::vector<uint8_t> messages() {
    std::vector<uint8_t> all, one;
    while (reader_->read(one, 0) == platform::QueueResult::ok) all.insert(all.end(), one.begin(), one.end());
    return all;
  }
  Point slider_centre() const {
    const auto& s = lock_->slider();
    return {s.x() + s.width() / 2, s.y() + s.height() / 2};
  }

  testing_support::HomeKinds home_kinds_;  // the form's "page"
  Element root_;
  RecordingHost host_;
  std::unique_ptr<LockScreen> lock_;
  std::unique_ptr<platform::MessageQueue> reader_;
  // Declared after root_, so root_ already exists when the driver is built from it.
  testing_support::InputDriver input_{root_};
};

// The clock and date in the program's language: English follows the
// device's regional format; Russian names its own words and time format.
TEST_F(LockScreenTest, TheClockAndDateReadInTheProgramsLanguage) {
  // The dynamic_cast to a reference throws if the named child is not a TextElement, which fails
  // the test instead of reading a wrong element.
  const auto text = [&](const char16_t* id) {
    return dynamic_cast<TextElement&>(lock_->panel().require_child(id)).text();
  };
  lock_->lock(true);
  // Only the AM/PM suffix is checked, because the time itself changes between calls.
  EXPECT_TRUE(text(u"time").ends_with(u"AM") || text(u"time").ends_with(u"PM"))
      << platform::to_utf8(text(u"time"));
  EXPECT_EQ(text(u"monthyear"), lv::DateTime::now().date_text(true));
  lock_->lock(false);

  // Loading another language file changes what properties_ reads, so locking again must rebuild
  // the texts: no "M" and a colon in the time, and a date that contains one of MONTH_1 to MONTH_12
  // and starts with one of DAY_NAME_0 to DAY_NAME_6.
  ASSERT_TRUE(properties_.language().load(u"%app_path%/russian.lng"));
  lock_->lock(true);
  const std::u16string time = text(u"time"), date = text(u"monthyear");
  EXPECT_EQ(time.find(u"M"), std::u16string::npos) << platform::to_utf8(time);
  EXPECT_NE(time.find(u':'), std::u16string::npos);
  bool month = false, day = false;
  for (int i = 1; i <= 12; ++i)
    month = month || date.find(properties_.text(u"MONTH_" + platform::from_utf8(std::to_string(i)))) !=
                         std::u16string::npos;
  for (int i = 0; i < 7; ++i)
    day = day || date.starts_with(properties_.text(u"DAY_NAME_" + platform::from_utf8(std::to_string(i))));
  EXPECT_TRUE(month && day) << platform::to_utf8(date);
}

TEST_F(LockScreenTest, LockShowsThePanelAndAnnouncesIt) {
  EXPECT_FALSE(lock_->locked());
  EXPECT_EQ(dynamic_cast<TextElement&>(lock_->panel().require_child(u"text")).text(), u"slide to unlock");
  lock_->lock(true);
  EXPECT_TRUE(lock_->locked());
  EXPECT_FALSE(dynamic_cast<TextElement&>(lock_->panel().require_child(u"time")).text().empty());
  lock_->lock(false);
  EXPECT_FALSE(lock_->locked());
  // Locking writes 16 and unlocking writes 17, and the host sees "changing" before "changed" each
  // time.
  EXPECT_EQ(messages(), (std::vector<uint8_t>{16, 17}));
  EXPECT_EQ(host_.calls,
            (std::vector<std::pair<char, bool>>{{'<', true}, {'>', true}, {'<', false}, {'>', false}}));
}

TEST_F(LockScreenTest, DisabledPanelStillWritesTheMessages) {
  lock_->set_enabled(false);
  lock_->lock(true);
  EXPECT_FALSE(lock_->locked());
  EXPECT_TRUE(host_.calls.empty());
  // Between them, the refused lock and this call still write 16 then 17, while the host is never
  // called.
  lock_->on_lock_state_changed();  // "lockup": the disabled panel reports unlocked
  EXPECT_EQ(messages(), (std::vector<uint8_t>{16, 17}));
}

TEST_F(LockScreenTest, SliderStaysRightOfItsStartAndSpringsBack) {
  lock_->lock(true);
  layout();
  const int32_t start = lock_->slider_start();
  const Point grip = slider_centre();
  input_.press(grip);
  // The slider moves by the finger's motion and clamps at its start: at -20 it stays at start, and
  // the next move from -20 to +40 adds 60, giving start + 60.
  input_.slide({grip.x - 20, grip.y}, 0.1);
  EXPECT_EQ(lock_->slider_x(), start);
  input_.slide({grip.x + 40, grip.y}, 0.1);
  EXPECT_EQ(lock_->slider_x(), start + 60);
  input_.tick(3);  // held: no travel
  EXPECT_EQ(lock_->slider_x(), start + 60);
  input_.release();
  std::vector<int32_t> travel;
  for (int i = 0; i < 7; ++i) {
    input_.tick();
    travel.push_back(lock_->slider_x() - start);
  }
  // After release it springs back 10 per tick (60 to 50, 40, and so on down to 0) and then stays
  // at 0, still locked.
  EXPECT_EQ(travel, (std::vector<int32_t>{50, 40, 30, 20, 10, 0, 0}));
  EXPECT_TRUE(lock_->locked());
}

TEST_F(LockScreenTest, TrackEndUnlocksBeforeRelease) {
  lock_->lock(true);
  layout();
  // Drains the 16 written by the lock, so the check below sees only what the slide writes.
  messages();
  const int32_t start = lock_->slider_start();
  const Point grip = slider_centre();
  input_.press(grip);
  // Sliding 240 to the right reaches the track end, which unlocks, resets the slider to its start
  // and writes only 17.
  input_.slide({grip.x + 240, grip.y}, 0.2);
  EXPECT_FALSE(lock_->locked());  // the finger is still down
  EXPECT_EQ(lock_->slider_x(), start);
  EXPECT_EQ(messages(), (std::vector<uint8_t>{17}));
  input_.release();
  lock_->lock(true);
  EXPECT_EQ(lock_->slider_x(), start);
}

TEST_F(LockScreenTest, NoReaderDoesNotHoldTheScreen) {
  reader_.reset();
  const auto begin = std::chrono::steady_clock::now();
  // Twelve lock and unlock calls must finish within 900 ms in total, so writing to a queue that
  // nobody reads does not wait.
  for (int i = 0; i < 12; ++i) lock_->lock(i % 2 == 0);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(900));
}

}  // namespace
}  // namespace lv
