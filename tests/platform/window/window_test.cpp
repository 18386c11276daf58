// The window system within one process: queues and filters, sends within and
// across threads, timers, capture, activation, characters, injected input,
// named mutexes, profiles.
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "platform/keys.h"
#include "platform/mutex.h"
#include "platform/profile.h"
#include "platform/screen/device_input.h"
#include "platform/screen/screen.h"
#include "platform/window/shell_ui.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;

struct Event {
  WindowHandle window;
  uint32_t message;
  WParam wparam;
  LParam lparam;
};

std::vector<Event> events;

LResult recording(WindowHandle w, uint32_t m, WParam wp, LParam lp) {
  if (m != msg::paint && m != msg::create && m != msg::size && m != msg::set_focus && m != msg::kill_focus)
    events.push_back({w, m, wp, lp});
  if (m == msg::user + 1) return static_cast<LResult>(wp * 3);
  return default_window_proc(w, m, wp, lp);
}

class WindowTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    register_class({u"TestClass", recording, 0});
    events.clear();
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      if (is_window(*it)) destroy_window(*it);
    }
    Message m;
    while (peek_message(m)) {
    }
    unregister_class(u"TestClass");
    set_current_profile(device_profiles()[0]);
  }
  WindowHandle make(bool visible, Rect rect = {0, 0, 240, 320}, WindowHandle parent = 0) {
    CreateParams p;
    p.class_name = u"TestClass";
    p.title = u"Test";
    p.style = (visible ? style_visible : 0) | (parent ? style_child : 0);
    p.rect = rect;
    p.parent = parent;
    const WindowHandle w = create_window(p);
    made_.push_back(w);
    return w;
  }
  // Dispatches everything queued now.
  void pump() {
    Message m;
    while (peek_message(m)) dispatch_message(m);
  }
  std::vector<Event> of(uint32_t message) const {
    std::vector<Event> out;
    for (const auto& e : events) {
      if (e.message == message) out.push_back(e);
    }
    return out;
  }
  std::vector<WindowHandle> made_;
};

// Posts three window messages and one thread message, then takes them back through different
// filters.
TEST_F(WindowTest, PeekAndGetHonourWindowAndRangeFilters) {
  const WindowHandle a = make(false), b = make(false);
  ASSERT_TRUE(a && b);
  post_message(a, msg::user + 1, 1);
  post_message(a, msg::user + 2, 2);
  post_message(b, msg::user + 3, 3);
  post_thread_message(msg::user + 4, 4);
  Message m;
  // The window filter skips the two messages queued earlier for a and returns the one for b.
  ASSERT_TRUE(peek_message(m, b));
  EXPECT_EQ(m.message, msg::user + 3);
  // The range user+2 to user+2 picks a's second message; the final false leaves it queued, so the
  // next peek with the same range finds it again.
  ASSERT_TRUE(peek_message(m, 0, msg::user + 2, msg::user + 2, false));
  EXPECT_EQ(m.wparam, 2u);
  ASSERT_TRUE(peek_message(m, 0, msg::user + 2, msg::user + 2));  // still there, now taken
  EXPECT_FALSE(peek_message(m, 0, msg::user + 2, msg::user + 2));
  EXPECT_FALSE(peek_message(m, b));
  // With no filter, get_message hands out the rest in posting order: a's first message, then the
  // thread message with window 0.
  ASSERT_TRUE(get_message(m));
  EXPECT_EQ(m.message, msg::user + 1);
  ASSERT_TRUE(get_message(m));
  EXPECT_EQ(m.window, 0u);  // the thread message
  EXPECT_EQ(m.message, msg::user + 4);

  post_quit_message(5);
  EXPECT_FALSE(peek_message(m, 0, msg::user, msg::user + 10));  // the quit lies outside the range
  // get_message returns false on the quit but still fills m with it, with the exit code from
  // post_quit_message in wparam.
  EXPECT_FALSE(get_message(m));
  EXPECT_EQ(m.message, msg::quit);
  EXPECT_EQ(m.wparam, 5u);
  // The quit was consumed by get_message, so the queue is now empty.
  EXPECT_FALSE(peek_message(m));
  EXPECT_FALSE(post_message(0x7FFFFFFFull, msg::user));  // no such window
}

