// The application frame in this process: the window procedure's input
// handling, the hand-over, the emergency-number check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/single_instance.h"
#include "app/win_main.h"
#include "platform/device.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "tests/testing/temp_device.h"
#include "ui/kinds.h"

namespace {

using namespace lv;
namespace msg = platform::msg;

// Records what reaches the forms.
class RecordingStack final : public FormStack {
 public:
  // Owned by the fixture and reached by RecordingStack through a reference: tests set asleep and
  // redraw to steer the frame timer, then read back the events the forms received.
  struct Log {
    std::vector<PointerEvent> pointers;
    std::vector<KeyEvent> keys;
    std::vector<std::u16string> texts;
    bool asleep = false;  // what the forms answer
    bool redraw = false;
  };
  explicit RecordingStack(Log& log) : log_(log) {}
  // Always reports a form present, so input has a form to reach.
  bool empty() const override { return false; }
  void tick(double) override {}
  bool needs_redraw(bool) override { return log_.redraw; }
  bool asleep() const override { return log_.asleep; }
  void set_redraw() override {}
  void render_frame(const FrameTarget&) override {}
  void pointer_move(const PointerEvent&) override {}
  bool pointer_event(const PointerEvent& e) override {
    log_.pointers.push_back(e);
    return true;
  }
  bool text_input(const CharEvent& e) override {
    log_.texts.push_back(e.text);
    return true;
  }
  bool key_event(const KeyEvent& e) override {
    log_.keys.push_back(e);
    return true;
  }

 private:
  Log& log_;
};

// on_key returns false, and the key test expects those keys still to arrive in forms_.keys;
// keys_asked counts only how many times the listener was asked.
class RecordingListener final : public AppListener {
 public:
  void on_other_instance_started(const std::u16string& command_line) override {
    hand_overs.push_back(command_line);
  }
  bool on_key(const KeyEvent&) override {
    ++keys_asked;
    return false;
  }
  std::vector<std::u16string> hand_overs;
  int keys_asked = 0;
};

class FrameTest : public testing_support::DeviceTest {
 protected:
  FrameTest() {
    app_ = std::make_unique<Application>(u"Lumivale");
    app_->game_base().set_display_layer_opener(nullptr);  // frames only in windowed mode
    app_->set_form_stack(std::make_unique<RecordingStack>(forms_));
    app_->set_listener(&listener_);
    // Cached once so that send() targets the frame window; the window test expects a non-zero
    // handle here.
    window_ = app_->game_base().main_window();
  }
  ~FrameTest() override {
    // Detaching first means the application holds no pointer to listener_ while it is being
    // destroyed in the destructor body.
    app_->set_listener(nullptr);
    app_.reset();
  }
  // Synchronous delivery to the frame's window procedure; work it posts waits until drain().
  platform::LResult send(uint32_t message, platform::WParam w, platform::LParam l) {
    return platform::send_message(window_, message, w, l);
  }
  // Runs what is queued without waiting.
  void drain() {
    platform::Message m;
    // Stops as soon as the queue is empty; translating before dispatching lets key messages yield
    // character messages, as in a standard message loop.
    while (platform::peek_message(m)) {
      platform::translate_message(m);
      platform::dispatch_message(m);
    }
  }

