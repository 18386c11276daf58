#include "home/lock_screen.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "base/datetime.h"
#include "base/log.h"
#include "home/icons/icon_clock.h"
#include "platform/clock.h"
#include "platform/queue/message_queue.h"
#include "skin/language.h"
#include "skin/properties.h"
#include "ui/text_element.h"

namespace lv {

namespace {

constexpr std::u16string_view kQueueName = u"NELM/Lumivale";
constexpr uint32_t kWriteTimeoutMs = 1000;

TextElement& require_text(Element& parent, std::u16string_view id) {
  Element& e = parent.require_child(id);
  auto* text = dynamic_cast<TextElement*>(&e);
  return text ? *text : throw std::runtime_error("lock panel part is not a text");
}

std::u16string number_text(size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// The language's words for the date ("LONG_DATE", "MONTH_1" to "MONTH_12",
// "DAY_NAME_0" to "DAY_NAME_6" from Monday), so that the date reads in the
// program's language rather than the device's; a language without
// "LONG_DATE" keeps the regional date.
// These keys are optional: only a language whose dates differ names them.
constexpr std::u16string_view kLongDateKey = u"LONG_DATE";
constexpr std::u16string_view kMonthKey = u"MONTH_";       // + 1 to 12
constexpr std::u16string_view kDayNameKey = u"DAY_NAME_";  // + 0 (Monday) to 6

std::optional<DateWords> language_date_words(const LanguageTable& language) {
  if (!language.has(kLongDateKey)) return std::nullopt;
  DateWords words;
  words.long_date = language.text_or(kLongDateKey, u"");
  for (size_t i = 0; i < words.months.size(); ++i)
    words.months[i] = language.text_or(std::u16string(kMonthKey) + number_text(i + 1), u"");
  for (size_t i = 0; i < words.days.size(); ++i)  // Sunday first, the keys from Monday
    words.days[(i + 1) % 7] = language.text_or(std::u16string(kDayNameKey) + number_text(i), u"");
  return words;
}

}  // namespace

LockScreen::LockScreen(LockHost& host, Properties& properties, Element& root)
    : host_(host), properties_(properties) {
  bind(root);
}

void LockScreen::bind(Element& root) {
  root_ = &root;
  panel_ = &root.require_child(u"lockpanel");
  time_ = &require_text(*panel_, u"time");
  month_year_ = &require_text(*panel_, u"monthyear");
  slider_ = dynamic_cast<ButtonElement*>(&panel_->require_child(u"slider"));
  if (!slider_) throw std::runtime_error("lock panel slider is not a button");
  text_ = &require_text(*panel_, u"text");
  slider_->set_listener(this);
  text_->set_text(properties_.text(u"SLIDE_TO_UNLOCK"));
  start_x_ = current_x_ = slider_->border_min().x;
  armed_ = false;
  panel_->set_visible(false);
}

bool LockScreen::locked() const {
  return panel_->visible();
}

void LockScreen::lock(bool on) {
  log() << u"LockScreen status lock " << enabled_ << u"\n";
  if (enabled_) {
    log() << u"lock value=" << on << u"\n";
    host_.on_lock_changing(on);
    panel_->set_visible(on);
    start_x_ = current_x_ = slider_->border_min().x;
    armed_ = false;
    show_hint();
    host_.on_lock_changed(on);
    refresh_lock_texts();
  }
  if (on) {
    log() << u"MESSAGE_RUNLOCKDONE\n";
    post_lock_message(kLockedMessage);
  } else {
    log() << u"queue create\n";
    log() << u"queue write\n";
    post_lock_message(kUnlockedMessage);
  }
}

void LockScreen::on_lock_state_changed() {
  log() << u"LockScreen status update " << enabled_ << u"\n";
  if (!enabled_) {
    log() << u"queue create\n";
    log() << u"queue write\n";
    post_lock_message(kUnlockedMessage);
  }
  refresh_lock_texts();
  if (panel_->visible() && current_x_ != start_x_) move_slider(start_x_);
}

void LockScreen::refresh_lock_texts() {
  if (!panel_->visible()) return;
  const DateTime now = DateTime::now();
  time_->set_text(home_time_text(now, properties_.language()));
  const std::optional<DateWords> words = language_date_words(properties_.language());
  month_year_->set_text(words ? now.date_text(*words) : now.date_text(true));
}

void LockScreen::tick() {
  if (!panel_->visible() || slider_->pressed() || current_x_ <= start_x_) return;
  move_slider(std::max(start_x_, current_x_ - kSpringStep));
}

void LockScreen::set_keypad_hint(bool on) {
  keypad_hint_ = on;
  if (!armed_) show_hint();
}

void LockScreen::show_hint() {
  text_->set_text(keypad_hint_ ? properties_.text_or(u"KEYS_TO_UNLOCK", u"Left key, then *")
                               : properties_.text(u"SLIDE_TO_UNLOCK"));
}

void LockScreen::key_event(const KeyEvent& event) {
  if (!event.down || !panel_->visible()) return;
  if (event.code == key_soft_left) {
    armed_ = true;
    text_->set_text(properties_.text_or(u"PRESS_STAR_TO_UNLOCK", u"Now press *"));
    return;
  }
  const bool unlock = armed_ && event.code == key_star;
  armed_ = false;
  show_hint();
  if (unlock) lock(false);
}

bool LockScreen::post_lock_message(uint8_t message) {
  log() << u"create write_queue begin\n";
  platform::MsgQueueOptions options;  // 20 bytes, no flags, 10 messages of 274 bytes, writing
  auto queue = platform::MessageQueue::create(kQueueName, options);
  if (!queue) {
    log() << u"create write_queue end false CreateMsgQueue\n";
    return false;
  }
  log() << u"create write_queue end true\n";
  log() << u"write_message begin " << static_cast<int>(message) << u"\n";
  const std::array<uint8_t, 1> bytes{message};
  // With no reader the write fails at once instead of waiting a second.
  if (queue->write(bytes, kWriteTimeoutMs) != platform::QueueResult::ok) {
    log() << u"write_message end false WriteMsgQueue\n";
    return false;
  }
  log() << DateTime::now().time_text(true) << u" write_message end true\n";
  return true;
}

Point LockScreen::on_drag(ButtonElement& button, Point, Point delta) {
  if (&button != slider_ || current_x_ < start_x_) return {};
  const int32_t before = current_x_;
  move_slider(std::max(start_x_, current_x_ + delta.x));
  // The track ends where the slider's right edge meets the form's width
  // less the slider's own right border.
  const int32_t right = root_x(*slider_) + (current_x_ - before) + slider_->width();
  if (right >= root_->width() - slider_->border_max().x) {
    move_slider(start_x_);
    lock(false);
    log() << u"remove_modal_form done\n";
    return {};
  }
  // Pointer positions are screen positions: the finger's own travel is the
  // next delta, whatever the slider did.
  return {};
}

void LockScreen::move_slider(int32_t x) {
  current_x_ = x;
  slider_->set_borders({x, slider_->border_min().y}, slider_->border_max());
  slider_->invalidate_layout();
  slider_->mark_dirty();
}

int32_t LockScreen::root_x(const Element& element) {
  // Layout places elements in the root's coordinates.
  return element.x();
}

}  // namespace lv