TEST_F(WindowTest, SendFromAnotherThreadWaitsForTheOwnerAndCanTimeOut) {
  const WindowHandle a = make(false);
  EXPECT_EQ(send_message(a, msg::user + 1, 7), 21);  // same thread: a plain call
  std::atomic<bool> done{false};
  // Holds a value until the other thread's timed send gives up and stores nullopt; the main thread
  // uses that change as its signal to start serving.
  std::optional<LResult> timed_out = 0;
  LResult result = 0;
  std::thread other([&] {
    // The main thread is only sleeping here and not pumping, so this send must wait out its 50 ms
    // and return nullopt.
    timed_out = send_message_timeout(a, msg::user + 1, 1, 0, 50);  // nobody serves yet
    result = send_message(a, msg::user + 1, 5);
    done = true;
  });
  while (timed_out.has_value() && !done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  while (!done) wait_message(10);  // serves the send
  other.join();
  EXPECT_FALSE(timed_out.has_value());
  // The second send is served by wait_message on the owner thread, and recording returns 5 * 3.
  EXPECT_EQ(result, 15);
  // A send to a handle that names no window returns 0 and calls no procedure.
  EXPECT_EQ(send_message(0x7FFFFFFFull, msg::user + 1, 5), 0);
}

TEST_F(WindowTest, TimersRepeatUntilKilled) {
  const WindowHandle a = make(false);
  // set_timer returns the id it was given, 2, with a period of 15 ms.
  ASSERT_EQ(set_timer(a, 2, 15), 2u);
  Message m;
  // Two timer messages in a row show the timer fires again after its first tick.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(get_message(m));
    EXPECT_EQ(m.message, msg::timer);
    EXPECT_EQ(m.wparam, 2u);
  }
  EXPECT_TRUE(kill_timer(a, 2));
  // The second kill finds no timer and fails.
  EXPECT_FALSE(kill_timer(a, 2));
  // Waits longer than two periods, so a timer that still ran would have queued a message by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_FALSE(peek_message(m));
  // Id 0 is refused, and set_timer reports that with 0.
  EXPECT_EQ(set_timer(a, 0, 10), 0u);
}

TEST_F(WindowTest, PostedMessagesComeBeforePaintAndPaintBeforeTimers) {
  const WindowHandle a = make(true);
  // Clears the paint from creating the visible window, so only the invalidation below makes one.
  pump();
  set_timer(a, 1, 1);
  // The 1 ms timer is already due before the post and the invalidation; the expected order
  // therefore comes from the queue's priorities, not from timing.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  invalidate_window(a);
  post_message(a, msg::user + 5);
  Message m;
  ASSERT_TRUE(get_message(m));
  EXPECT_EQ(m.message, msg::user + 5);
  ASSERT_TRUE(get_message(m));
  EXPECT_EQ(m.message, msg::paint);
  dispatch_message(m);  // validates
  ASSERT_TRUE(get_message(m));
  EXPECT_EQ(m.message, msg::timer);
}

TEST_F(WindowTest, ActivationFollowsTheForegroundWindow) {
  const WindowHandle a = make(true);
  EXPECT_EQ(get_foreground_window(), a);
  EXPECT_EQ(get_active_window(), a);
  const WindowHandle b = make(true);
  EXPECT_EQ(get_foreground_window(), b);
  destroy_window(b);
  EXPECT_EQ(get_foreground_window(), a);
  const auto acts = of(msg::activate);
  // Four activations: a on creation, a losing to b with b in lparam, b becoming active, and a
  // again once b is destroyed.
  ASSERT_EQ(acts.size(), 4u);
  EXPECT_EQ(acts[0].window, a);
  EXPECT_EQ(acts[0].wparam, activate_active);
  EXPECT_EQ(acts[1].window, a);
  EXPECT_EQ(acts[1].wparam, activate_inactive);
  EXPECT_EQ(static_cast<WindowHandle>(acts[1].lparam), b);
  EXPECT_EQ(acts[2].window, b);
  EXPECT_EQ(acts[2].wparam, activate_active);
  EXPECT_EQ(acts[3].window, a);  // back in front when b went away
  EXPECT_EQ(acts[3].wparam, activate_active);
}

