// The status and action icons: each kind's skin node, children, label and
// saved parameter, the phone state it shows (read when it is built and on
// every tick of the document) and what a tap on it does.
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

#define LV_ICON_KIND(Name)                                \
  class Name final : public KindIcon {                    \
   public:                                                \
    Name(Properties& properties, const ItemRecord& item); \
                                                          \
   protected:                                             \
    bool clicked() override;                              \
  };

// Not deletable; a tap asks the home screen for its plus menu.
LV_ICON_KIND(PlusIcon)
// Not deletable; a tap opens the running-task list.
LV_ICON_KIND(TaskIcon)
// A tap puts the phone to sleep.
LV_ICON_KIND(DeviceSleepIcon)
// A tap opens the Bluetooth settings applet.
LV_ICON_KIND(BluetoothIcon)
// The contacts program (the maker's, when installed).
LV_ICON_KIND(ContactsIcon)

#undef LV_ICON_KIND

// Opens the help page of the user's language.
class HelpIcon final : public KindIcon {
 public:
  HelpIcon(Properties& properties, const ItemRecord& item);

 protected:
  bool clicked() override;

 private:
  std::u16string help_link_;
};

#define LV_STATE_ICON_KIND(Name)                          \
  class Name final : public StateIcon {                   \
   public:                                                \
    Name(Properties& properties, const ItemRecord& item); \
    void refresh() override;                              \
                                                          \
   protected:                                             \
    bool clicked() override;                              \
  };

// Counters: missed calls, unread e-mail, SMS and instant messages, active tasks.
LV_STATE_ICON_KIND(PhoneIcon)
LV_STATE_ICON_KIND(EmailIcon)
LV_STATE_ICON_KIND(SmsIcon)
LV_STATE_ICON_KIND(MSNIcon)
LV_STATE_ICON_KIND(TasksIcon)
// The sound profile; a tap asks the home screen for the profile menu.
LV_STATE_ICON_KIND(ProfileIcon)
// The Bluetooth radio; a tap switches it.
LV_STATE_ICON_KIND(BluetoothStatusIcon)
LV_STATE_ICON_KIND(WifiIcon)
// Whether the phone sits in its cradle; a tap starts ActiveSync.
LV_STATE_ICON_KIND(ActiveSyncIcon)
LV_STATE_ICON_KIND(MemoryIcon)

#undef LV_STATE_ICON_KIND

// The battery's bar, with its critical and charging forms.
class BatteryIcon final : public StateIcon {
 public:
  BatteryIcon(Properties& properties, const ItemRecord& item);
  void refresh() override;

 protected:
  bool clicked() override;

 private:
  ProgressElement* bar_ = nullptr;
  Element* critical_ = nullptr;
  ProgressElement* critical_bar_ = nullptr;
  Element* charging_ = nullptr;
};

// The time without seconds; the badge says when an alarm is set.
class ClockIcon final : public StateIcon {
 public:
  ClockIcon(Properties& properties, const ItemRecord& item);
  void on_icon_event(const DocumentEvent& event) override;
  void refresh() override;

 protected:
  bool clicked() override;

 private:
  const LanguageTable* language_ = nullptr;
  TextElement* time_ = nullptr;
  std::u16string alarm_text_;
};

// The network operator's name and the signal's bar.
class OperatorIcon final : public StateIcon {
 public:
  OperatorIcon(Properties& properties, const ItemRecord& item);
  void refresh() override;

 protected:
  bool clicked() override;

 private:
  ProgressElement* strength_ = nullptr;
  TextElement* name_ = nullptr;
  std::u16string no_service_;
};

// The screen's orientation in three states (0: 270 degrees, 1: upright,
// 2: 90 degrees); a tap turns it to the next state.
class ScreenIcon final : public StateIcon {
 public:
  ScreenIcon(Properties& properties, const ItemRecord& item);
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

  WeatherIcon(Properties& properties, const ItemRecord& item);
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
