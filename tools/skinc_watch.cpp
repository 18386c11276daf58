// lumivale-skinc watch: recompiles the skins of a source folder whenever one
// of their files changes, installs them into a device and tells the running
// program to read them again; language files in the folder are copied and
// reloaded the same way.
#include "tools/skinc_watch.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "base/paths.h"
#include "base/reload_request.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "tools/skinc.h"

namespace skinc {

namespace {

namespace fs = std::filesystem;

volatile std::sig_atomic_t stop_requested = 0;

// The newest change time of a set of files; a missing file counts as a change.
fs::file_time_type newest(const std::vector<fs::path>& files) {
  // The file clock's epoch lies in the future: times now are negative.
  fs::file_time_type latest = fs::file_time_type::min();
  for (const auto& file : files) {
    std::error_code error;
    const auto time = fs::last_write_time(file, error);
    if (error) return fs::file_time_type::max();
    latest = std::max(latest, time);
  }
  return latest;
}

// Tells the program running on the current device; false when none runs.
bool ask_reload(bool language) {
  const platform::WindowHandle window = platform::find_window(u"SkinnerClass_Lumivale");
  if (!window) return false;
  const std::u16string payload = language ? u"language" : u"skin";
  platform::CopyData data;
  data.tag = lv::kReloadRequestTag;
  data.size = static_cast<uint32_t>(payload.size() * sizeof(char16_t));
  data.data = payload.data();
  platform::send_message_timeout(window, platform::msg::copy_data, 0,
                                 reinterpret_cast<platform::LParam>(&data), 5000);
  return true;
}

void say(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

// Copies `from` to `to` whole (beside, then renamed over it).
bool install_file(const fs::path& from, const fs::path& to) {
  const fs::path beside = to.string() + ".new";
  std::error_code error;
  fs::copy_file(from, beside, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(beside, to, error);
  if (error) fs::remove(beside, error);
  return !error;
}

struct Watched {
  std::vector<fs::path> inputs;            // the source, then every file its last compile read
  std::optional<fs::file_time_type> seen;  // none until the first pass
};

}  // namespace

int watch(const WatchOptions& options) {
  std::signal(SIGINT, [](int) { stop_requested = 1; });
  std::signal(SIGTERM, [](int) { stop_requested = 1; });
  const fs::path skins_dir = options.device_dir / "skins" / "bin";
  std::map<fs::path, Watched> skins, languages;
  bool failed = false;
  while (!stop_requested) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(options.source_dir, error)) {
      const fs::path& path = entry.path();
      if (path.extension() == ".xml" && !skins.contains(path)) skins[path] = {{path}, {}};
      if (path.extension() == ".lng" && !languages.contains(path)) languages[path] = {{path}, {}};
    }
    if (error) {
      std::fprintf(stderr, "lumivale-skinc: cannot read %s: %s\n", options.source_dir.c_str(),
                   error.message().c_str());
      return 1;
    }
    for (auto& [source, watched] : skins) {
      const auto time = newest(watched.inputs);
      if (time == watched.seen) continue;
      watched.seen = time;
      CompiledSkin skin;
      Diagnostics diag;
      // Installed skins keep their source lines for lumivale-ctl inspect.
      if (!compile_source(source, skin, diag, CompileOptions{.source_map = true})) {
        // The installed skin stays as it was.
        for (const auto& d : diag.list()) std::fprintf(stderr, "%s\n", d.text().c_str());
        failed = true;
        continue;
      }
      watched.inputs = skin.inputs;
      watched.seen = newest(watched.inputs);
      std::string why;
      if (!write_outputs(skin, skins_dir, why)) {
        std::fprintf(stderr, "lumivale-skinc: %s\n", why.c_str());
        failed = true;
        continue;
      }
      failed = false;
      say("installed " + skin.name + ".skin" + (ask_reload(false) ? ", the program reloads it" : ""));
    }
    for (auto& [source, watched] : languages) {
      const auto time = newest(watched.inputs);
      if (time == watched.seen) continue;
      watched.seen = time;
      if (!install_file(source, options.device_dir / source.filename())) {
        std::fprintf(stderr, "lumivale-skinc: cannot install %s\n", source.filename().c_str());
        failed = true;
        continue;
      }
      say("installed " + source.filename().string() + (ask_reload(true) ? ", the program reloads it" : ""));
    }
    if (options.once) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(options.interval_ms));
  }
  return failed ? 1 : 0;
}

}  // namespace skinc
