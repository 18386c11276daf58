/*
 * set_active marks an object busy and counts it. notify queues it from any thread and posts a
 * ready message, and process_actives pops the queue under the lock and calls RunL outside it.
 * Timers are kept in start order: check_timers notifies those that are due and arms the window
 * timer for the nearest remaining delay. Cancel waits until the object is in the ready queue and
 * takes it out there, so RunL is not called.
 */
#include "base/active.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/fatal.h"

namespace lv {
namespace {

// Ids start at 1 and appear only in error reports.
std::atomic<uint32_t> next_active_id{1};

std::u16string number(int64_t value) {
  const std::string text = std::to_string(value);
  return std::u16string(text.begin(), text.end());
}

CActiveScheduler& current_scheduler(std::u16string_view place) {
  CActiveScheduler* scheduler = CActiveScheduler::instance();
  if (!scheduler) fatal_report(place, u"no active scheduler");
  return *scheduler;
}

// Ticks wrap after 49.7 days: compare them by signed difference.
int64_t ticks_until(uint32_t due, uint32_t now) {
  // For example, due 5 with now 0xFFFFFFFB gives 10 ms ahead, where an unsigned comparison would
  // call it long past.
  return static_cast<int32_t>(due - now);
}

}  // namespace

CActive::CActive() : id_(next_active_id.fetch_add(1)) {}

CActive::~CActive() {
  if (is_active())
    fatal_report(u"CActive::~CActive()", u"Active object " + number(id_) + u" is already active");
}

void CActive::Cancel() {
  if (is_active()) current_scheduler(u"CActive::Cancel()").Cancel(*this);
}

CActiveScheduler::CActiveScheduler(std::unique_ptr<SchedulerWindow> window) : window_(std::move(window)) {}

CActiveScheduler::~CActiveScheduler() {
  const int count = active_counter_.load();
  if (count != 0)
    fatal_report(u"", u"Some active objects still live while scheduler is terminating active_counter=" +
                          number(count));
  window_->stop_timer();
}

void CActiveScheduler::set_active(CActive& object) {
  if (object.is_active())
    fatal_report(u"CActiveScheduler::set_active()", u"Object " + number(object.id()) + u" is already active");
  // Set here, the flag is cleared again only in process_actives or take_from_ready_queue.
  object.active_.store(true, std::memory_order_release);
  ++active_counter_;
}

void CActiveScheduler::notify(CActive& object) {
  if (!object.is_active())
    fatal_report(u"CActiveScheduler::notify()", u"Active object " + number(object.id()) + u" is not active");
  {
    const std::lock_guard guard(lock_);
    ready_.push_back(&object);
  }
  window_->post_ready();  // on every notify: there may be more messages than entries
}

void CActiveScheduler::process_actives() {
  for (;;) {
    CActive* object = nullptr;
    {
      const std::lock_guard guard(lock_);
      // The lock is held only for the pop, so RunL can call notify without deadlocking on this
      // mutex.
      if (ready_.empty()) return;
      object = ready_.front();
      ready_.pop_front();
    }
    if (!object->is_active())
      fatal_report(u"CActiveScheduler::process_actives()",
                   u"Active object " + number(object->id()) + u" is not marked active");
    // Cleared before RunL, so RunL may start the object again.
    object->active_.store(false, std::memory_order_release);
    --active_counter_;
    object->RunL();
  }
}

bool CActiveScheduler::take_from_ready_queue(CActive& object) {
  const std::lock_guard guard(lock_);
  const auto it = std::find(ready_.begin(), ready_.end(), &object);
  if (it == ready_.end()) return false;
  ready_.erase(it);
  object.active_.store(false, std::memory_order_release);
  --active_counter_;
  return true;
}

void CActiveScheduler::Cancel(CActive& object) {
  if (!object.is_active()) return;
  // DoCancel must make the object complete. The loop then consumes ready messages until notify has
  // queued the object, and takes it out there.
  object.DoCancel();
  bool took_ready_message = false;
  while (!take_from_ready_queue(object)) {
    window_->wait_ready();
    took_ready_message = true;
  }
  // The ready messages taken while waiting belonged to the other ready
  // objects too: make sure they still run.
  if (took_ready_message) window_->post_ready();
}

void CActiveScheduler::add_timer(TimerActive& timer) {
  timers_.push_back(&timer);
}

void CActiveScheduler::check_timers() {
  window_->stop_timer();
  const uint32_t now = window_->now();
  int64_t nearest = kNoTimerDelay;
  // Notified timers leave the list before notify, in start order.
  std::vector<TimerActive*> due;
  std::erase_if(timers_, [&](TimerActive* timer) {
    const int64_t delay = ticks_until(timer->due_, now);
    // Due means at most 0 ms ahead. For example, due equal to now gives 0 and is notified.
    if (delay < 1) {
      due.push_back(timer);
      return true;
    }
    nearest = std::min(nearest, delay);
    return false;
  });
  for (TimerActive* timer : due) notify(*timer);
  // With no timers left, or only delays of kNoTimerDelay or more, the window timer stays stopped.
  if (nearest < kNoTimerDelay) window_->start_timer(static_cast<uint32_t>(nearest));
}

uint32_t timer_milliseconds(double seconds) {
  // The largest delay the signed tick difference still sees as ahead.
  constexpr double kMax = static_cast<double>(std::numeric_limits<int32_t>::max());
  // Adding 0.5 and truncating rounds: 0.0004 s gives 0 ms, and 0.0016 s gives 2 ms.
  const double ms = seconds * 1000.0 + 0.5;
  if (!(ms >= 0.0)) return 0;  // negative or NaN
  // Capped at 2147483647 ms, so ticks_until still sees the due time as ahead.
  if (ms >= kMax) return static_cast<uint32_t>(kMax);
  return static_cast<uint32_t>(ms);
}

void TimerActive::RunL() {
  owner_.listener_.on_timer(owner_);
}

void TimerActive::DoCancel() {
  // Make it due now: check_timers notifies it at once and Cancel then finds
  // it in the ready queue, so on_timer is never called.
  CActiveScheduler& scheduler = current_scheduler(u"Timer::cancel");
  due_ = scheduler.now();
  scheduler.check_timers();
}

Timer::Timer(TimerListener& listener) : listener_(listener), timer_(std::make_unique<TimerActive>(*this)) {}

Timer::~Timer() {
  // Cancelling first takes the TimerActive out of the timer list and the ready queue before it is
  // freed.
  cancel();
  timer_.reset();
}

void Timer::start(double seconds) {
  CActiveScheduler& scheduler = current_scheduler(u"Timer::start");
  cancel();
  // The unsigned addition wraps along with the tick count, which is what ticks_until expects.
  timer_->due_ = scheduler.now() + timer_milliseconds(seconds);
  // The timer is marked active and listed before check_timers, which notifies it at once for a
  // zero delay.
  scheduler.set_active(*timer_);
  scheduler.add_timer(*timer_);
  scheduler.check_timers();
}

void Timer::cancel() {
  timer_->Cancel();
}

bool Timer::is_running() const {
  return timer_->is_active();
}

}  // namespace lv