TEST_F(WindowTest, CaptureChangesAreReportedAndLosingActivationCancelsThePress) {
  const WindowHandle a = make(true), child = make(true, {0, 0, 10, 10}, a);
  set_foreground_window(a);
  // set_capture returns the previous holder, 0 when nobody held capture.
  EXPECT_EQ(set_capture(a), 0u);
  EXPECT_EQ(set_capture(child), a);
  EXPECT_EQ(get_capture(), child);
  release_capture();
  EXPECT_EQ(get_capture(), 0u);
  // Each change is reported to the window losing capture; lparam names the new holder, and 0 after
  // a release.
  auto changed = of(msg::capture_changed);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].window, a);
  EXPECT_EQ(static_cast<WindowHandle>(changed[0].lparam), child);
  EXPECT_EQ(changed[1].window, child);
  EXPECT_EQ(changed[1].lparam, 0);

  events.clear();
  set_capture(a);
  make(true);  // another window comes to the front
  EXPECT_EQ(get_capture(), 0u);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].message, msg::capture_changed);  // the release before the deactivation
  EXPECT_EQ(events[0].window, a);
  EXPECT_EQ(events[1].message, msg::activate);
  EXPECT_EQ(events[1].wparam, activate_inactive);
}

TEST_F(WindowTest, TranslateGivesCharactersForKeysThatHaveThem) {
  const WindowHandle a = make(false);
  // Each pair is a key code and the character translate_message should queue for it, or -1 for a
  // key that gives none; back yields 8.
  const std::vector<std::pair<uint32_t, int>> cases = {
      {0x41, 'a'},         {0x35, '5'},         {vk::numpad0 + 7, '7'}, {vk::star, '*'},
      {vk::multiply, '*'}, {vk::pound, '#'},    {vk::enter, '\r'},      {vk::back, 8},
      {vk::space, ' '},    {vk::soft_left, -1}, {vk::left, -1}};
  for (const auto& [key, expected] : cases) {
    post_message(a, msg::key_down, key, 1);
    // The key_up is queued behind the key_down, so a character from translate_message lands
    // between them.
    post_message(a, msg::key_up, key, 1 | key_data_released);
    Message m;
    ASSERT_TRUE(get_message(m));
    // translate_message returns true only when it queued a character.
    EXPECT_EQ(translate_message(m), expected >= 0) << key;
    ASSERT_TRUE(get_message(m));
    if (expected >= 0) {
      EXPECT_EQ(m.message, msg::character) << key;  // ahead of the release
      EXPECT_EQ(m.wparam, static_cast<WParam>(expected)) << key;
      ASSERT_TRUE(get_message(m));
    }
    // Whether or not a character came first, the key's release follows.
    EXPECT_EQ(m.message, msg::key_up) << key;
  }
}

