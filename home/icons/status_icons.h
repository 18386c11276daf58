// The status and action icons: the phone state they show (read when built
// and on every tick of the document) and what a tap on them does. Their
// skin nodes, children, labels and saved parameters are the kinds table's.
#pragma once

#include <string>

#include "base/datetime.h"
#include "home/icons/kind_icon.h"

namespace lv {

class LanguageTable;
class MultiNodeElement;
class ProgressElement;
class TextElement;

// A kind that shows phone state: it reads it at the end of its
// construction and again on every tick, and ignores every other flag.
class StateIcon : public KindIcon {
 public:
  using KindIcon::KindIcon;
  void on_icon_event(const DocumentEvent& event) override;
  // Reads the phone's state and shows it.
  virtual void refresh() = 0;
};

// A count the row's reader gives (missed calls, unread e-mail, SMS and
// instant messages, active tasks) in the badge, hidden while it is 0.
class CounterIcon final : public StateIcon {
 public:
  CounterIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void refresh() override;
};

// A state the row's reader gives (the sound profile, the Bluetooth and
// Wi-Fi radios, the cradle) as the state of its one child, a "multinode".
// The state is read again after a tap, which may have changed it.
class MultiStateIcon final : public StateIcon {
 public:
  MultiStateIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void refresh() override;

 protected:
  bool clicked() override;

 private:
  MultiNodeElement* states_ = nullptr;
};

// Opens the help page of the user's language.
class HelpIcon final : public KindIcon {
 public:
  HelpIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);

 protected:
  bool clicked() override;

 private:
  std::u16string help_link_;
};

// The taps the kinds table names for kinds whose class leaves the tap to
// their row. False: the start failed.
namespace icon_taps {
// The settings applet the document keeps for the icon's type.
bool kind_applet(KindIcon& icon);
bool plus_menu(KindIcon& icon);
bool task_list(KindIcon& icon);
bool profile_menu(KindIcon& icon);
bool device_sleep(KindIcon& icon);
bool contacts(KindIcon& icon);
bool missed_calls(KindIcon& icon);
bool email(KindIcon& icon);
bool sms(KindIcon& icon);
bool instant_messages(KindIcon& icon);
bool tasks(KindIcon& icon);
bool switch_bluetooth(KindIcon& icon);
bool active_sync(KindIcon& icon);
}  // namespace icon_taps

// What the multi-state kinds read: the index of the state they show.
namespace icon_readers {
int profile();
int bluetooth();
int wifi();
int cradle();
}  // namespace icon_readers

// The share of memory in use, in percent.
class MemoryIcon final : public StateIcon {
 public:
  MemoryIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void refresh() override;
};

// The battery's bar, with its critical and charging forms.
class BatteryIcon final : public StateIcon {
 public:
  BatteryIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void refresh() override;

 private:
  ProgressElement* bar_ = nullptr;
  Element* critical_ = nullptr;
  ProgressElement* critical_bar_ = nullptr;
  Element* charging_ = nullptr;
};

// The time without seconds; the badge says when an alarm is set.
class ClockIcon final : public StateIcon {
 public:
  ClockIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void on_icon_event(const DocumentEvent& event) override;
  void refresh() override;

 private:
  const LanguageTable* language_ = nullptr;
  TextElement* time_ = nullptr;
  std::u16string alarm_text_;
};

// The network operator's name and the signal's bar.
class OperatorIcon final : public StateIcon {
 public:
  OperatorIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void refresh() override;

 private:
  ProgressElement* strength_ = nullptr;
  TextElement* name_ = nullptr;
  std::u16string no_service_;
};

// The screen's orientation in three states (0: 270 degrees, 1: upright,
// 2: 90 degrees); a tap turns it to the next state.
class ScreenIcon final : public StateIcon {
 public:
  ScreenIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void refresh() override;
  int state() const { return state_; }

 protected:
  bool clicked() override;

 private:
  MultiNodeElement* states_ = nullptr;
  int state_ = 1;
};

// The weather the companion weather program's daemon publishes; the icon
// starts the daemon when it is built and again after 30 minutes.
class WeatherIcon final : public StateIcon {
 public:
  static constexpr int kUnknownState = 48;

  WeatherIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void refresh() override;

 protected:
  bool clicked() override;

 private:
  void run_daemon_rule();
  TextElement* degree_ = nullptr;
  MultiNodeElement* state_ = nullptr;
  std::u16string install_dir_;
  DateTime last_daemon_start_;  // the zero date: never started
};

}  // namespace lv
