// The shell's chrome: who gets the soft keys, the input panel and its
// announcements, the "SIPPREF" control, the full-screen switches.
#include "platform/window/shell_ui.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/profile.h"
#include "platform/screen/device_input.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;

// Every key-down and setting-change message that reaches a window of the test class, in order;
// cleared by SetUp and by tests between phases.
std::vector<Message> seen;

LResult recording(WindowHandle w, uint32_t m, WParam wp, LParam lp) {
  if (m == msg::key_down || m == msg::setting_change) seen.push_back({w, m, wp, lp, 0, {}});
  return default_window_proc(w, m, wp, lp);
}

// Each test starts with a fresh shell state and one full-screen window in front, and ends by
// restoring the first device profile.
class ShellUiTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    detail::reset_shell_ui();
    register_class({u"ShellUiTest", recording, 0});
    CreateParams p;
    p.class_name = u"ShellUiTest";
    p.style = style_visible;
    p.rect = {0, 0, 240, 320};
    main_ = create_window(p);
    ASSERT_TRUE(main_);
    set_foreground_window(main_);
    seen.clear();
  }
  void TearDown() override {
    // The menu bar is a separate window that has to be destroyed before its owner.
    if (const WindowHandle bar = menu_bar_of(main_)) destroy_window(bar);
    destroy_window(main_);
    pump();
    unregister_class(u"ShellUiTest");
    // Restores the profile a test may have switched, then resets the shell so the next test sees
    // that profile's chrome.
    set_current_profile(device_profiles()[0]);
    detail::reset_shell_ui();
  }
  // Drains the queue up to 50 times, waiting 20 ms between rounds, about a second in all, and
  // returns early once `want` messages were recorded; with `want` 0 it returns after the first
  // drain.
  void pump(size_t want = 0) {
    Message m;
    for (int i = 0; i < 50; ++i) {
      while (peek_message(m)) dispatch_message(m);
      if (seen.size() >= want) return;
      wait_message(20);
    }
  }
  // Only key-downs to the main window count; setting changes and other windows are ignored.
  std::vector<uint32_t> keys_reaching_main() const {
    std::vector<uint32_t> out;
    for (const Message& m : seen)
      if (m.message == msg::key_down && m.window == main_) out.push_back(static_cast<uint32_t>(m.wparam));
    return out;
  }
  WindowHandle main_ = 0;
};

TEST_F(ShellUiTest, TheBarKeepsTheSoftKeysUntilItsOwnerOverridesThem) {
  // An unknown resource id yields no bar.
  EXPECT_EQ(create_menu_bar({main_, menu_bar_empty, 4711}), 0u) << "unknown resource";
  const WindowHandle bar = create_menu_bar({main_, menu_bar_empty, menu_bar_two_buttons});
  ASSERT_TRUE(bar);
  EXPECT_EQ(menu_bar_of(main_), bar);
  // The bar is 26 pixels tall along the bottom of the 240x320 screen.
  EXPECT_EQ(window_rect(bar), (Rect{0, 320 - 26, 240, 320}));
  EXPECT_EQ(get_foreground_window(), main_) << "the bar does not take the front";

  const uint32_t keys[] = {vk::soft_left, vk::soft_right, vk::talk};
  for (uint32_t key : keys) ASSERT_TRUE(inject_key(key, true));
  pump(1);
  // The bar takes both soft keys; only the talk key passes through to the owner.
  EXPECT_EQ(keys_reaching_main(), std::vector<uint32_t>{vk::talk});

  // The override of one key in both halves (mask and value).
  const LParam no_default = (LParam{key_override_no_default} << 16) | key_override_no_default;
  // With the default action of soft key 1 overridden, the left soft key reaches the owner as well.
  send_message(bar, menu_bar_override_key, soft_key_1, no_default);
  seen.clear();
  for (uint32_t key : keys) ASSERT_TRUE(inject_key(key, true));
  pump(2);
  EXPECT_EQ(keys_reaching_main(), (std::vector<uint32_t>{vk::soft_left, vk::talk}));

  destroy_window(bar);
  EXPECT_EQ(menu_bar_of(main_), 0u);
}

TEST_F(ShellUiTest, TheInputPanelCoversTheDesktopAndIsAnnounced) {
  const InputPanelInfo down = input_panel_info();
  EXPECT_FALSE(down.shown);
  // The visible desktop lies between a 26-pixel top strip and the 26-pixel bar, from 26 to 320 -
  // 26 = 294.
  EXPECT_EQ(down.visible_desktop, (Rect{0, 26, 240, 294}));
  ASSERT_TRUE(show_input_panel(true));
  const InputPanelInfo up = input_panel_info();
  EXPECT_TRUE(up.shown);
  // The raised panel is 80 pixels tall, sitting just above the bar, so the desktop shrinks to end
  // at 214.
  EXPECT_EQ(up.panel, (Rect{0, 214, 240, 294}));
  EXPECT_EQ(up.visible_desktop.bottom, 214);
  pump(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, msg::setting_change);
  EXPECT_EQ(seen[0].wparam, setting_input_panel);
  ASSERT_TRUE(show_input_panel(true));  // no change, no announcement
  pump();
  EXPECT_EQ(seen.size(), 1u);

  set_current_profile(*find_device_profile("smartphone"));
  // The shell has to be reset for the new profile to take effect.
  detail::reset_shell_ui();
  EXPECT_FALSE(show_input_panel(true)) << "a Smartphone has no input panel";
  EXPECT_FALSE(input_panel_info().shown);
}

TEST_F(ShellUiTest, AnEditBesideASipPrefControlRaisesThePanelWhenFocused) {
  init_shell_controls();
  CreateParams p;
  p.class_name = u"Edit";
  p.style = style_child | style_visible;
  p.parent = main_;
  const WindowHandle edit = create_window(p);
  // Focus is moved off the edit each time so that the following set_focus(edit) is a fresh change
  // of focus.
  set_focus(main_);
  EXPECT_FALSE(input_panel_info().shown) << "no SIPPREF control yet";
  set_focus(edit);
  EXPECT_FALSE(input_panel_info().shown);
  set_focus(main_);
  p.class_name = u"SIPPREF";
  p.style = style_child;
  // The SIPPREF control is a sibling of the edit under the same parent and needs no visible style.
  ASSERT_TRUE(create_window(p));
  set_focus(edit);
  EXPECT_TRUE(input_panel_info().shown);
}

TEST_F(ShellUiTest, FullScreenFlagsSwitchTaskbarAndPanelButton) {
  EXPECT_TRUE(taskbar_shown());
  EXPECT_TRUE(sip_button_shown());
  ASSERT_TRUE(set_full_screen(main_, full_screen_hide_taskbar | full_screen_hide_sip_button));
  EXPECT_FALSE(taskbar_shown());
  EXPECT_FALSE(sip_button_shown());
  // Each flag changes only what it names: showing the panel button leaves the taskbar hidden.
  ASSERT_TRUE(set_full_screen(main_, full_screen_show_sip_button));
  EXPECT_FALSE(taskbar_shown());
  EXPECT_TRUE(sip_button_shown());
  // A handle that is no window is refused.
  EXPECT_FALSE(set_full_screen(0xDEAD, full_screen_show_taskbar));
}

}  // namespace