TEST_F(WindowTest, InjectedInputReachesTheWindowUnderThePointAndTheFocus) {
  const WindowHandle a = make(true);
  const WindowHandle child = make(true, {10, 20, 60, 70}, a);
  set_foreground_window(a);
  pump();
  events.clear();
  // 15,30 lies inside the child at 10,20; its message carries client coordinates 15-10=5 and
  // 30-20=10.
  ASSERT_TRUE(inject_pointer(PointerAction::down, 15, 30));
  // 100,100 is outside the child and goes to a, whose origin is 0,0, so x stays 100.
  ASSERT_TRUE(inject_pointer(PointerAction::up, 100, 100));
  ASSERT_TRUE(inject_key(vk::talk, true));
  ASSERT_TRUE(inject_key(vk::talk, true));  // held: an auto-repeat
  ASSERT_TRUE(inject_key(vk::talk, false));
  // Injected input arrives asynchronously: the loop waits in 20 ms steps, at most 50 times, until
  // all five messages have been recorded.
  for (int i = 0; i < 50 && events.size() < 5; ++i) {
    wait_message(20);
    pump();
  }
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].window, child);
  EXPECT_EQ(events[0].message, msg::pointer_down);
  EXPECT_EQ(pointer_x(events[0].lparam), 5);
  EXPECT_EQ(pointer_y(events[0].lparam), 10);
  EXPECT_EQ(events[1].window, a);  // outside the child
  EXPECT_EQ(events[1].message, msg::pointer_up);
  EXPECT_EQ(pointer_x(events[1].lparam), 100);
  EXPECT_EQ(events[2].message, msg::key_down);
  EXPECT_EQ(events[2].wparam, vk::talk);
  // Only the second press of the held key carries the previous-down bit.
  EXPECT_EQ(events[2].lparam & key_data_previous_down, 0);
  EXPECT_NE(events[3].lparam & key_data_previous_down, 0);
  EXPECT_EQ(events[4].message, msg::key_up);
}

TEST_F(WindowTest, HotKeysTakeTheirKeyUnlessAllKeysIsOn) {
  const WindowHandle a = make(true);
  ASSERT_TRUE(register_hot_key(a, 3, mod_key_up, vk::soft_right));
  // A second registration for the same key fails, even under a different id and modifier.
  EXPECT_FALSE(register_hot_key(a, 4, 0, vk::soft_right));  // taken
  pump();
  events.clear();
  // Both the press and the release become hot_key messages: the key sits in lparam's high 16 bits,
  // and mod_key_up marks the release.
  inject_key(vk::soft_right, true);
  inject_key(vk::soft_right, false);
  set_all_keys(true);
  // The press injected while all-keys is on arrives as a plain key_down, so exactly three messages
  // are expected.
  inject_key(vk::soft_right, true);
  set_all_keys(false);
  for (int i = 0; i < 50 && events.size() < 3; ++i) {
    wait_message(20);
    pump();
  }
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].message, msg::hot_key);
  EXPECT_EQ(events[0].wparam, 3u);
  EXPECT_EQ(events[0].lparam, LParam{vk::soft_right} << 16);
  EXPECT_EQ(events[1].message, msg::hot_key);
  EXPECT_EQ(events[1].lparam, (LParam{vk::soft_right} << 16) | mod_key_up);
  EXPECT_EQ(events[2].message, msg::key_down);
  EXPECT_TRUE(unregister_hot_key(a, 3));
}

TEST_F(WindowTest, EnumerationListsTopLevelWindowsWithTheForegroundFirst) {
  const WindowHandle a = make(true);
  const WindowHandle hidden = make(false);
  // The hidden window is listed with visible false, and the child is left out, so two entries are
  // expected.
  make(true, {0, 0, 5, 5}, a);  // a child is never listed
  set_window_text(a, u"Front");
  const auto all = top_level_windows();
  ASSERT_EQ(all.size(), 2u);
  // a is the foreground window, so it comes first.
  EXPECT_EQ(all[0].window, a);
  EXPECT_EQ(all[0].title, u"Front");
  EXPECT_EQ(all[0].class_name, u"TestClass");
  EXPECT_TRUE(all[0].visible);
  EXPECT_EQ(all[1].window, hidden);
  EXPECT_FALSE(all[1].visible);
  EXPECT_EQ(find_window(u"TestClass", u"Front"), a);
  // find_window returns 0 when no window has that class.
  EXPECT_EQ(find_window(u"Nothing"), 0u);
}

