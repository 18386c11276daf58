// The edit and label-edit kinds: the password store, change notices, the
// hint and clear button, and how an edit drives the frame's edit control.
#include "ui/edit_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "skin/node_errors.h"
#include "tests/testing/skin_fixture.h"
#include "ui/edit_host.h"

namespace {

using namespace lv;

// A label edit "name" whose hint is the language key HINT. It holds the edit "#edit" with margins
// 5,6 and 7,8, the hint "#text" and a "clear" button. NoEdit lacks the edit, so loading it fails.
constexpr const char* kSkin = R"(<skin>
  <node name="Field">
    <node>
      <string name="type" value="label_edit"/>
      <string name="id" value="name"/>
      <string name="text" value="HINT"/>
      <node>
        <string name="type" value="edit"/>
        <string name="id" value="#edit"/>
        <font name="font" value="10 0 0 0 Tahoma"/>
        <color name="background_color" value="#102030"/>
        <point name="border_min" x="5" y="6"/>
        <point name="border_max" x="7" y="8"/>
      </node>
      <node>
        <string name="type" value="text"/>
        <string name="id" value="#text"/>
      </node>
      <node>
        <string name="type" value="button"/>
        <string name="id" value="clear"/>
      </node>
    </node>
  </node>
  <node name="NoEdit">
    <node>
      <string name="type" value="label_edit"/>
      <node>
        <string name="type" value="text"/>
        <string name="id" value="#text"/>
      </node>
    </node>
  </node>
</skin>)";

// The frame as the edit elements see it: who is current, and each call.
class RecordingHost final : public EditHost {
 public:
  // Installs itself as the frame's edit host for as long as it lives, and removes itself when
  // destroyed.
  RecordingHost() { EditHost::install(this); }
  ~RecordingHost() { EditHost::install(nullptr); }
  OverlayEdit* current_edit() const override { return current; }
  void set_current_edit(OverlayEdit* edit, bool create_window) override {
    current = edit;
    calls.push_back({edit, create_window});
  }
  struct Call {
    OverlayEdit* edit;
    bool create_window;
  };
  OverlayEdit* current = nullptr;
  std::vector<Call> calls;
};

// Records the real text at each change notice, so a password edit shows up here unstarred.
class Counter final : public EditListener {
 public:
  void on_text_changed(EditElement& edit) override { texts.push_back(edit.get_text()); }
  std::vector<std::u16string> texts;
};

class EditElementTest : public testing_support::SkinTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(load_skin_xml(kSkin));
    // The language maps HINT to Name, which the hint must show instead of its key.
    properties_.language() =
        LanguageTable::parse(std::vector<uint8_t>{'H', 'I', 'N', 'T', '=', 'N', 'a', 'm', 'e'});
    ASSERT_TRUE(root_.load_from_skin(properties_, u"Field"));
    label_ = root_.find_child_as<LabelEditElement>(u"name");
    ASSERT_NE(label_, nullptr);
    layout_root(root_, 100, 40);
  }
  EditElement& edit() { return label_->edit(); }

  // Declared before root_, so the host is installed before any edit exists and is destroyed after
  // them all, which lets an edit clear it on destruction.
  RecordingHost host_;
  Element root_;
  LabelEditElement* label_ = nullptr;
};

TEST_F(EditElementTest, APasswordShowsOneStarPerCharacterAndKeepsTheRealText) {
  edit().set_password(true);
  edit().set_text(u"abcde");
  EXPECT_EQ(edit().text(), u"*****");
  EXPECT_EQ(edit().get_text(), u"abcde");
  EXPECT_EQ(edit().edit_text(), u"abcde") << "the control is given the real text";
  EXPECT_TRUE(edit().password());
  // Same length, other letters: still a change.
  edit().set_text(u"vwxyz");
  EXPECT_EQ(edit().get_text(), u"vwxyz");
  // Turning the password off shows the kept text as it is.
  edit().set_password(false);
  EXPECT_EQ(edit().text(), u"vwxyz");
}

