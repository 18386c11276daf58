// The icons of the phone itself: battery, memory, clock and the screen's
// orientation.
#include <string>

#include "base/log.h"
#include "device/device_control.h"
#include "device/system_state.h"
#include "home/icons/icon_clock.h"
#include "home/icons/status_icons.h"
#include "skin/properties.h"
#include "ui/kinds.h"
#include "ui/multinode_element.h"
#include "ui/text_element.h"

namespace lv {
namespace {

// The battery's flag byte as the system reports it.
constexpr int kFlagCritical = 4;
constexpr int kFlagCharging = 8;

std::u16string ascii(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace

BatteryIcon::BatteryIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : StateIcon(properties, item, kind),
      bar_(&child_as<ProgressElement>(u"power_progress")),
      critical_(&part(u"critical")),
      critical_bar_(&child_as<ProgressElement>(u"power_progress_critical")),
      charging_(&part(u"charging")) {
  refresh();
}

// The flags are compared whole: a byte that combines bits (high and
// charging, 9) shows the plain bar.
void BatteryIcon::refresh() {
  const auto [level, flags] = battery_status();
  bar_->set_fraction(level);
  critical_bar_->set_fraction(level);
  charging_->set_visible(flags == kFlagCharging);
  bar_->set_visible(flags != kFlagCritical && flags != kFlagCharging);
  critical_->set_visible(flags == kFlagCritical);
  critical_bar_->set_visible(flags == kFlagCritical);
}

MemoryIcon::MemoryIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : StateIcon(properties, item, kind) {
  refresh();
}

void MemoryIcon::refresh() {
  const int percent = static_cast<int>(memory_usage().first * 100.0 + 1e-9);  // 0.29 must not read 28
  child_as<TextElement>(u"phys").set_text(ascii(std::to_string(percent)) + u"%");
}

ClockIcon::ClockIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : StateIcon(properties, item, kind),
      language_(&properties.language()),
      time_(&child_as<TextElement>(u"time")),
      alarm_text_(properties.text(u"ALARM_CLOCKS_ON")) {
  refresh();
}

// Each tick leaves the time it came at in the log.
void ClockIcon::on_icon_event(const DocumentEvent& event) {
  if (event.has(DocumentEvent::tick)) log() << icon_now().time_text(true) << u" time\n";
  StateIcon::on_icon_event(event);
}

// The badge holds a word, not a count.
void ClockIcon::refresh() {
  // As the lock screen shows it: in the language's format when it names one.
  time_->set_text(home_time_text(icon_now(), *language_));
  indicator().set_visible(alarm_set());
  indicator_text().set_text(alarm_text_);
}

ScreenIcon::ScreenIcon(Properties& properties, const ItemRecord& item, const IconKind& kind)
    : StateIcon(properties, item, kind), states_(&child_as<MultiNodeElement>(u"indicator_screen")) {
  refresh();
}

// 270 degrees is state 0, 90 degrees state 2, upright (either way) state 1.
void ScreenIcon::refresh() {
  switch (display_orientation()) {
    case 3:
      state_ = 0;
      break;
    case 1:
      state_ = 2;
      break;
    default:
      state_ = 1;
      break;
  }
  states_->set_state(static_cast<size_t>(state_), false);
}

// Each tap takes the next state; the turn follows the state taken.
bool ScreenIcon::clicked() {
  state_ = (state_ + 1) % 3;
  static constexpr int kDegrees[] = {0, 90, 270};
  set_display_orientation(kDegrees[state_]);
  states_->set_state(static_cast<size_t>(state_), false);
  return true;
}

}  // namespace lv