TEST_F(WindowTest, ScreenBlitClipsToTheWindow) {
  // The window covers screen pixels 10 to 19 in both directions.
  const WindowHandle a = make(true, {10, 10, 20, 20});
  const std::vector<uint16_t> red(30 * 30, 0xF800);
  // A 30x30 picture with a row stride of 60 bytes, placed at -5,-5 in window coordinates: it spans
  // -5 to 24 but is clipped to the window, so only screen pixels 10 to 19 turn red.
  ASSERT_TRUE(blit_to_window(a, -5, -5, red.data(), 60, 30, 30));
  const Screen& s = Screen::instance();
  EXPECT_EQ(s.pixels()[10 * s.width() + 10], 0xF800);
  EXPECT_EQ(s.pixels()[19 * s.width() + 19], 0xF800);
  EXPECT_NE(s.pixels()[20 * s.width() + 20], 0xF800);
  EXPECT_NE(s.pixels()[9 * s.width() + 9], 0xF800);
  ScreenPicture picture;
  // capture_screen copies the whole screen at its own width, and the window's red shows at 15,15.
  ASSERT_TRUE(capture_screen(picture));
  EXPECT_EQ(picture.width, s.width());
  EXPECT_EQ(picture.pixels[15 * picture.width + 15], 0xF800);
}

TEST_F(WindowTest, AWindowBetweenTheShellsBarsShowsThemAndItsOtherWindowsPaintAgain) {
  const Screen& s = Screen::instance();
  const auto at = [&](int x, int y) { return s.pixels()[y * s.width() + x]; };
  const std::vector<uint16_t> red(240 * 320, 0xF800);
  // A small window (a dialog) leaves the rest of the screen alone.
  const WindowHandle dialog = make(true, {40, 100, 200, 200});
  ASSERT_TRUE(blit_to_window(make(true), 0, 0, red.data(), 480, 240, 320));
  ASSERT_TRUE(blit_to_window(dialog, 0, 0, red.data(), 480, 160, 100));
  // A window covering the whole screen gets no shell bars, so its red reaches the top-left corner.
  EXPECT_EQ(at(0, 0), 0xF800);
  // Clears the paints queued so far, so the loop below sees only those caused by the bars.
  pump();
  // A program drawn in a window across the screen: the taskbar above, the
  // menu bar below, each with its edge along the window.
  const WindowHandle windowed = make(true, {0, 26, 240, 294});
  ASSERT_TRUE(blit_to_window(windowed, 0, 0, red.data(), 480, 240, 268));
  // Rows 0 to 24 are the taskbar, row 25 its edge, 26 to 293 the window's own pixels, 294 the menu
  // bar's edge, and the bar colour continues below it to row 319.
  EXPECT_EQ(at(0, 0), kShellBarColour);
  EXPECT_EQ(at(239, 24), kShellBarColour);
  EXPECT_EQ(at(120, 25), kShellBarEdge);
  EXPECT_EQ(at(120, 26), 0xF800);
  EXPECT_EQ(at(120, 293), 0xF800);
  EXPECT_EQ(at(120, 294), kShellBarEdge);
  EXPECT_EQ(at(5, 319), kShellBarColour);
  // The program's other visible window is asked to paint again over them.
  bool dialog_painted = false;
  Message m;
  // Dispatching as it goes also empties the queue for TearDown.
  while (peek_message(m)) {
    dialog_painted |= m.message == msg::paint && m.window == dialog;
    dispatch_message(m);
  }
  EXPECT_TRUE(dialog_painted);
}

// A window above the raised input panel (a program editing a field): the
// shell's bars around it leave the panel's keyboard showing, not an empty
// block where it was.
TEST_F(WindowTest, TheShellsBarsLeaveTheRaisedInputPanelShowing) {
  const Screen& s = Screen::instance();
  const auto at = [&](int x, int y) { return s.pixels()[y * s.width() + x]; };
  ASSERT_TRUE(show_input_panel(true));
  const Rect panel = input_panel_info().panel;
  ASSERT_FALSE(panel.empty());
  const std::vector<uint16_t> red(240 * 320, 0xF800);
  // The window stops where the panel starts, so the bar below it would cover the panel if the
  // panel were not redrawn.
  const WindowHandle above = make(true, {0, 26, 240, panel.top});
  ASSERT_TRUE(blit_to_window(above, 0, 0, red.data(), 480, 240, panel.top - 26));
  EXPECT_EQ(at(0, 0), kShellBarColour);
  EXPECT_EQ(at(120, 30), 0xF800);
  EXPECT_EQ(at(0, panel.top), 0xC618) << "the panel's grey";
  // The middle of the panel must still show the panel and not bar colour.
  EXPECT_NE(at(120, panel.top + panel.height() / 2), kShellBarColour);
  // Hides the panel again so later tests start without it.
  show_input_panel(false);
}