  // Declared before app_, so it is destroyed after it; RecordingStack keeps a reference into it.
  RecordingStack::Log forms_;
  RecordingListener listener_;
  std::unique_ptr<Application> app_;
  platform::WindowHandle window_ = 0;
};

TEST_F(FrameTest, TheFrameTimerStopsWhileTheFormsSleepAndStartsWhenTheyWake) {
  GameBase& base = app_->game_base();
  ASSERT_FALSE(base.has_display());
  ASSERT_TRUE(base.frame_timer_running());
  // The frame timer is driven by hand: a timer message carrying the frame timer's id.
  const auto frame_tick = [&] { send(msg::timer, GameBase::kFrameTimerId, 0); };
  frame_tick();
  EXPECT_TRUE(base.frame_timer_running());  // awake: the timer goes on
  forms_.asleep = true;
  frame_tick();
  EXPECT_FALSE(base.frame_timer_running());
  // Asleep and no redraw asked: after_message leaves the timer stopped.
  base.after_message();
  EXPECT_FALSE(base.frame_timer_running());  // nothing woke them
  // A change from outside (a refresh that changed an icon) wants a frame.
  forms_.redraw = true;
  base.after_message();
  EXPECT_TRUE(base.frame_timer_running());
  forms_.redraw = false;
  // Redraw cleared but still asleep, so the next tick stops the timer again.
  frame_tick();
  EXPECT_FALSE(base.frame_timer_running());
  // Input wakes the forms.
  forms_.asleep = false;
  base.after_message();
  EXPECT_TRUE(base.frame_timer_running());
}

TEST_F(FrameTest, TheMainWindowCarriesTheInstanceClassAndTitle) {
  ASSERT_NE(window_, 0u);
  // The class name is a fixed prefix joined to the name given to the Application constructor.
  EXPECT_EQ(platform::window_class_name(window_), u"SkinnerClass_Lumivale");
  EXPECT_EQ(platform::window_text(window_), u"Lumivale");
  // A second class with the same application suffix must be findable by class name.
  EXPECT_EQ(platform::find_window(u"CActiveSkinnerClass_Lumivale") != 0, true);
}

TEST_F(FrameTest, APointerUpReleasesAtItsPositionAndALostCaptureReleasesCancelled) {
  // wparam is 1 on the down and 0 on the up; pointer_lparam packs x and y into one value.
  send(msg::pointer_down, 1, platform::pointer_lparam(10, 20));
  send(msg::pointer_up, 0, platform::pointer_lparam(12, 24));
  drain();
  ASSERT_EQ(forms_.pointers.size(), 2u);
  EXPECT_TRUE(forms_.pointers[0].down);
  EXPECT_EQ(forms_.pointers[0].x, 10);
  EXPECT_EQ(forms_.pointers[0].y, 20);
  EXPECT_FALSE(forms_.pointers[1].down);
  EXPECT_FALSE(forms_.pointers[1].cancelled);
  EXPECT_EQ(forms_.pointers[1].x, 12);
  EXPECT_EQ(forms_.pointers[1].y, 24);

  // Another window takes the capture before any pointer-up.
  send(msg::pointer_down, 1, platform::pointer_lparam(-5, 7));  // signed halves
  // No drain() needed here: the pointer-down is seen during the send itself.
  ASSERT_EQ(forms_.pointers.size(), 3u);
  EXPECT_EQ(forms_.pointers[2].x, -5);
  platform::CreateParams other;
  other.class_name = u"Static";
  const platform::WindowHandle thief = platform::create_window(other);
  ASSERT_NE(thief, 0u);
  // Taking the capture away yields a release marked cancelled whose x and y are both kNoPointerUp
  // rather than a position; it only appears after drain().
  platform::set_capture(thief);
  drain();
  ASSERT_EQ(forms_.pointers.size(), 4u);
  EXPECT_FALSE(forms_.pointers[3].down);
  EXPECT_TRUE(forms_.pointers[3].cancelled);
  EXPECT_EQ(forms_.pointers[3].x, kNoPointerUp);
  EXPECT_EQ(forms_.pointers[3].y, kNoPointerUp);
  // Capture is released before the helper window is destroyed.
  platform::release_capture();
  platform::destroy_window(thief);
}

TEST_F(FrameTest, KeyMessagesBecomeTheProgramsEvents) {
  // Each of these three key messages asks the listener, giving keys_asked 3.
  send(msg::key_down, 0x1B, 1);                                     // escape: the back key
  // The previous-down flag makes this event down but not first, so it counts as a repeat.
  send(msg::key_down, 0x77, 1 | platform::key_data_previous_down);  // star, auto-repeat
  // The key-up also carries previous-down, yet is expected with first true and down false.
  send(msg::key_up, 0x77, 1 | platform::key_data_previous_down | platform::key_data_released);
  EXPECT_EQ(listener_.keys_asked, 3);
  // The key code 0x71 sits in the high 16 bits and mod_key_up in the low bits; the test expects it
  // as key_soft_right, released and first.
  send(msg::hot_key, 7, (platform::LParam{0x71} << 16) | platform::mod_key_up);
  EXPECT_EQ(listener_.keys_asked, 3);  // hot keys do not ask the listener
  send(msg::character, 0x0D, 1);
  send(msg::character, u'a', 1);
  // Four events: the three key messages plus the hot key; character messages add none.
  ASSERT_EQ(forms_.keys.size(), 4u);
  EXPECT_EQ(forms_.keys[0].code, key_backspace);
  EXPECT_TRUE(forms_.keys[0].down && forms_.keys[0].first);
  EXPECT_EQ(forms_.keys[1].code, key_star);
  EXPECT_TRUE(forms_.keys[1].down);
  EXPECT_FALSE(forms_.keys[1].first);
  EXPECT_FALSE(forms_.keys[2].down);
  EXPECT_TRUE(forms_.keys[2].first);
  EXPECT_EQ(forms_.keys[3].code, key_soft_right);
  EXPECT_FALSE(forms_.keys[3].down);
  EXPECT_TRUE(forms_.keys[3].first);
  EXPECT_EQ(forms_.texts, (std::vector<std::u16string>{u"a"}));  // return gives no character event
}

TEST_F(FrameTest, AHandOverIsQueuedAndActedOnAfterTheSendReturns) {
  // The byte size is UTF-16 units times two, e.g. "run" gives 6; the placeholder token is expected
  // back as an empty string and the leading space is kept.
  for (std::u16string text : {u"run", u"%CommandLineEmpty%", u" run"}) {
    platform::CopyData data{0, static_cast<uint32_t>(text.size() * 2), text.data()};
    send(msg::copy_data, 0, reinterpret_cast<platform::LParam>(&data));
  }
  // A tag of 5 is ignored even though its size of 6 matches "run".
  platform::CopyData tagged{5, 6, u"run"};
  send(msg::copy_data, 0, reinterpret_cast<platform::LParam>(&tagged));  // not a hand-over
  EXPECT_TRUE(listener_.hand_overs.empty());
  drain();
  EXPECT_EQ(listener_.hand_overs, (std::vector<std::u16string>{u"run", u"", u" run"}));
  // An empty queue makes the message a no-op, so the count stays at 3.
  send(kHandOverMessage, 0, 0);  // nothing queued: nothing happens
  EXPECT_EQ(listener_.hand_overs.size(), 3u);
}

TEST_F(FrameTest, TheCallKeyDialsAnEmergencyNumberTheTypedDigitsEndWith) {
  // The device's profile lists 112: typing 1, 1, 2 and the call key dials it.
  const std::u16string number = u"112";
  const auto& listed = app_->emergency_numbers();
  ASSERT_NE(std::find(listed.begin(), listed.end(), number), listed.end());
  struct Case {
    std::vector<int> keys;
    bool dials;
  };
  // Assumes digit key codes run in order from key_0.
  auto digit = [](char16_t c) { return key_0 + (c - u'0'); };
  std::vector<int> typed;
  for (char16_t c : number) typed.push_back(digit(c));
  // 5,1,1,2: the number is matched as the end of the typed digits, so a leading extra digit still
  // dials.
  std::vector<int> longer = {digit(u'5')};
  longer.insert(longer.end(), typed.begin(), typed.end());
  std::vector<int> broken = typed;
  // 1,1,a,2: the letter breaks the digit run before the final 2, so nothing is dialed.
  broken.insert(broken.end() - 1, key_a);
  const Case cases[] = {{typed, true}, {longer, true}, {broken, false}, {{}, false}};
  size_t calls = 0;
  for (const Case& c : cases) {
    // Lets the check confirm the typed keys reached the forms while the call key did not.
    const size_t passed_before = forms_.keys.size();
    for (int code : c.keys) app_->key_event({code, true, true});
    app_->key_event({key_call_make, true, true});
    const auto starts = device_.device().shell().starts();
    if (c.dials) {
      ++calls;
      // The start list grows across cases, so it is compared with the running count of dials.
      ASSERT_EQ(starts.size(), calls);
      EXPECT_EQ(starts.back().verb, u"call");
      EXPECT_EQ(starts.back().file, u"tel:" + number);
      EXPECT_TRUE(app_->game_base().is_blocked());
      EXPECT_EQ(forms_.keys.size(), passed_before + c.keys.size());  // the call key was consumed
      // Dialing blocks the loop until a key arrives; which key is sent does not matter.
      send(msg::key_down, 0x25, 1);                                  // any key unblocks the loop
      EXPECT_FALSE(app_->game_base().is_blocked());
    } else {
      EXPECT_EQ(starts.size(), calls);
      EXPECT_EQ(forms_.keys.back().code, key_call_make);  // passed on to the top form
    }
  }
}

using SingleInstanceTest = testing_support::DeviceTest;

// A running instance whose only findable window is its unowned dialog titled
// with the application name is brought to the front; nothing is handed over.
TEST_F(SingleInstanceTest, AnUnownedDialogTitledWithTheNameIsBroughtToTheFront) {
  // With no instance running the call returns false, and the test releases the instance mutex
  // after every call, whatever the result.
  EXPECT_FALSE(show_running_instance(u"run", u"Lumivale"));
  release_instance_mutex();

  // The default window procedure lets plain dialog windows be made with no handler of their own.
  platform::register_class({u"Dialog", platform::default_window_proc, 0});
  auto make = [](const char16_t* title, platform::WindowHandle owner) {
    platform::CreateParams params;
    params.class_name = u"Dialog";
    params.title = title;
    params.style = platform::style_visible;
    params.owner = owner;
    return platform::create_window(params);
  };
  const platform::WindowHandle other = make(u"Other", 0);
  const platform::WindowHandle dialog = make(u"Lumivale", 0);
  // Same title but owned, so it must not be the one brought forward; only the unowned dialog is
  // expected in front.
  const platform::WindowHandle owned = make(u"Lumivale", dialog);
  // The foreground is moved elsewhere first so that the switch can be observed.
  platform::set_foreground_window(other);
  EXPECT_TRUE(show_running_instance(u"run", u"Lumivale"));
  EXPECT_EQ(platform::get_foreground_window(), dialog);
  release_instance_mutex();
  // The owned window goes before its owner.
  for (platform::WindowHandle w : {owned, dialog, other}) platform::destroy_window(w);
  platform::unregister_class(u"Dialog");
}

TEST_F(FrameTest, AWebAddressOpensInTheBrowser) {
  // The address is passed unescaped, space included, as the browser's parameters.
  ASSERT_TRUE(app_->open_url(u"http://example.org/a b"));
  const auto starts = device_.device().shell().starts();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].verb, u"open");
  EXPECT_EQ(starts[0].file, u"\\Windows\\iexplore.exe");
  EXPECT_EQ(starts[0].parameters, u"http://example.org/a b");
}

