// The counter icons: missed calls, unread e-mail, SMS and instant messages,
// and active tasks, each with the program its tap starts.
#include "device/launch.h"
#include "device/system_state.h"
#include "home/icons/icon_actions.h"
#include "home/icons/status_icons.h"

namespace lv {
namespace {

using L = LabelFrom;
using P = ParamFrom;

constexpr std::u16string_view kMessagingPath = u"%windows%/tmail.exe";

const IconKindSpec kPhone{u"PhoneIcon", u"Phone", L::language, P::none, true};
const IconKindSpec kEmail{u"EmailIcon", u"Email", L::language, P::none, true};
const IconKindSpec kSms{u"SmsIcon", u"Sms", L::language, P::none, true};
const IconKindSpec kMsn{u"MSNIcon", u"MSN", L::language, P::none, true};
const IconKindSpec kTasks{u"TasksIcon", u"", L::shortcut_name, P::shortcut, true};

}  // namespace

#define LV_COUNTER_ICON(Name, spec, count)                                                         \
  Name::Name(Properties& properties, const ItemRecord& item) : StateIcon(properties, item, spec) { \
    refresh();                                                                                     \
  }                                                                                                \
  void Name::refresh() {                                                                           \
    set_counter(count());                                                                          \
  }

LV_COUNTER_ICON(PhoneIcon, kPhone, missed_call_count)
LV_COUNTER_ICON(EmailIcon, kEmail, unread_email_count)
LV_COUNTER_ICON(SmsIcon, kSms, unread_sms_count)
LV_COUNTER_ICON(MSNIcon, kMsn, unread_im_count)
LV_COUNTER_ICON(TasksIcon, kTasks, active_task_count)

#undef LV_COUNTER_ICON

// Missed calls are shown by the maker's contacts program when it is there.
bool PhoneIcon::clicked() {
  const std::u16string friendface = missed_call_count() != 0 ? installed_friendface() : std::u16string();
  if (!friendface.empty())
    start_program(friendface, u"recents");
  else
    start_program(kPhonePath, u"");
  return true;
}

bool EmailIcon::clicked() {
  start_program(kMessagingPath, u"");
  return true;
}

// The maker's chat program takes the place of the SMS inbox when installed.
bool SmsIcon::clicked() {
  const std::u16string chatterly = installed_chatterly();
  if (!chatterly.empty())
    start_program(chatterly, u"");
  else
    start_program(kMessagingPath, u"-service \"SMS\"");
  return true;
}

bool MSNIcon::clicked() {
  if (!start_program(item_.shortcut, item_.applet)) show_bad_image();
  return true;
}

bool TasksIcon::clicked() {
  if (!start_program(item_.shortcut, lower_expanded(kPocketOutlookPath))) show_bad_image();
  return true;
}

}  // namespace lv
