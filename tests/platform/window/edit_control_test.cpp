// The device's edit control: the caret and its keys, the password character,
// its picture on the screen and the parent's painting that leaves it alone.
#include "platform/window/edit_control.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/screen/screen.h"
#include "platform/window/clip_region.h"
#include "platform/window/input_panel.h"
#include "platform/window/shell_ui.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;

std::vector<Message> g_commands;

LResult parent_proc(WindowHandle w, uint32_t m, WParam wp, LParam lp) {
  if (m == msg::command) g_commands.push_back({w, m, wp, lp, 0, {}});
  return default_window_proc(w, m, wp, lp);
}

class EditControlTest : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    register_class({u"EditParent", parent_proc, 0});
    g_commands.clear();
    CreateParams p;
    p.class_name = u"EditParent";
    p.style = style_visible | style_clip_children;
    p.rect = {0, 0, 240, 320};
    parent_ = create_window(p);
    p.class_name = u"Edit";
    p.style = style_child | style_visible;
    p.rect = {10, 20, 130, 44};
    p.parent = parent_;
    edit_ = create_window(p);
    ASSERT_NE(edit_, 0u);
    set_focus(edit_);
  }
  void TearDown() override {
    show_input_panel(false);
    detail::reset_shell_ui();
    destroy_window(parent_);
    pump();
    unregister_class(u"EditParent");
  }
  void pump() {
    Message m;
    while (peek_message(m)) {
      translate_message(m);
      dispatch_message(m);
    }
  }
  void key(uint32_t vk) {
    send_message(edit_, msg::key_down, vk, 1);
    const Message m{edit_, msg::key_down, vk, 1, 0, {}};
    translate_message(m);
    pump();
  }
  void type(std::u16string_view text) {
    for (const char16_t c : text) send_message(edit_, msg::character, c, 1);
  }
  uint16_t pixel(int x, int y) const {
    const Screen& s = Screen::instance();
    return s.pixels()[y * s.width() + x];
  }

  WindowHandle parent_ = 0;
  WindowHandle edit_ = 0;
};

TEST_F(EditControlTest, TheCaretKeysMoveWhereTypingAndBackspaceWork) {
  type(u"abc");
  EXPECT_EQ(edit_caret(edit_), 3);
  key(vk::left);
  key(vk::left);
  type(u"X");
  EXPECT_EQ(window_text(edit_), u"aXbc");
  type(u"\b\b");
  EXPECT_EQ(window_text(edit_), u"bc");
  EXPECT_EQ(edit_caret(edit_), 0);
  type(u"\b");  // nothing before the caret
  EXPECT_EQ(window_text(edit_), u"bc");
  key(vk::end);
  type(u"d");
  key(vk::home);
  key(vk::del);
  EXPECT_EQ(window_text(edit_), u"cd");
  // Every change was reported to the parent, moves of the caret were not.
  EXPECT_EQ(g_commands.size(), 8u);  // a, b, c, X, two backs, d, delete
  for (const Message& m : g_commands) EXPECT_EQ(m.wparam >> 16, edit_changed);

  // The frame puts the caret at the end of a text it sets.
  set_window_text(edit_, u"hello");
  send_message(edit_, em::set_sel, 5, 5);
  EXPECT_EQ(edit_caret(edit_), 5);
  EXPECT_EQ(send_message(edit_, em::get_sel), (5 << 16) | 5);
}

TEST_F(EditControlTest, TheFieldPaintsItsTextWithACaretAndTheParentPaintsAroundIt) {
  type(u"Wm");
  pump();  // paints
  bool ink = false;
  for (int x = 12; x < 60; ++x)
    for (int y = 22; y < 42; ++y) ink = ink || pixel(x, y) != 0xFFFF;
  EXPECT_TRUE(ink) << "the text is drawn";
  EXPECT_EQ(pixel(128, 30), 0xFFFF) << "the rest of the field is paper";

  // The parent's picture covers the screen but the field keeps its pixels.
  const std::vector<uint16_t> red(240 * 320, 0xF800);
  ASSERT_TRUE(blit_to_window(parent_, 0, 0, red.data(), 240 * 2, 240, 320));
  EXPECT_EQ(pixel(5, 5), 0xF800);
  EXPECT_EQ(pixel(128, 30), 0xFFFF);
  show_window(edit_, Show::hide);
  ASSERT_TRUE(blit_to_window(parent_, 0, 0, red.data(), 240 * 2, 240, 320));
  EXPECT_EQ(pixel(128, 30), 0xF800) << "a hidden field is painted over";
}

TEST_F(EditControlTest, APasswordFieldShowsItsCharacterButKeepsTheText) {
  send_message(edit_, em::set_password_char, u'*');
  EXPECT_EQ(send_message(edit_, em::get_password_char), u'*');
  type(u"pw");
  EXPECT_EQ(window_text(edit_), u"pw");
}

TEST_F(EditControlTest, TheRaisedPanelShowsKeysOverEveryWindowAndTypesTheTappedOne) {
  set_foreground_window(parent_);
  pump();
  ASSERT_TRUE(show_input_panel(true));
  const Rect panel = input_panel_info().panel;
  ASSERT_FALSE(panel.empty());
  // The panel's key under a point, found by scanning its top row.
  Point one{-1, -1};
  for (int x = panel.left; x < panel.right && one.x < 0; ++x) {
    if (input_panel_key_at({x, panel.top + 3}) == u'1') one = {x + 2, panel.top + 3};
  }
  ASSERT_GE(one.x, 0);
  EXPECT_EQ(pixel(one.x, one.y), 0xFFFF) << "the key is drawn on the screen";

  // The program's picture does not cover the panel.
  const std::vector<uint16_t> red(240 * 320, 0xF800);
  ASSERT_TRUE(blit_to_window(parent_, 0, 0, red.data(), 240 * 2, 240, 320));
  EXPECT_NE(pixel(one.x, one.y), 0xF800);

  // A tap on the key types it into the focused field; the window under the
  // panel hears nothing of the stroke.
  detail::route_pointer(0, one.x, one.y);
  detail::route_pointer(2, one.x, one.y);
  pump();
  EXPECT_EQ(window_text(edit_), u"1");
}

TEST(ClipRegion, SubtractingAHoleLeavesTheBandsAround) {
  const Rect a{0, 0, 10, 10};
  EXPECT_EQ(subtract_rect(a, {20, 20, 30, 30}), std::vector<Rect>{a});
  EXPECT_TRUE(subtract_rect(a, {-1, -1, 11, 11}).empty());
  const auto parts = subtract_rect(a, {2, 3, 5, 7});
  int area = 0;
  for (const Rect& r : parts) area += r.width() * r.height();
  EXPECT_EQ(area, 100 - 12);
  EXPECT_EQ(parts.size(), 4u);
}

}  // namespace