TEST_F(EditElementTest, TheSameTextSetTwiceIsOneNotice) {
  for (const bool password : {false, true}) {
    SCOPED_TRACE(password ? "password" : "plain");
    edit().set_text(u"");
    edit().set_password(password);
    Counter counter;
    edit().set_listener(&counter);
    edit().set_text(u"hello");
    edit().set_text(u"hello");
    // Reporting the text the control already shows is no change, so the counter still holds one
    // entry.
    edit().set_edit_text(u"hello");  // the control reporting what it already shows
    EXPECT_EQ(counter.texts, std::vector<std::u16string>{u"hello"});
    // Hands the listener back to the label before counter goes out of scope at the end of the
    // round.
    edit().set_listener(label_);
  }
}

TEST_F(EditElementTest, TheHintAndTheClearButtonSwapOnOneLetter) {
  Counter outer;
  label_->set_listener(&outer);
  EXPECT_EQ(static_cast<TextElement&>(label_->hint()).text(), u"Name") << "the hint comes from the language";
  ASSERT_NE(label_->clear_button(), nullptr);
  EXPECT_TRUE(label_->hint().visible());
  EXPECT_FALSE(label_->clear_button()->visible());

  // set_edit_text stands in for the control reporting a typed letter; one letter is enough to hide
  // the hint and show the clear button.
  edit().set_edit_text(u"a");  // typed in the control
  EXPECT_FALSE(label_->hint().visible());
  EXPECT_TRUE(label_->clear_button()->visible());

  // A click on the clear button empties the text and brings the hint back.
  label_->on_click(*label_->clear_button(), {});
  EXPECT_EQ(edit().get_text(), u"");
  EXPECT_TRUE(label_->hint().visible());
  EXPECT_FALSE(label_->clear_button()->visible());
  // The outer listener hears the typed "a" and then the cleared text.
  EXPECT_EQ(outer.texts, (std::vector<std::u16string>{u"a", u""}));
}

TEST_F(EditElementTest, ALabelEditWithoutItsEditIsRefused) {
  Element root;
  EXPECT_THROW(root.load_from_skin(properties_, u"NoEdit"), quarde::NodeNotFound);
}

TEST_F(EditElementTest, APressOpensTheControlOverTheEditWhichFollowsLayoutAndEndsWhenHidden) {
  PointerEvent press;
  press.down = true;
  EXPECT_TRUE(edit().pointer_event(press));
  ASSERT_EQ(host_.calls.size(), 1u);
  EXPECT_EQ(host_.calls[0].edit, &edit());
  EXPECT_TRUE(host_.calls[0].create_window);
  // The rectangle is the 100x40 layout less the margins: 100-5-7 = 88 wide and 40-6-8 = 26 high,
  // starting at 5,6.
  EXPECT_EQ(edit().edit_rect(), (Rect{5, 6, 88, 26})) << "the element's rectangle within its margins";
  EXPECT_EQ(edit().background_color(), 0x102030u);

  // A second press on the current edit opens nothing more.
  EXPECT_TRUE(edit().pointer_event(press));
  EXPECT_EQ(host_.calls.size(), 1u);

  // A text set by code reaches the control; so does a new place.
  edit().set_text(u"x");
  // A text set by code is pushed to the control that is already open, without a new window.
  ASSERT_EQ(host_.calls.size(), 2u);
  EXPECT_FALSE(host_.calls[1].create_window);
  layout_root(root_, 120, 40);
  ASSERT_GE(host_.calls.size(), 3u);
  EXPECT_EQ(host_.calls.back().edit, &edit());
  // At width 120 the right edge is 120-7 = 113.
  EXPECT_EQ(edit().edit_rect().right(), 113);

  // Hiding the parent label is enough to end editing.
  label_->set_visible(false);
  EXPECT_EQ(host_.current, nullptr) << "a hidden edit ends editing";
}

// The inner scope destroys the element tree while its edit is current; the host must then hold no
// pointer to it.
TEST_F(EditElementTest, AnEditDestroyedWhileCurrentEndsEditing) {
  {
    Element root;
    ASSERT_TRUE(root.load_from_skin(properties_, u"Field"));
    auto* label = root.find_child_as<LabelEditElement>(u"name");
    PointerEvent press;
    press.down = true;
    label->edit().pointer_event(press);
    ASSERT_EQ(host_.current, &label->edit());
  }
  EXPECT_EQ(host_.current, nullptr) << "the frame keeps no pointer to a destroyed element";
}

}  // namespace
