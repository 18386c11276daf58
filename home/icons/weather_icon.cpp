// The weather icon: what the companion weather program's daemon publishes
// under HKEY_CURRENT_USER\Software\NELM\Weather, and the daemon's start
// every 30 minutes.
#include <cstdint>

#include "base/file.h"
#include "base/log.h"
#include "base/registry.h"
#include "device/launch.h"
#include "home/icons/icon_clock.h"
#include "home/icons/status_icons.h"
#include "ui/multinode_element.h"
#include "ui/text_element.h"

namespace lv {
namespace {

constexpr std::u16string_view kInstallKey = u"HKEY_LOCAL_MACHINE\\Software\\Apps\\NELM Weather";
constexpr std::u16string_view kWeatherKey = u"HKEY_CURRENT_USER\\Software\\NELM\\Weather";
constexpr int64_t kDaemonMinutes = 30;

std::u16string install_dir() {
  std::u16string dir;
  return reg_read_string(kInstallKey, u"InstallDir", dir) ? dir : std::u16string();
}

uint32_t dword_or(std::u16string_view name, uint32_t fallback) {
  uint32_t value = fallback;
  return reg_read_dword(kWeatherKey, name, value) ? value : fallback;
}

}  // namespace

WeatherIcon::WeatherIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : StateIcon(properties, item, kind),
      degree_(&child_as<TextElement>(u"m_degree")),
      state_(&child_as<MultiNodeElement>(u"state")),
      install_dir_(install_dir()) {
  refresh();
}

// The daemon runs in the background: it is started without blocking the
// home screen's loop, which would otherwise wait for a window that never
// comes. A clock set back counts as time passed.
void WeatherIcon::run_daemon_rule() {
  const DateTime now = icon_now();
  const int64_t minutes = (now - last_daemon_start_) / static_cast<int64_t>(DateTime::kUnitsPerMinute);
  if (minutes <= kDaemonMinutes && now >= last_daemon_start_) return;
  last_daemon_start_ = now;
  if (install_dir_.empty()) return;
  if (!execute_file(install_dir_ + u"\\weatherdaemon.exe", u"top")) install_dir_.clear();
}

void WeatherIcon::refresh() {
  run_daemon_rule();
  if (install_dir_.empty()) {
    image().set_visible(false);
    degree_->set_visible(false);
    state_->set_visible(false);
    bad_image().set_visible(true);
    return;
  }
  bad_image().set_visible(false);
  std::u16string top, temperature;
  uint32_t show_ico = 0;
  int32_t code = kUnknownState;
  if (reg_read_string(kWeatherKey, u"Top", top) && !top.empty()) {
    reg_read_string(kWeatherKey, u"TopTemp", temperature);
    show_ico = dword_or(u"Icon", 0);
    code = static_cast<int32_t>(dword_or(u"TopCode", kUnknownState));
  }
  log() << u"WeatherIcon::on_document_refresh top=" << top << u" show_ico=" << show_ico << u" code=" << code
        << u" temp=" << temperature << u"\n";
  const bool pictured = show_ico != 0 || temperature.empty();
  state_->set_visible(pictured);
  degree_->set_visible(!pictured);
  // A code the skin has no picture for is shown as unknown.
  const bool known = code >= 0 && code <= kUnknownState;
  if (code == -1 || (show_ico != 0 && !known))
    state_->set_state(kUnknownState, false);
  else if (show_ico != 0)
    state_->set_state(static_cast<size_t>(code), false);
  else if (!temperature.empty())
    degree_->set_text(temperature);
  else
    state_->set_state(kUnknownState, false);
}

bool WeatherIcon::clicked() {
  install_dir_ = install_dir();
  log() << u"Try to launch weather inst_dir=" << install_dir_ << u"\n";
  if (!install_dir_.empty() && !start_program(install_dir_ + u"\\weather.exe", item_.applet))
    install_dir_.clear();
  refresh();
  return true;
}

}  // namespace lv
