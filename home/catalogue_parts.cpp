/*
 * Implements the catalogue side of the launcher document. The programs catalogue is built from the
 * Start menu's shortcuts, each shortcut's target read once per run through a table, and the device
 * report gets lines during the first build only. The settings catalogue is built on demand:
 * catalogue() builds it whole, while catalogue_item() learns just the library an applet key names.
 * release() writes the learned libraries before it clears the tables and closes the report.
 */
#include "home/catalogue_parts.h"

#include "base/folder_walker.h"
#include "base/log.h"
#include "base/registry.h"
#include "base/system_info.h"
#include "device/program_alias.h"
#include "device/shortcut.h"
#include "home/icons/icon_names.h"
#include "home/icons/kind_icon.h"
#include "platform/unicode.h"

namespace lv {

namespace {

ItemRecord entry(std::u16string_view kind, std::u16string_view name) {
  ItemRecord item = item_of_kind(kind);
  item.name = name;
  return item;
}

// The alias of the program a shortcut starts, from the program's file name.
std::u16string alias_of_target(std::u16string_view target, std::u16string_view lnk) {
  // The alias comes from the target's file name lower-cased, not from the shortcut's title.
  return program_alias(platform::to_lower(shortcut_name(target)), lnk);
}

}  // namespace

CatalogueParts::CatalogueParts(platform::WindowHandle window, std::unique_ptr<AppletAsker> asker,
                               std::unique_ptr<IconSource> icons, std::unique_ptr<IconSource> file_icons)
    : PimDocumentParts(window),
      asker_(std::move(asker)),
      limits_(platform::AppletQueryLimits::from_environment()),
      icons_(std::move(icons)),
      file_icons_(std::move(file_icons)) {}

CatalogueParts::~CatalogueParts() = default;

void CatalogueParts::fill_name_lists(Document&) {
  const auto aliases = program_alias_names();
  const auto kinds = status_kind_names();
  aliases_.assign(aliases.begin(), aliases.end());
  status_kinds_.assign(kinds.begin(), kinds.end());
}

void CatalogueParts::open_device_report(Document&) {
  if (!report_.open(DeviceReport::default_path())) log() << u"device report not opened\n";
  // Arms the report for the next applications build; that build disarms it.
  applications_report_pending_ = true;
}

void CatalogueParts::read_icon_list(Document&) {
  icons_.read_file(icon_list_file_path());
}

void CatalogueParts::report_device_name(Document&) {
  device_model_ = device_model_text();
  report(u"Device Name " + device_model_ + u"\n");
}

void CatalogueParts::write_windowed_mode(Document&) {
  reg_write_dword(kProductKey, u"WindowedMode", windowed() ? 1 : 0);
}

void CatalogueParts::write_icon_list(Document&) {
  if (!icons_.write_file(icon_list_file_path())) log() << u"settings_cache.db not written\n";
}

void CatalogueParts::release(Document&) {
  // The learned libraries are written first; learned_ itself is not cleared.
  write_learned();
  applications_.clear();
  settings_.clear();
  shortcut_targets_.clear();
  libraries_.clear();
  report_.close();
}

void CatalogueParts::report(std::u16string_view text) {
  report_.write(text);
}

std::u16string CatalogueParts::shortcut_target_of(Document&, std::u16string_view lnk) {
  return target_of(lnk);
}

// Whatever shortcut_target gives is stored, even empty text, so each shortcut file is read at most
// once per run.
std::u16string CatalogueParts::target_of(std::u16string_view lnk) {
  const auto it = shortcut_targets_.find(lnk);
  if (it != shortcut_targets_.end()) return it->second;
  std::u16string target = shortcut_target(lnk);
  shortcut_targets_.emplace(std::u16string(lnk), target);
  return target;
}

std::u16string CatalogueParts::target_of(std::u16string_view lnk, const platform::FindData& found) {
  const auto it = shortcut_targets_.find(lnk);
  if (it != shortcut_targets_.end()) return it->second;
  std::u16string target = shortcut_target(lnk, found);
  shortcut_targets_.emplace(std::u16string(lnk), target);
  return target;
}

void CatalogueParts::build_applications_catalogue() {
  const std::vector<FoundFile> shortcuts = list_file_entries(u"%start_menu%", u"*.lnk", u"*", true);
  let_messages_run();
  // The report holds the programs of the first build only, each line as it is made.
  const bool reporting = applications_report_pending_;
  // Cleared at once, so only this build reports.
  applications_report_pending_ = false;
  if (reporting) report(u"Application applets :\n");
  LogSink& out = log();  // asked once for the whole walk, not once a shortcut
  size_t seen = 0;
  for (const auto& [path, found] : shortcuts) {
    // Messages run between every few shortcuts: each pump may draw a frame.
    if (++seen % 32 == 0) let_messages_run();
    const std::u16string title = shortcut_name(path);
    // A shortcut whose title is "icon" is left out of the catalogue.
    if (title == u"icon") continue;
    // Shortcuts entered under their path are skipped; those entered under an alias key are not
    // found here and are entered again, replacing the earlier item.
    if (applications_.contains(path)) continue;
    const std::u16string target = target_of(path, found);
    out << u"exe " << path << u" " << target << u"\n";
    if (reporting) report(u"exe " + path + u" " + target + u"\n");
    ItemRecord item = entry(u"link", title);
    item.shortcut = path;
    item.target = target;
    const std::u16string alias = alias_of_target(target, path);
    // The built-in phone entry stands for the phone program.
    if (alias == u"cprog") continue;
    if (is_program_alias(alias)) {
      item.kind = alias;
      // Keyed by "Applet" plus the alias, so two shortcuts to programs with one alias leave only
      // the later.
      applications_.insert_or_assign(u"Applet" + alias, std::move(item));
    } else {
      applications_.insert_or_assign(path, std::move(item));
    }
  }
  // The three built-in entries are entered on every build, replacing any item under the same key.
  applications_.insert_or_assign(u"AppletPhone", entry(u"phone", u"Phone"));
  applications_.insert_or_assign(u"AppletSms", entry(u"sms", u"Sms"));
  applications_.insert_or_assign(u"AppletEmail", entry(u"email", u"Email"));
}

std::vector<ItemRecord> CatalogueParts::default_program_items(Document&) {
  build_applications_catalogue();
  std::vector<ItemRecord> items;
  // Walks the whole catalogue, including entries from earlier builds, and recomputes each alias
  // from the stored target.
  for (const auto& [key, item] : applications_) {
    if (item.shortcut.empty()) continue;  // the built-in entries are default icons already
    const std::u16string alias = alias_of_target(item.target, item.shortcut);
    if (!is_program_alias(alias)) continue;
    ItemRecord icon = item;
    icon.kind = alias;
    items.push_back(std::move(icon));
  }
  return items;
}

std::optional<ItemRecord> CatalogueParts::catalogue_item(Document&, std::u16string_view kind,
                                                         std::u16string_view key) {
  const Catalogue* from = nullptr;
  // Program items come from the catalogue as last built; none is built here.
  if (kind == u"link") from = &applications_;
  if (kind == u"setting") {
    // One icon needs its own library only, not the whole catalogue.
    learn_library_of(key);
    from = &settings_;
  }
  // Kinds other than "link" and "setting" have no catalogue.
  if (!from) return std::nullopt;
  const auto it = from->find(key);
  if (it == from->end()) return std::nullopt;
  return it->second;
}

const Catalogue* CatalogueParts::catalogue(std::u16string_view kind) {
  if (kind == u"link") return &applications_;
  if (kind == u"setting") {
    build_settings();
    return &settings_;
  }
  return nullptr;
}

std::u16string CatalogueParts::applet_for_kind(std::u16string_view kind) {
  // A kind with no applet gives an empty string.
  if (status_kinds_pending_) build_settings();
  const auto it = kind_applets_.find(kind);
  return it == kind_applets_.end() ? std::u16string() : it->second;
}

}  // namespace lv
