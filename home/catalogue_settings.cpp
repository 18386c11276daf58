// The settings catalogue: the applets of the Windows folder's settings
// libraries, learned through the helper process (or from the cache of what
// was learned before), and the status kinds they serve. Nothing here loads
// a library: a faulty one costs its helper, never the launcher.
#include <algorithm>
#include <string>

#include "base/folder_walker.h"
#include "base/log.h"
#include "base/registry.h"
#include "home/catalogue_parts.h"
#include "home/status_kind_table.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/unicode.h"

namespace lv {

namespace {

// Widens std::to_string's digits one char at a time; digits and the minus sign are ASCII, so each
// byte maps to the same char16_t, e.g. -3 becomes u"-3".
std::u16string decimal(long long value) {
  const std::string s = std::to_string(value);
  return {s.begin(), s.end()};
}

// Drops everything up to the last backslash or slash and lower-cases the rest, so
// "\Windows\Main.CPL" gives "main.cpl"; this lower-case name keys libraries_, learned_ and every
// applet key, so a file reached through another case maps to one entry.
std::u16string library_file_name(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) path.remove_prefix(slash + 1);
  return platform::to_lower(path);
}

// The steady clock is used so that a change of the wall clock cannot stretch or cut a deadline.
std::chrono::steady_clock::time_point after_ms(uint32_t ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
}

// Pictures learned at another icon size (another screen) are asked again.
bool pictures_fit(const platform::LibraryAnswer& answer) {
  // A library passes when all its applets pass, and one with no applets passes. An applet passes
  // without a picture, or when the screen's side exceeds kMaxAnsweredIconSide; otherwise its width
  // must equal the side, so a cached 16-pixel picture on a 32-pixel screen sends the whole library
  // back to the helper.
  const int side = platform::system_metric(platform::Metric::icon_width);
  return std::all_of(
      answer.applets.begin(), answer.applets.end(), [side](const platform::AppletAnswer& applet) {
        return !applet.picture || side > platform::kMaxAnsweredIconSide || applet.picture->width == side;
      });
}

}  // namespace

// Reads back, for each status kind, the applet key stored under the product key, skipping kinds
// with no value. When none is found, status_kinds_pending_ makes build_settings assign them once
// the libraries are learned. No library is learned here; the built-in entries are added now so
// they exist before the full catalogue does.
void CatalogueParts::build_settings_catalogue(Document&) {
  bool any = false;
  for (std::u16string_view kind : kStatusKindValues) {
    std::u16string applet;
    if (!reg_read_string(kProductKey, kind, applet)) continue;
    kind_applets_.insert_or_assign(std::u16string(kind), applet);
    any = true;
  }
  add_builtin_settings();
  status_kinds_pending_ = !any;
}

// settings_built_ makes this run once; after it learn_library_of returns at once. All libraries
// share one deadline, a library reached after it is reported and left unentered, and the cache is
// written at the end.
void CatalogueParts::build_settings() {
  if (settings_built_) return;
  settings_built_ = true;
  const std::vector<std::u16string> files = list_files(u"%windows%", u"*.cpl", u"donotsearchfolders", false);
  // enter_library shares this flag, so the header is printed once, by whichever of the two reports
  // first.
  if (!settings_reported_) report(u"Settings applets :\n");
  settings_reported_ = true;
  log() << u"Settings applets num is " << files.size() << u"\n";
  for (const std::u16string& path : files) log() << path << u"\n";
  // A slow library costs its own time at most, and all of them together
  // the catalogue's; those not reached are asked the next time.
  const auto deadline = after_ms(limits_.catalogue_ms);
  for (const std::u16string& path : files) {
    // Each ask can block up to its own limit, so pending window messages run between libraries.
    let_messages_run();
    learn_library(path, deadline);
  }
  add_builtin_settings();
  // The flag is cleared before the assignment; until then enter_library tags new items from the
  // model's table itself.
  if (status_kinds_pending_) {
    status_kinds_pending_ = false;
    assign_status_kinds();
  }
  write_learned();
}

