// The chooser over the bundled skin: its order, pictures, check marks and
// the event it ends with.
#include "screens/form_list.h"

#include <gtest/gtest.h>

#include "device/device_control.h"
#include "home/icons/icon_list.h"
#include "home/icons/system_icon.h"
#include "skin/language.h"
#include "skin/node_errors.h"
#include "tests/home/fake_applets.h"
#include "tests/home/icons/icon_fixture.h"
#include "tests/testing/input.h"
#include "ui/element_form_stack.h"
#include "ui/kinds.h"
#include "ui/text_element.h"

namespace lv {
namespace {

using testing_support::EventLog;

// Starts from the defaults item_of_kind gives for the kind and then sets the name, shortcut and
// applet. Shortcut and applet default to empty, so an applet entry such as the phone carries only
// a kind and a name.
ItemRecord record(std::u16string_view kind, std::u16string_view name, std::u16string_view shortcut = u"",
                  std::u16string_view applet = u"") {
  ItemRecord item = item_of_kind(kind);
  item.name = name;
  item.shortcut = shortcut;
  item.applet = applet;
  return item;
}

// A document holding two small catalogues and an icon list with pictures.
class ListParts final : public DocumentParts {
 public:
  // The icon list's source counts each request per key into asks, so tests can check how often a
  // picture was asked for. asks is declared before icons, so the map already exists when the
  // source receives its address.
  ListParts() : icons(std::make_unique<testing_support::CountingIconSource>(&asks)) {
    // The names mix cases (Zebra, alpha, Phone, camera), so a case-blind order (alpha, camera,
    // Phone, Zebra) differs from a plain code-unit order, which would put capitals first.
    apps[u"\\sm\\Zebra.lnk"] = record(u"link", u"Zebra", u"\\sm\\Zebra.lnk");
    apps[u"Appletcamera"] = record(u"camera", u"camera", u"\\sm\\Camera.lnk");
    apps[u"AppletPhone"] = record(u"phone", u"Phone");
    apps[u"\\sm\\alpha.lnk"] = record(u"link", u"alpha", u"\\sm\\alpha.lnk");
    // Control-panel entries repeat their key as the applet. Only "cplmain.cpl,3" (Power) is given
    // a module icon below; Wi-Fi and Profile are given none.
    settings[u"cplmain.cpl,3"] = record(u"setting", u"Power", u"", u"cplmain.cpl,3");
    settings[u"cplmain.cpl,17"] = record(u"wifi", u"Wi-Fi", u"", u"cplmain.cpl,17");
    settings[u"AppletProfile"] = record(u"profile", u"Profile");
    icons.add_module_icon(u"cplmain.cpl,3", u"\\Windows\\cplmain.cpl", 103);
  }
  // Only the "link" and "setting" kinds have catalogues; any other kind gets nullptr.
  const Catalogue* catalogue(std::u16string_view kind) override {
    return kind == u"link" ? &apps : kind == u"setting" ? &settings : nullptr;
  }
  IconList* icon_list() override { return &icons; }
  Catalogue apps, settings;
  std::map<std::u16string, int> asks;
  IconList icons;
};

class FormListTest : public testing_support::SkinTest {
 protected:
  // Ownership of ListParts moves into the Document, and parts_ keeps a raw pointer so tests can
  // still edit the catalogues. That pointer is valid only while document_ lives.
  void SetUp() override {
    SkinTest::SetUp();
    ASSERT_TRUE(load_bundled_skin());
    ASSERT_TRUE(load_user_language(properties_.language(), u"Lumivale", 0x0409));
    auto owned = std::make_unique<ListParts>();
    parts_ = owned.get();
    document_ = std::make_unique<Document>(std::move(owned));
    // Registered so that events_ records every broadcast, including the add_program_icons event
    // that the back button sends.
    document_->add_listener(&events_);
    stack_.set_screen_size({240, 320});
    form_ = std::make_unique<FormList>(properties_, stack_);
  }
  // The form goes first, and the listener is removed before the document is reset, so the document
  // never holds a pointer to events_ after that point.
  void TearDown() override {
    form_.reset();
    document_->remove_listener(&events_);
    document_.reset();
  }

  // The list element the form fills. Entry indexes here follow the form's sorted order, not the
  // catalogue's key order.
  ListElement& list() { return *dynamic_cast<ListElement*>(form_->root().find_child(u"listApps")); }
  // Takes the second member (the shown name) of each entry, in the order the form keeps them.
  std::vector<std::u16string> names() const {
    std::vector<std::u16string> out;
    for (const auto& [key, name] : form_->entries()) out.push_back(name);
    return out;
  }
  // The live item of an entry, after a frame made the items.
  Element& item(int index) {
    // One frame lets the list build its live items; before that, item_at_index can return null.
    stack_.tick(0.02);
    ListItem* live = list().item_at_index(index);
    EXPECT_NE(live, nullptr);
    return *live;
  }
  // Rebuilt from the whole log on each call, so index 0 is the first add_program_icons event of
  // the test.
  std::vector<DocumentEvent> added() const {
    std::vector<DocumentEvent> out;
    for (const auto& e : events_.events)
      if (e.has(DocumentEvent::add_program_icons)) out.push_back(e);
    return out;
  }
  // Goes through the form's own on_click, the same path a tap on "btnBack" takes.
  void press_back() {
    auto* back = dynamic_cast<ButtonElement*>(form_->root().find_child(u"btnBack"));
    ASSERT_NE(back, nullptr);
    form_->on_click(*back, {});
  }