TEST(EmergencyList, TakesNonEmptyEntriesUpToTheDoubleNulAndStaysInItsBound) {
  const char16_t list[] = {u'1', u'1', u'2', 0, u'9', u'1', u'1', 0, 0, u'x', 0, 0};
  // 112 NUL 911 NUL NUL: the double NUL ends the list, so the later "x" is never read.
  EXPECT_EQ(parse_emergency_list(list, std::size(list)), (std::vector<std::u16string>{u"112", u"911"}));
  const char16_t unterminated[] = {u'1', u'1', u'2', 0, u'9', u'9'};
  // Without any NUL the length bound ends the last entry, giving "99".
  EXPECT_EQ(parse_emergency_list(unterminated, std::size(unterminated)),
            (std::vector<std::u16string>{u"112", u"99"}));
  // One unit at index 8 is a lone NUL, so the result is empty.
  EXPECT_TRUE(parse_emergency_list(list + 8, 1).empty());
}

TEST(StartWords, AreComparedExactlyAndInFull) {
  // The match is exact, whole-string and case-sensitive: a prefix like "runs", added spaces and
  // the empty string are all rejected.
  for (const char16_t* word : {u"run", u"lock", u"runsplash"}) EXPECT_TRUE(is_start_word(word));
  for (const char16_t* word : {u"Run", u" run", u"run ", u"lockup", u"", u"RUNSPLASH", u"runs"})
    EXPECT_FALSE(is_start_word(word));
}

}  // namespace

namespace {

using ElementKindsTest = testing_support::DeviceTest;

// Registration must follow the Application's lifetime: none before, every kind inside the block,
// none once it is destroyed.
TEST_F(ElementKindsTest, TheElementKindsLiveAsLongAsTheApplication) {
  for (const lv::ElementKind& kind : lv::toolkit_kinds())
    ASSERT_FALSE(lv::ElementRegistry::is_registered(kind.name));
  {
    // The block scope ends this application's life before the last loop runs.
    lv::Application application(u"Lumivale");
    for (const lv::ElementKind& kind : lv::toolkit_kinds())
      EXPECT_TRUE(lv::ElementRegistry::is_registered(kind.name)) << platform::to_utf8(kind.name);
  }
  for (const lv::ElementKind& kind : lv::toolkit_kinds())
    EXPECT_FALSE(lv::ElementRegistry::is_registered(kind.name)) << platform::to_utf8(kind.name);
}

}  // namespace