void CatalogueParts::add_builtin_settings() {
  struct Builtin {
    std::u16string_view key, kind, name;
  };
  // These keys hold no comma, so they never meet the "file,index" keys of learned applets;
  // insert_or_assign rewrites any entry already under the same key.
  for (const Builtin& b : {Builtin{u"AppletProfile", u"profile", u"Profile"},
                           Builtin{u"AppletScreenRotation", u"sscreenrotation", u"ScreenRotation"},
                           Builtin{u"AppletBluetoothStatus", u"bluetoothstatus", u"BluetoothStatus"},
                           Builtin{u"AppletDeviceSleep", u"devicesleep", u"DeviceSleep"}}) {
    ItemRecord item = item_of_kind(b.kind);
    item.name = b.name;
    settings_.insert_or_assign(std::u16string(b.key), std::move(item));
  }
}

// Learns, before the full catalogue exists, just the library an applet key names. For "main.cpl,3"
// the last comma is at 8 and the name is "main.cpl"; a comma at 0 would leave an empty name, so
// the key is refused.
void CatalogueParts::learn_library_of(std::u16string_view key) {
  if (settings_built_) return;
  const size_t comma = key.rfind(u',');
  if (comma == std::u16string_view::npos || comma == 0) return;
  const std::u16string_view name = key.substr(0, comma);
  // The name is a file name of \Windows, never a pattern or a path.
  if (name.find_first_of(u"*?\\/") != std::u16string_view::npos) return;
  if (libraries_.contains(platform::to_lower(name))) return;
  // Each file found gets its own per-library deadline, not the catalogue's.
  for (const std::u16string& path : list_files(u"%windows%", name, u"donotsearchfolders", false))
    learn_library(path, after_ms(limits_.library_ms));
}

// The cache is read lazily on first use. A cached answer is used without asking only when the
// file's size and last write time (both 0 when the file information is unavailable) match the
// cached ones and its pictures fit. Only settled answers go into the cache, and only they mark it
// for writing.
void CatalogueParts::learn_library(const std::u16string& path, Deadline deadline) {
  const std::u16string name = library_file_name(path);
  if (libraries_.contains(name)) return;
  log() << u"library_path: " << path << u"\n";
  log() << u"cpl: " << name << u"\n";
  read_learned();
  const auto file = platform::file_information(path);
  const uint64_t size = file ? file->size : 0;
  const uint64_t modified = file ? file->last_write_time : 0;
  const auto known = learned_.find(name);
  if (known != learned_.end() && known->second.size == size && known->second.modified == modified &&
      pictures_fit(known->second.answer)) {
    enter_library(path, name, known->second.answer, true);
    return;
  }
  if (std::chrono::steady_clock::now() >= deadline || !asker_) {
    const std::u16string line =
        u"library_path: " + path + u" Cpl: " + name + u" not asked: the catalogue's time ran out\n";
    log() << line;
    report(line);
    return;
  }
  const platform::LibraryAnswer answer = asker_->ask(path, limits_);
  if (answer.settled()) {
    learned_.insert_or_assign(name, LearnedLibrary{size, modified, answer});
    learned_changed_ = true;
  }
  enter_library(path, name, answer, false);
}