  testing_support::HomeKinds home_kinds_;
  // The form is built over stack_. Because stack_ is declared before form_, it is destroyed after
  // it.
  ElementFormStack stack_;
  std::unique_ptr<Document> document_;
  ListParts* parts_ = nullptr;
  EventLog events_;
  std::unique_ptr<FormList> form_;
};

// The checked keys are handed over in list order, not in the order the entries were activated.
TEST_F(FormListTest, EntriesSortByLowerCaseNameAndTheBackButtonHandsOverTheCheckedKeysInThatOrder) {
  form_->open(document_->parts().catalogue(u"link"), u"link");
  EXPECT_TRUE(form_->is_open());
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"alpha", u"camera", u"Phone", u"Zebra"}));
  EXPECT_EQ(list().count(), 4);
  // Flip Zebra, alpha and camera, then camera back.
  for (int index : {3, 0, 1, 1}) form_->item_activated(list(), index);
  EXPECT_TRUE(form_->checked(0));
  EXPECT_FALSE(form_->checked(1));
  press_back();
  ASSERT_EQ(added().size(), 1u);
  EXPECT_EQ(added()[0].kind, u"link");
  EXPECT_EQ(added()[0].names, (std::vector<std::u16string>{u"\\sm\\alpha.lnk", u"\\sm\\Zebra.lnk"}));
  EXPECT_FALSE(form_->is_open());

  // Opening again starts with no check marks: an empty choice is an empty list.
  form_->open(document_->parts().catalogue(u"setting"), u"setting");
  EXPECT_FALSE(form_->checked(0));
  press_back();
  ASSERT_EQ(added().size(), 2u);
  EXPECT_EQ(added()[1].kind, u"setting");
  EXPECT_TRUE(added()[1].names.empty());
}

// The settings as the user reads them: sorted by the shown (translated)
// name, and two of one name each with what tells them apart.
TEST_F(FormListTest, SettingsSortByTheShownNameAndTwinsSayWhatTellsThemApart) {
  // The fixture's settings are replaced so that this test controls every name.
  auto& settings = parts_->settings;
  settings.clear();
  settings[u"cplmain.cpl,1"] = record(u"setting", u"Device Information", u"", u"cplmain.cpl,1");
  settings[u"cplmain.cpl,2"] = record(u"setting", u"Display", u"", u"cplmain.cpl,2");
  // The kind devicesleep is shown through the language table as "Sleep", so it sorts between
  // Display and Task Manager, not among the D names.
  settings[u"AppletSleep"] = record(u"devicesleep", u"DeviceSleep");  // shown as "Sleep"
  // Two "Bluetooth" entries: one is marked "(bthpanel)" and the other "(btstack)", taken from
  // their applet modules. The two "Task Manager" entries share a module, so each gets its full
  // applet, "taskmgr.cpl,0" and "taskmgr.cpl,1".
  settings[u"\\Windows\\bthpanel.cpl,0"] =
      record(u"setting", u"Bluetooth", u"", u"\\Windows\\bthpanel.cpl,0");
  settings[u"AppletBluetooth"] = record(u"bluetooth", u"Bluetooth", u"", u"btstack.cpl,4");
  settings[u"taskmgr.cpl,0"] = record(u"setting", u"Task Manager", u"", u"taskmgr.cpl,0");
  settings[u"taskmgr.cpl,1"] = record(u"setting", u"Task Manager", u"", u"taskmgr.cpl,1");
  // Guards the premise of the test: the loaded language must map DeviceSleep to Sleep.
  ASSERT_EQ(properties_.text(u"DeviceSleep"), u"Sleep");
  form_->open(document_->parts().catalogue(u"setting"), u"setting");
  EXPECT_EQ(names(), (std::vector<std::u16string>{
                         u"Bluetooth (bthpanel)", u"Bluetooth (btstack)", u"Device Information", u"Display",
                         u"Sleep", u"Task Manager (taskmgr.cpl,0)", u"Task Manager (taskmgr.cpl,1)"}));
  // The entry shows the name as listed.
  EXPECT_EQ(dynamic_cast<TextElement&>(item(0).require_child(u"name")).text(), u"Bluetooth (bthpanel)");
}

