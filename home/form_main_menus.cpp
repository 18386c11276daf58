// The home screen's menus: the plus menu with its "Add" and "Options"
// submenus, the language and skin choices, the profile menu, and what their
// entries do.
#include "base/log.h"
#include "base/registry.h"
#include "device/device_control.h"
#include "home/form_main.h"
#include "home/icons/icon_page.h"
#include "platform/clock.h"
#include "skin/language.h"
#include "skin/properties.h"
#include "ui/choice_menus.h"
#include "ui/point_animation.h"

namespace lv {

namespace {

// The product name given to the shared language and skin menus.
constexpr std::u16string_view kProduct = u"Lumivale";
// The key that copy_choice_to_weather writes a picked language or skin value into.
constexpr std::u16string_view kWeatherKey = u"HKEY_CURRENT_USER\\Software\\NELM\\Weather";

// Builds a menu item from its key; node names the skin element that draws it (empty means the
// default), and checked marks the current choice.
MenuItemDesc entry(std::u16string_view key, bool checked = false, std::u16string_view node = {}) {
  MenuItemDesc item;
  item.key = key;
  item.node_name = node;
  item.checked = checked;
  return item;
}

}  // namespace

// The point (0, 0) means no origin, so the panel keeps whatever visibility animation it already
// had.
void FormMain::open_menu(const std::u16string& name, Point at) {
  // The menu grows out of the icon that asked for it.
  if (at.x != 0 || at.y != 0) menu_.panel().set_visibility_animation(make_point_animation(at));
  menu_.open(name, u"");
}

// The menu calls this to fill the item list for a key; fill_menu builds the list, and this step
// only trims it.
void FormMain::on_select(int context, const std::u16string& key, const std::u16string& text,
                         std::vector<MenuItemDesc>& items) {
  fill_menu(context, key, text, items);
  // A skin whose menu has a cancel button needs no "Cancel" item as well.
  if (menu_.has_cancel_button())
    std::erase_if(items, [](const MenuItemDesc& item) { return item.key == u"Cancel"; });
}

// Keys are tried in order: the four fixed menus, then the leaf commands, then the language steps,
// then the skin steps. A language or skin step that is handled but leaves no items means the user
// picked a language or skin.
void FormMain::fill_menu(int, const std::u16string& key, const std::u16string&,
                         std::vector<MenuItemDesc>& items) {
  if (key == u"PlusMenu") {
    items = {entry(MenuItemElement::kButtonRowKey, false, u"MenuElement4Buttons"), entry(u"Add"),
             entry(u"Options"), entry(u"Cancel")};
    return;
  }
  if (key == u"Add") {
    items = {entry(u"Applications"), entry(u"Settings"),  entry(u"Contacts"),
             entry(u"Finder"),       entry(u"Favorites"), entry(u"Cancel")};
    return;
  }
  if (key == u"Options") {
    // The WindowedMode item is checked while the host is not windowed.
    items = {entry(u"LockScreen", lock_screen_enabled_), entry(u"WindowedMode", !host_.is_windowed())};
    // Language and Skin are offered only when there is more than one to choose from.
    if (language_files().size() > 1) items.push_back(entry(u"Language"));
    if (selectable_skins().size() > 1) items.push_back(entry(u"Skin"));
    items.push_back(entry(u"Cancel"));
    return;
  }
  if (key == u"ProfileMenu") {
    // The device's own profile: another program may have changed it.
    const int current = get_profile();
    items = {entry(u"ProfileRing", current == kProfileRing, u"MenuElementRing"),
             entry(u"ProfileVibrate", current == kProfileVibrate, u"MenuElementVibrate"),
             entry(u"ProfileSilent", current == kProfileSilent, u"MenuElementSilent"), entry(u"Cancel")};
    return;
  }
  // A command key is acted on here and ends the search, so it never reaches the language or skin
  // steps.
  if (menu_command(key)) return;

  // The language and skin choices list themselves and switch on a pick.
  if (language_menu_step(properties().language(), kProduct, key, items, u"")) {
    if (items.empty()) {
      reload_timer_.start(0.0);
      // The picked language is copied to the weather key only after the reload has been scheduled.
      copy_choice_to_weather(u"Language");
    }
    return;
  }
  // The current scale shift is passed on so that a new skin loads at the same scale.
  const int shift = properties().scale_shift();
  const auto load_skin = [&](const std::u16string& path) { return properties().load_skin(path, shift); };
  // True with an empty list means load_skin has taken the pick. The reload and the copy then
  // follow, as they do for a language.
  if (skin_menu_step(properties().language(), properties().path(), load_skin, kProduct, key, items, u"") &&
      items.empty()) {
    reload_timer_.start(0.0);
    copy_choice_to_weather(u"Skin");
  }
}

// Returns false only for a key that no branch knows; "Cancel" is counted as handled and does
// nothing. Without a document, the catalogue and contacts screens still open, but their data is
// not refreshed first.
bool FormMain::menu_command(const std::u16string& key) {
  Document* document = Document::instance();
  if (key == u"Exit") {
    host_.quit();
  } else if (key == u"Minimize") {
    host_.minimise();
  } else if (key == u"Help") {
    open_help();
  } else if (key == u"Applications" || key == u"Settings") {
    const bool link = key == u"Applications";
    if (document)
      link ? document->parts().complete_applications(*document)
           : document->parts().prepare_settings(*document);
    if (screens_) screens_->open_catalogue(link ? CatalogueMode::link : CatalogueMode::setting);
  } else if (key == u"Contacts") {
    // The time the contacts reload takes, in the clock's ticks, is written to the log.
    const uint32_t started = platform::tick_count();
    if (document) document->parts().reload_contacts(*document);
    log() << u"Contacts open " << static_cast<unsigned long long>(platform::tick_count() - started) << u"\n";
    if (screens_) screens_->open_contacts_list();
  } else if (key == u"Finder") {
    if (screens_) screens_->open_finder();
  } else if (key == u"Favorites") {
    if (screens_) screens_->open_favorites();
  } else if (key == u"ProfileRing" || key == u"ProfileVibrate" || key == u"ProfileSilent") {
    // The outer test lets only three keys through, so the last branch stands for ProfileSilent.
    profile_ = key == u"ProfileRing"      ? kProfileRing
               : key == u"ProfileVibrate" ? kProfileVibrate
                                          : kProfileSilent;
    set_profile(profile_);
    // The profile icon shows the new profile in this frame already.
    broadcast_tick();
  } else if (key == u"LockScreen") {
    // The flag and the lock panel are changed together, which keeps lock_screen_enabled() and the
    // panel in step.
    lock_screen_enabled_ = !lock_screen_enabled_;
    lock_->set_enabled(lock_screen_enabled_);
    log() << u"LockScreen changed " << lock_screen_enabled_ << u"\n";
  } else if (key == u"WindowedMode") {
    toggle_windowed();
  } else if (key != u"Cancel") {
    return false;
  }
  return true;
}

// Only the change back to full screen reopens the display. Either change calls relayout, because
// the windowed and full-screen grid cells differ (kWindowedCell 53 x 81 against kCell 60 x 72).
void FormMain::toggle_windowed() {
  if (!host_.is_windowed()) {
    host_.set_windowed(true);
  } else {
    host_.set_windowed(false);
    host_.reopen_display();
  }
  relayout();
}

// When the value cannot be read, the weather key is left as it was.
void FormMain::copy_choice_to_weather(const std::u16string& value_name) {
  std::u16string value;
  if (reg_read_string(kProductKey, value_name, value)) reg_write_string(kWeatherKey, value_name, value);
}

}  // namespace lv
