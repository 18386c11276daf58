// The status and action icons over a fresh phone: the bundled default skin
// in English, a launcher document whose applets a test may assign, a clock
// the test sets, and the device's start record.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/loop_block.h"
#include "base/paths.h"
#include "home/document.h"
#include "home/icons/icon_clock.h"
#include "home/icons/icon_factory.h"
#include "home/icons/icon_samples.h"
#include "platform/device.h"
#include "platform/profile.h"
#include "platform/programs/companions.h"
#include "platform/shell.h"
#include "tests/home/icons/icon_fixture.h"
#include "ui/multinode_element.h"

namespace testing_support {

using lv::PageIcon;

// The launcher document's applets, as the catalogue will assign them, and the
// settings catalogue's names of applet references.
class AppletParts : public lv::DocumentParts {
 public:
  // Keeps references, not copies, so the test can edit the maps after the document is built. The
  // maps must outlive this object, which the fixture's member order ensures.
  AppletParts(std::map<std::u16string, std::u16string>& applets,
              std::map<std::u16string, std::u16string>& setting_names)
      : applets_(applets), setting_names_(setting_names) {}
  // Returns the applet the document keeps for a kind, or an empty string when the test assigned
  // none. In the status tests, an empty result means an applet tap starts nothing.
  std::u16string applet_for_kind(std::u16string_view kind) override {
    const auto it = applets_.find(std::u16string(kind));
    return it == applets_.end() ? std::u16string() : it->second;
  }
  // Answers only for kind "setting" with a key present in setting_names_. It returns a setting
  // record whose applet is the key and whose name comes from the map; every other request gets
  // nullopt.
  std::optional<lv::ItemRecord> catalogue_item(lv::Document&, std::u16string_view kind,
                                               std::u16string_view key) override {
    const auto it = setting_names_.find(std::u16string(key));
    if (kind != u"setting" || it == setting_names_.end()) return std::nullopt;
    lv::ItemRecord item = lv::item_of_kind(u"setting");
    item.applet = key;
    item.name = it->second;
    return item;
  }

 private:
  std::map<std::u16string, std::u16string>& applets_;
  std::map<std::u16string, std::u16string>& setting_names_;
};

// Declared inline so all test files share one g_now. Icons read it through fake_now, so a test
// moves time by assigning g_now and then ticking.
inline lv::DateTime g_now;
inline lv::DateTime fake_now() {
  return g_now;
}

// Seconds are always 0. The optional from from_parts is dereferenced, so this helper is used only
// with valid calendar parts.
inline lv::DateTime at(int year, int month, int day, int hour, int minute) {
  return *lv::DateTime::from_parts({year, month, day, hour, minute, 0});
}

class StatusIconTest : public testing_support::SkinTest {
 protected:
  // The clock is installed in the constructor, before SetUp or any test builds an icon. Time
  // starts at 10:00, which the weather and clock tests count from.
  StatusIconTest() {
    platform::set_current_profile(platform::device_profiles()[0]);
    g_now = at(2009, 6, 15, 10, 0);
    lv::set_icon_clock(fake_now);
  }
  ~StatusIconTest() override {
    // Removes the fake clock so later suites see the real one. It also unblocks the main loop in
    // case an icon left it blocked.
    lv::set_icon_clock(nullptr);
    lv::unblock_main_loop();
  }
  void SetUp() override {
    SkinTest::SetUp();
    ASSERT_TRUE(load_bundled_skin());
    ASSERT_TRUE(properties_.language().load(lv::expand_path(u"%app_path%/english.lng")));
  }

  std::unique_ptr<PageIcon> icon(std::u16string_view type) {
    // sample_item supplies a record fit for each type, so tests only name the type.
    auto made = lv::create_icon(type, properties_, lv::sample_item(type));
    EXPECT_NE(made, nullptr);
    return made;
  }
  void tick() {
    lv::DocumentEvent event;
    event.set(lv::DocumentEvent::tick);
    document_.broadcast(event);
  }
  static void tap(PageIcon& icon) { icon.on_click(icon.button(), {}); }
  std::vector<platform::ShellStart> starts() { return device_.device().shell().starts(); }
  std::optional<platform::ShellStart> last_start() {
    const auto all = starts();
    // Returns nullopt when nothing has been started yet.
    if (all.empty()) return std::nullopt;
    return all.back();
  }
  static void install(const char16_t* name) {
    // Dereferences the lookup, so the name must be a known companion.
    ASSERT_TRUE(platform::install_companion(*platform::find_companion(name)));
  }
  template <class T>
  static T& child(PageIcon& icon, std::u16string_view id) {
    // Looks up a required child by id and casts it to the expected element type. When the child is
    // of another kind, a failure message is recorded.
    auto* typed = dynamic_cast<T*>(&icon.button().require_child(id));
    EXPECT_NE(typed, nullptr) << "child of another kind";
    return *typed;
  }
  static size_t state(PageIcon& icon, std::u16string_view id) {
    // The index of the multi-state node's current picture. The tests compare it with fixed state
    // numbers.
    return child<lv::MultiNodeElement>(icon, id).current_state();
  }
  static bool shown(PageIcon& icon, std::u16string_view id) {
    return icon.button().require_child(id).visible();
  }

  testing_support::HomeKinds home_kinds_;
  std::map<std::u16string, std::u16string> applets_;
  std::map<std::u16string, std::u16string> setting_names_;
  // Declared after applets_ and setting_names_, so the maps are constructed before the document
  // and destroyed after it.
  lv::Document document_{std::make_unique<AppletParts>(applets_, setting_names_)};
};

}  // namespace testing_support