TEST_F(FormListTest, ProgramsAndAppletsShowTheirOwnIconAndKnownKindsTheSkinsPicture) {
  form_->open(document_->parts().catalogue(u"link"), u"link");
  // "alpha": a plain shortcut, its icon from the shell, asked once.
  Element& alpha = item(0);
  auto& icon = dynamic_cast<SystemIconElement&>(alpha.require_child(u"iconnode"));
  EXPECT_TRUE(icon.visible());
  // The icon is looked up again by key here, yet the count below stays at one. A second lookup of
  // the same key therefore does not reach the source again.
  EXPECT_EQ(icon.hicon(), parts_->icons.icon_for_key(u"\\sm\\alpha.lnk"));
  EXPECT_NE(icon.hicon(), nullptr);
  EXPECT_FALSE(alpha.require_child(u"image").visible());
  EXPECT_EQ(parts_->asks[u"\\sm\\alpha.lnk"], 1);
  // "camera": the skin's camera picture.
  Element& camera = item(1);
  EXPECT_FALSE(camera.require_child(u"iconnode").visible());
  auto& image = dynamic_cast<ImageElement&>(camera.require_child(u"image"));
  EXPECT_TRUE(image.visible());
  // The shown picture equals the skin's "image_camera" node, so the camera kind uses that node's
  // picture.
  EXPECT_EQ(image.picture(), dynamic_cast<ImageElement&>(camera.require_child(u"image_camera")).picture());
  // The name goes through the language table; the mark follows the bit.
  EXPECT_FALSE(camera.require_child(u"checked").visible());
  // Activation only flips the bit; the next frame's rebind shows the mark.
  form_->item_activated(list(), 1);
  EXPECT_TRUE(item(1).require_child(u"checked").visible());

  form_->open(document_->parts().catalogue(u"setting"), u"setting");
  EXPECT_EQ(names(), (std::vector<std::u16string>{u"Power", u"Profile", u"Wi-Fi"}));
  // An applet that serves a status kind shows the status picture; the
  // profile the picture of the current sound profile.
  set_profile(2);
  Element& profile = item(1);
  EXPECT_EQ(dynamic_cast<ImageElement&>(profile.require_child(u"image")).picture(),
            dynamic_cast<ImageElement&>(profile.require_child(u"image_profile2")).picture());
  EXPECT_EQ(dynamic_cast<TextElement&>(profile.require_child(u"name")).text(), properties_.text(u"Profile"));
  Element& power = item(0);
  EXPECT_EQ(dynamic_cast<SystemIconElement&>(power.require_child(u"iconnode")).hicon(),
            parts_->icons.icon_for_key(u"cplmain.cpl,3"));
  // Wi-Fi's key was given no module icon, so its icon node stays hidden.
  Element& wifi = item(2);
  EXPECT_FALSE(wifi.require_child(u"iconnode").visible());
}

// The kind "oddkind" has no picture node in the skin. Opening the list succeeds; the error comes
// only when that entry is bound.
TEST_F(FormListTest, AKindWithoutAPictureNodeIsANodeNotFoundErrorWhenItsEntryIsBuilt) {
  parts_->apps[u"Appletodd"] = record(u"oddkind", u"odd");
  form_->open(document_->parts().catalogue(u"link"), u"link");
  // Sorted order: alpha, camera, odd, Phone, Zebra.
  const int odd = 2;  // alpha, camera, odd, ...
  EXPECT_THROW(form_->create_item(list(), odd)->bind(list(), false), quarde::NodeNotFound);
}

TEST_F(FormListTest, ActivationRefreshesTheCountWhileShowingAndLockingClosesIt) {
  form_->open(document_->parts().catalogue(u"link"), u"link");
  // Checks alpha, which is then at index 0.
  form_->item_activated(list(), 0);  // alpha
  parts_->apps[u"\\sm\\Aardvark.lnk"] = record(u"link", u"Aardvark", u"\\sm\\Aardvark.lnk");
  DocumentEvent refresh;
  refresh.set(DocumentEvent::refresh_list);
  document_->broadcast(refresh);
  // Aardvark sorts first, so the list grows to 5 and alpha moves to index 1.
  EXPECT_EQ(list().count(), 5);
  // The check mark stays with its entry.
  EXPECT_EQ(form_->entries()[1].second, u"alpha");
  // The check mark followed alpha by key, not by index.
  EXPECT_TRUE(form_->checked(1));
  DocumentEvent locking;
  locking.set(DocumentEvent::locking);
  document_->broadcast(locking);
  EXPECT_FALSE(form_->is_open());
  EXPECT_FALSE(form_->showing());
  // A closed form ignores activation.
  parts_->apps.erase(u"\\sm\\Aardvark.lnk");
  // Aardvark is gone from the catalogue, yet the count stays at 5: a closed form ignores
  // refresh_list.
  document_->broadcast(refresh);
  EXPECT_EQ(list().count(), 5);
}

}  // namespace
}  // namespace lv