// The name is entered first so that repeated calls skip it. An unsettled failure is erased again
// so it can be asked later; a settled failure stays entered for this run and, through the cache,
// across runs until the file changes.
void CatalogueParts::enter_library(const std::u16string& path, const std::u16string& name,
                                   const platform::LibraryAnswer& answer, bool remembered) {
  libraries_.insert(name);
  if (!settings_reported_) report(u"Settings applets :\n");
  settings_reported_ = true;
  // Each line reaches the report as it is made.
  const auto line = [this](const std::u16string& text) {
    log() << text;
    report(text);
  };
  using platform::LibraryStatus;
  if (answer.status != LibraryStatus::ok) {
    if (answer.status == LibraryStatus::init_failed)
      log() << u"Initialization of library " << path << u"failed\n";
    if (answer.status == LibraryStatus::no_entry || answer.status == LibraryStatus::not_loadable)
      log() << u"applet_fun is null\n";
    const std::u16string why = platform::from_utf8(answer.reason);
    if (!answer.settled()) {
      line(u"library_path: " + path + u" Cpl: " + name + u" not asked: " + why + u"\n");
      libraries_.erase(name);  // asked again when next needed
    } else if (remembered) {
      line(u"library_path: " + path + u" Cpl: " + name + u" failed earlier: " + why +
           u" (not asked again until the file changes)\n");
    } else {
      line(u"library_path: " + path + u" Cpl: " + name + u" failed: " + why + u"\n");
    }
    return;
  }
  // With 40 applets and max_applets 32 the line reads "count: 40 (the first 32 asked)".
  std::u16string count = decimal(answer.count);
  if (answer.count > limits_.max_applets)
    count += u" (the first " + decimal(limits_.max_applets) + u" asked)";
  line(u"library_path: " + path + u" Cpl: " + name + u" count: " + count + u"\n");
  for (const platform::AppletAnswer& applet : answer.applets) {
    // Indexes outside 0 to max_applets-1 are skipped, and a key already present is not replaced,
    // so the first entry made under a key is kept.
    if (applet.index < 0 || applet.index >= limits_.max_applets) continue;
    const std::u16string key = name + u"," + decimal(applet.index);
    if (settings_.contains(key)) continue;
    line(u"Name {" + applet.name + u"} " + u"Info {" + applet.info + u"} " + u" i=" + decimal(applet.index) +
         u" Icon=" + decimal(applet.icon) + u"\n");
    // Applets without an icon are not offered.
    if (applet.icon == 0) continue;
    ItemRecord item = item_of_kind(u"setting");
    item.applet = key;
    item.name = applet.name;
    // The first kind in kind_applets_ whose stored applet equals this key labels the item.
    for (const auto& [kind, assigned] : kind_applets_) {
      if (assigned != key) continue;
      item.kind = kind;
      break;
    }
    // Before the first start's assignment the model's table already tells
    // an icon painted early which status it serves.
    if (status_kinds_pending_)
      if (const std::u16string_view kind = status_kind_for(device_model_, key); !kind.empty())
        item.kind = kind;
    // The icon list gets an entry under the same key; it is null when the answer carried no
    // picture.
    icons_.add_icon(key, applet.picture ? shell_icon_of(*applet.picture) : nullptr);
    settings_.insert_or_assign(key, std::move(item));
  }
}

void CatalogueParts::read_learned() {
  if (learned_read_) return;
  // The flag is set before the read, so the cache file is read at most once per object, whatever
  // it yields.
  learned_read_ = true;
  learned_ = read_applet_cache(applet_cache_path(), limits_.max_applets);
}

void CatalogueParts::write_learned() {
  if (!learned_changed_) return;
  // On failure learned_changed_ stays true, so the next call tries the write again.
  if (write_applet_cache(applet_cache_path(), learned_))
    learned_changed_ = false;
  else
    log() << u"applets.cache not written\n";
}

// Walks every catalogue entry through the device model's table. Each kind found is written under
// the product key with the applet key as its value, which is what build_settings_catalogue reads
// back at the next start. When two keys give the same kind, the one walked last wins in the
// registry, in kind_applets_ and in the item's own kind.
void CatalogueParts::assign_status_kinds() {
  for (auto& [key, item] : settings_) {
    const std::u16string_view kind = status_kind_for(device_model_, key);
    log() << u"find applet " << kind << u"\n";
    if (kind.empty()) continue;
    reg_write_string(kProductKey, kind, key);
    kind_applets_.insert_or_assign(std::u16string(kind), key);
    item.kind = kind;
  }
}

}  // namespace lv
