/*
 * Builds and handles the language and skin choice menus through one shared step. Each public
 * function fills a ChoiceMenu with its list key, folder, extension, file list, labelling rule,
 * current path and loader, then hands it to choice_menu_step. For the bare list key, that step
 * lists one checked-or-unchecked item per choice and a Cancel item. For "<list key>#name" it
 * builds the file path, loads it and records the name in the product's registry key. A false
 * result means the key belongs to another menu or nothing was switched.
 */
#include "ui/choice_menus.h"

#include "base/paths.h"
#include "base/registry.h"
#include "platform/unicode.h"

namespace lv {
namespace {

// Optional in a language file: its own name for itself.
constexpr std::u16string_view kLanguageNameKey = u"LanguageName";

// The product key is appended to a fixed key under the current user's Software branch.
std::u16string product_registry_key(std::u16string_view product_key) {
  return u"HKEY_CURRENT_USER\\Software\\NELM\\" + std::u16string(product_key);
}

// Base names are compared after to_lower, so paths that differ only in letter case count as the
// same choice.
bool same_base_name(std::u16string_view a, std::u16string_view b) {
  return platform::to_lower(base_name(a)) == platform::to_lower(base_name(b));
}

// The Cancel item has the key "Cancel", no text, and the node name the caller supplies.
void append_cancel(std::vector<MenuItemDesc>& items, std::u16string_view cancel_node) {
  MenuItemDesc cancel;
  cancel.key = u"Cancel";
  cancel.node_name = std::u16string(cancel_node);
  items.push_back(std::move(cancel));
}

// One choice menu: the bare list key lists `choices` (the current one
// checked), "<list key>#name" switches to the file `folder` + name + `extension`
// through `load` and records the name as the registry value named like the
// list key.
struct ChoiceMenu {
  std::u16string_view list_key;  // "Language" or "Skin"
  std::u16string_view folder;
  std::u16string_view extension;
  // Returns the paths of the files that can be chosen.
  std::vector<std::u16string> (*choices)();
  // Gets the item key ("Skin#name") and the bare name, and returns the item's label.
  std::function<std::u16string(const std::u16string& key, std::u16string_view name)> shown_text;
  // A view: the string it refers to must outlive the step call.
  std::u16string_view current;
  std::function<bool(const std::u16string& path)> load;
};

bool choice_menu_step(const ChoiceMenu& menu, std::u16string_view product_key, std::u16string_view item_key,
                      std::vector<MenuItemDesc>& items, std::u16string_view cancel_node) {
  // For example "Skin#".
  const std::u16string prefix = std::u16string(menu.list_key) + u"#";
  if (item_key == menu.list_key) {
    for (const auto& path : menu.choices()) {
      MenuItemDesc item;
      item.key = prefix + base_name(path);
      item.text = menu.shown_text(item.key, base_name(path));
      // Exactly one item is checked when a choice's base name matches the current path, and none
      // when no choice matches.
      item.checked = same_base_name(path, menu.current);
      items.push_back(std::move(item));
    }
    // Cancel comes last, even when there are no choices at all.
    append_cancel(items, cancel_node);
    return true;
  }
  // Keys of other menus return false, so the caller can offer the key to the next step.
  if (!item_key.starts_with(prefix)) return false;
  const std::u16string name(item_key.substr(prefix.size()));
  // Example: "Skin#Dark" gives the name "Dark" and the path "%app_path%/skins/bin/Dark.skin".
  const std::u16string path = std::u16string(menu.folder) + name + std::u16string(menu.extension);
  // Picking the file already in use, or a failed load, returns false and writes nothing to the
  // registry.
  if (paths_equal(path, menu.current) || !menu.load(path)) return false;
  // The value is named after the list key ("Language" or "Skin"), and its data is the bare name.
  reg_write_string(product_registry_key(product_key), std::u16string(menu.list_key), name);
  return true;
}

}  // namespace

bool language_menu_step(LanguageTable& language, std::u16string_view product_key,
                        std::u16string_view item_key, std::vector<MenuItemDesc>& items,
                        std::u16string_view cancel_node) {
  // Each language is listed in its own words ("LanguageName" of its file:
  // "English", "Русский"), untranslated; a file without one by its name.
  const std::u16string current = language.path();
  // The current path is copied into a local string, because ChoiceMenu holds only a view of it for
  // the call.
  const ChoiceMenu menu{u"Language",
                        u"%app_path%/",
                        u".lng",
                        &language_files,
                        [](const std::u16string&, std::u16string_view name) {
                          // Each listed file is loaded into a separate table each time the list is
                          // built; the table in use is not touched, and the item key is ignored.
                          LanguageTable own;
                          if (!own.load(u"%app_path%/" + std::u16string(name) + u".lng"))
                            return std::u16string(name);
                          const std::u16string shown = own.text_or(kLanguageNameKey, u"");
                          return shown.empty() ? std::u16string(name) : shown;
                        },
                        current,
                        [&language](const std::u16string& path) { return language.load(path); }};
  return choice_menu_step(menu, product_key, item_key, items, cancel_node);
}

bool skin_menu_step(const LanguageTable& language, std::u16string_view current_skin,
                    const std::function<bool(const std::u16string& path)>& load_skin,
                    std::u16string_view product_key, std::u16string_view item_key,
                    std::vector<MenuItemDesc>& items, std::u16string_view cancel_node) {
  const ChoiceMenu menu{u"Skin",
                        u"%app_path%/skins/bin/",
                        u".skin",
                        &selectable_skins,
                        [&language](const std::u16string& key, std::u16string_view name) {
                          // Skin names are translated through the language table by their item
                          // key, and fall back to the bare name.
                          return language.text_or(key, name);
                        },
                        current_skin,
                        load_skin};
  return choice_menu_step(menu, product_key, item_key, items, cancel_node);
}

}  // namespace lv