TEST_F(WindowTest, EditChildKeepsTypedTextAndTellsItsParent) {
  const WindowHandle a = make(true);
  CreateParams p;
  // "Edit" is not registered by the fixture, so it must be a built-in class.
  p.class_name = u"Edit";
  p.style = style_child | style_visible;
  p.rect = {0, 0, 100, 20};
  p.parent = a;
  p.control_id = 5;
  const WindowHandle edit = create_window(p);
  ASSERT_NE(edit, 0u);
  set_focus(edit);
  pump();
  events.clear();
  // Characters are sent straight to the edit, so no translation is involved.
  for (char16_t c : std::u16string(u"ab\bc\r")) send_message(edit, msg::character, c);
  EXPECT_EQ(window_text(edit), u"ac");  // back removed "b"; a single line ignores return
  const auto commands = of(msg::command);
  // One edit_changed notification per change; the ignored return makes none.
  ASSERT_EQ(commands.size(), 4u);  // a, b, back, c
  // edit_changed goes in the high 16 bits of wparam and the control id 5 in the low bits, with
  // lparam naming the edit.
  EXPECT_EQ(commands[0].wparam, (WParam{edit_changed} << 16) | 5);
  EXPECT_EQ(static_cast<WindowHandle>(commands[0].lparam), edit);
  EXPECT_TRUE(move_window(edit, 5, 6, 50, 10));
  // move_window takes a width and height, so the right edge is 5+50=55 and the bottom is 6+10=16.
  EXPECT_EQ(window_rect(edit), (Rect{5, 6, 55, 16}));
  // With a at the screen origin, the edit's client origin is 5,6, so client 1,1 maps to 6,7.
  EXPECT_EQ(client_to_screen(edit, {1, 1}), (Point{6, 7}));
  destroy_window(a);  // takes the child along
  EXPECT_FALSE(is_window(edit));
}

TEST(NamedMutex, OwnershipIsExclusiveAndRecursive) {
  // A fresh device, so the mutex name does not exist before the first open.
  testing_support::TempDevice device;
  bool existed = true;
  auto first = NamedMutex::open(u"SkinnerClass_Lumivale", &existed);
  ASSERT_TRUE(first);
  EXPECT_FALSE(existed);
  auto second = NamedMutex::open(u"skinnerclass_lumivale", &existed);  // names ignore case
  EXPECT_TRUE(existed);
  // Two waits by the first handle both succeed, so it now holds the mutex twice.
  ASSERT_TRUE(first->wait(0));
  EXPECT_TRUE(first->wait(0));
  // Another handle can neither take the mutex within 20 ms nor release it.
  EXPECT_FALSE(second->wait(20));
  EXPECT_FALSE(second->release());
  EXPECT_TRUE(first->release());
  EXPECT_FALSE(second->wait(0));  // still held once
  EXPECT_TRUE(first->release());
  // After the second release the mutex is free, and the other handle takes it; the first handle
  // owns nothing now, so its release fails.
  EXPECT_TRUE(second->wait(0));
  EXPECT_FALSE(first->release());
}

TEST(MessageBox, IsPrintedAndRecorded) {
  testing_support::TempDevice device;
  testing::internal::CaptureStdout();
  EXPECT_EQ(message_box(0, u"Please run links\n", u"Lumivale"), id_ok);
  // The console shows the caption in brackets before the text.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Lumivale] Please run links\n");
  std::ifstream log(device.root() / "system" / "messages.log");
  std::string line;
  std::getline(log, line);
  // The log keeps caption and text separated by a tab and writes the newline as backslash n, so
  // each box stays on one line.
  EXPECT_EQ(line, "Lumivale\tPlease run links\\n");
}

