// The settings catalogue: the applets of the Windows folder's settings
// libraries, asked through the control-panel protocol, and the status kinds
// they serve.
#include <algorithm>
#include <string>

#include "base/folder_walker.h"
#include "base/log.h"
#include "base/registry.h"
#include "home/catalogue_parts.h"
#include "home/status_kind_table.h"
#include "platform/unicode.h"

namespace lv {

namespace {

// More applets than any library offers; a library that claims more is
// asked about this many only.
constexpr int32_t kMaxApplets = 1024;

std::u16string decimal(long long value) {
  const std::string s = std::to_string(value);
  return {s.begin(), s.end()};
}

// A fixed-size text field of the inquiry answer, up to its terminator.
template <size_t N>
std::u16string field_text(const char16_t (&field)[N]) {
  const char16_t* end = std::find(field, field + N, u'\0');
  return std::u16string(field, end);
}

std::u16string library_file_name(std::u16string_view path) {
  const size_t slash = path.find_last_of(u"\\/");
  if (slash != std::u16string_view::npos) path.remove_prefix(slash + 1);
  return platform::to_lower(path);
}

}  // namespace

void CatalogueParts::build_settings_catalogue(Document&) {
  bool any = false;
  for (std::u16string_view kind : kStatusKindValues) {
    std::u16string applet;
    if (!reg_read_string(kProductKey, kind, applet)) continue;
    kind_applets_.insert_or_assign(std::u16string(kind), applet);
    any = true;
  }
  build_settings();
  if (!any) assign_status_kinds();
}

void CatalogueParts::build_settings() {
  if (settings_built_) return;
  const std::vector<std::u16string> files = list_files(u"%windows%", u"*.cpl", u"donotsearchfolders", false);
  report(u"Settings applets :\n");
  log() << u"Settings applets num is " << files.size() << u"\n";
  for (const std::u16string& path : files) log() << path << u"\n";
  for (const std::u16string& path : files) {
    let_messages_run();
    enumerate_library(path);
  }
  add_builtin_settings();
  settings_built_ = true;
}

void CatalogueParts::add_builtin_settings() {
  struct Builtin {
    std::u16string_view key, kind, name;
  };
  for (const Builtin& b : {Builtin{u"AppletProfile", u"profile", u"Profile"},
                           Builtin{u"AppletScreenRotation", u"sscreenrotation", u"ScreenRotation"},
                           Builtin{u"AppletBluetoothStatus", u"bluetoothstatus", u"BluetoothStatus"},
                           Builtin{u"AppletDeviceSleep", u"devicesleep", u"DeviceSleep"}}) {
    ItemRecord item = item_of_kind(b.kind);
    item.name = b.name;
    settings_.insert_or_assign(std::u16string(b.key), std::move(item));
  }
}

void CatalogueParts::enumerate_library(const std::u16string& path) {
  log() << u"library_path: " << path << u"\n";
  const std::u16string name = library_file_name(path);
  log() << u"cpl: " << name << u"\n";
  auto it = libraries_.find(path);
  const bool just_loaded = it == libraries_.end();
  if (just_loaded) {
    // Entered even when it does not load, so it is not tried again this run.
    it = libraries_.emplace(path, LoadedLibrary{loader_ ? loader_->load(path) : nullptr, true}).first;
  }
  LoadedLibrary& loaded = it->second;
  const platform::CplAppletProc applet = loaded.library ? loaded.library->entry() : nullptr;
  if (!applet) {
    log() << u"applet_fun is null\n";
    return;
  }
  if (!loaded.usable) return;
  if (just_loaded && applet(0, platform::kCplInit, 0, 0) == 0) {
    log() << u"Initialization of library " << path << u"failed\n";
    loaded.usable = false;
    return;
  }
  const int32_t count = std::clamp(applet(0, platform::kCplGetCount, 0, 0), int32_t{0}, kMaxApplets);
  // Each line reaches the report as it is made, so a library that brings the
  // program down still shows how far it got.
  const auto line = [this](const std::u16string& text) {
    log() << text;
    report(text);
  };
  line(u"library_path: " + path + u" Cpl: " + name + u" count: " + decimal(count) + u"\n");
  for (int32_t i = 0; i < count; ++i) {
    const std::u16string key = name + u"," + decimal(i);
    if (settings_.contains(key)) continue;
    platform::NewCplInfo info{};
    info.size = platform::kNewCplInfoSize;
    applet(0, platform::kCplNewInquire, i, reinterpret_cast<intptr_t>(&info));
    const std::u16string applet_name = field_text(info.name);
    line(u"Name {" + applet_name + u"} " + u"Info {" + field_text(info.info) + u"} " + u" i=" + decimal(i) +
         u" Icon=" + decimal(info.icon) + u"\n");
    // Applets without an icon are not offered.
    if (info.icon == 0) continue;
    ItemRecord item = item_of_kind(u"setting");
    item.applet = key;
    item.name = applet_name;
    for (const auto& [kind, assigned] : kind_applets_) {
      if (assigned != key) continue;
      item.kind = kind;
      break;
    }
    icons_.add_module_icon(key, path, info.icon);
    settings_.insert_or_assign(key, std::move(item));
  }
}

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