TEST(Profiles, SystemQueriesFollowTheCurrentProfile) {
  ASSERT_GE(device_profiles().size(), 4u);
  EXPECT_EQ(device_profiles()[0].name, "pocketpc");
  for (const auto& [name, width, height, dpi, type] :
       std::vector<std::tuple<const char*, int, int, int, std::u16string>>{
           {"pocketpc", 240, 320, 96, u"PocketPC"},
           {"VGA", 480, 640, 192, u"PocketPC"},
           {"landscape", 320, 240, 96, u"PocketPC"},
           {"smartphone", 176, 220, 96, u"SmartPhone"}}) {
    const DeviceProfile* p = find_device_profile(name);
    ASSERT_TRUE(p) << name;
    // Each profile is made current in turn; the metric, caps and platform type queries all read
    // from it.
    set_current_profile(*p);
    EXPECT_EQ(system_metric(Metric::screen_width), width) << name;
    EXPECT_EQ(screen_caps(Caps::vertical_resolution), height) << name;
    EXPECT_EQ(screen_caps(Caps::logical_pixels_y), dpi) << name;
    EXPECT_EQ(platform_type(), type) << name;
  }
  EXPECT_FALSE(find_device_profile("nokia"));
  char16_t list[16];
  // The size is given in bytes: 16 characters are 32 bytes. The list is the numbers separated by
  // nulls, with a second null at the end: 9 characters in all.
  ASSERT_TRUE(emergency_number_list(list, sizeof list));
  EXPECT_EQ(std::u16string(list, 9), std::u16string(u"112\0"
                                                    u"999\0\0",
                                                    9));
  // 8 bytes are only 4 characters.
  EXPECT_FALSE(emergency_number_list(list, 8));  // "112" and "999" do not fit 4 characters
  // The smartphone profile, set last in the loop, is still current: orientation 0 is accepted and
  // 1 refused.
  EXPECT_TRUE(set_display_orientation(0));
  EXPECT_FALSE(set_display_orientation(1));
  // Puts the first profile back so later tests see the default screen.
  set_current_profile(device_profiles()[0]);
}

TEST(Profiles, DisplayOptionsAreTakenFromTheCommandLine) {
  std::vector<std::string> args = {"--profile", "vga", "run", "--headless", "--zoom=3"};
  DisplayOptions options;
  std::string error;
  // Takes both forms, "--profile vga" as two arguments and "--zoom=3" as one, and leaves unrelated
  // arguments such as "run" in args.
  ASSERT_TRUE(take_display_options(args, options, error));
  EXPECT_EQ(args, std::vector<std::string>{"run"});
  EXPECT_EQ(options.profile, "vga");
  EXPECT_TRUE(options.headless);
  EXPECT_EQ(options.zoom, 3);
  // A missing value, an unknown profile, a zoom of 0 and a zoom that is not a number each fail and
  // leave a message in error.
  for (std::vector<std::string> bad :
       {std::vector<std::string>{"--profile"}, {"--profile", "nokia"}, {"--zoom", "0"}, {"--zoom=x"}}) {
    DisplayOptions o;
    EXPECT_FALSE(take_display_options(bad, o, error)) << bad[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(KeyNames, TableIsIndexedByCodeAndNamesGiveTheirDeviceKeys) {
  const auto keys = key_names();
  ASSERT_EQ(keys.size(), 69u);
  // Each entry sits at the index equal to its code.
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i].code, static_cast<int>(i));
  EXPECT_EQ(virtual_key_for_name(u"CALL_END"), vk::end_call);
  EXPECT_EQ(virtual_key_for_name(u"*"), vk::star);
  EXPECT_EQ(virtual_key_for_name(u"SOFT_LEFT"), 0x70u);
  EXPECT_EQ(virtual_key_for_name(u"SLIDE"), std::nullopt);
  EXPECT_EQ(virtual_key_for_name(u"call_end"), vk::end_call);  // typed in any case
  EXPECT_EQ(virtual_key_for_name(u"left"), vk::left);
  // A lookup must match the whole name, so "LEFTX" is not taken as "LEFT".
  EXPECT_EQ(virtual_key_for_name(u"LEFTX"), std::nullopt);
}

}  // namespace
