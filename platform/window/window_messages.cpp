// Message queues: posting, sending within and across processes, getting
// with filters, timers, and serving what other processes ask of this one.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "platform/clock.h"
#include "platform/diag.h"
#include "platform/keys.h"
#include "platform/screen/device_input.h"
#include "platform/window/edit_control.h"
#include "platform/window/window.h"
#include "platform/window/window_state.h"

namespace platform {
namespace detail {
namespace {

// A pair of zeros for first and last means no filter, so every message number passes. Otherwise
// both ends are inclusive, so first 0x100 and last 0x100 admit just that one number.
bool in_range(uint32_t message, uint32_t first, uint32_t last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Window 0 matches a message for any window, including thread messages, whose window is 0.
bool matches(const Message& m, WindowHandle window, uint32_t first, uint32_t last) {
  return (window == 0 || m.window == window) && in_range(m.message, first, last);
}

// Milliseconds until the time point, rounded up by one so a wait does not end just short of it:
// 4.7 ms left truncates to 4 and returns 5. Past or present times give 0, and the result is capped
// at 2^30 so it fits the int that poll takes.
int ms_until(Clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left + 1, 1 << 30));
}

using GiveUp = std::function<bool()>;

// How often a wait that may be given up looks at its condition.
constexpr int kGiveUpPollMs = 100;

// The time to wait next: until the deadline (-1: none), cut into slices
// when the wait may be given up; nullopt when the wait is over.
std::optional<int> next_wait(int timeout_ms, Clock::time_point deadline, const GiveUp& give_up) {
  // A negative timeout_ms means no limit. Callers then pass a deadline of now, which must not be
  // read as expired, so it is not looked at.
  int wait = timeout_ms < 0 ? -1 : ms_until(deadline);
  if (timeout_ms >= 0 && wait == 0) return std::nullopt;
  if (give_up) {
    // The condition is checked on every call, so a wait that may be given up comes back at least
    // every 100 ms. With timeout -1 it waits 100 at a time; with 250 ms left it waits 100, and
    // with 30 ms left it waits 30.
    if (give_up()) return std::nullopt;
    wait = wait < 0 ? kGiveUpPollMs : std::min(wait, kGiveUpPollMs);
  }
  return wait;
}

// The queue of the thread that owns a window of this process.
std::shared_ptr<ThreadQueue> queue_of(WindowHandle window) {
  // The record is read under state().mutex and only the shared_ptr leaves the lock, so a caller's
  // queue stays alive after the window is removed. A window being destroyed gives nullptr, so
  // nothing more is queued for it.
  std::lock_guard lock(state().mutex);
  const WindowRecord* r = find_local(window);
  return r && !r->destroying ? r->queue : nullptr;
}

// Requests arrive here on the I/O thread.
void on_request(Request&& request, std::shared_ptr<Connection> connection) {
  State& s = state();
  // Branches that do not keep the connection answer through this at once. Queued sends, typed text
  // and screenshots are answered later, when they are served.
  auto ack = [&](bool ok) {
    Reply r;
    r.ok = ok;
    connection->reply(r);
  };
  switch (request.kind) {
    case RequestKind::query: {
      // A query only asks whether the window is in this process's table and is not being
      // destroyed.
      ack(queue_of(request.window) != nullptr);
      return;
    }
    case RequestKind::post: {
      Message m;
      m.window = request.window;
      m.message = request.message;
      m.wparam = request.wparam;
      m.lparam = request.lparam;
      m.time = tick_count();
      // The post's time is this process's tick count on arrival, not the sender's.
      ack(post_local(m));
      return;
    }
    case RequestKind::send:
    case RequestKind::characters: {
      // Both are answered once handled: a send with its result, typed text
      // with whether a field took it (on the main thread, where fields live).
      const auto q = request.kind == RequestKind::send ? queue_of(request.window) : [&] {
        std::lock_guard lock(s.mutex);
        return s.main_queue;
      }();
      if (!q) {
        ack(false);
        return;
      }
      std::lock_guard lock(q->mutex);
      q->incoming.push_back({std::move(request), std::move(connection), nullptr});
      q->wake();
      return;
    }
    case RequestKind::pointer:
    case RequestKind::key:
    case RequestKind::foreground_changed:
    case RequestKind::phone_changed:
    case RequestKind::screenshot: {
      std::shared_ptr<ThreadQueue> q;
      {
        std::lock_guard lock(s.mutex);
        q = s.main_queue;
      }
      if (!q) {
        ack(false);
        return;
      }
      // Input and notices are acknowledged before they are queued, so the sender never waits for
      // their handling. A screenshot keeps its connection and goes to the idle list, which take
      // serves only when it finds nothing else.
      const bool idle = request.kind == RequestKind::screenshot;
      if (!idle) ack(true);  // taken: the order of arrival is the order of handling
      std::lock_guard lock(q->mutex);
      (idle ? q->idle : q->incoming)
          .push_back({std::move(request), idle ? std::move(connection) : nullptr, nullptr});
      q->wake();
      return;
    }
  }
}

// Runs on the I/O thread: a foreground change nobody announced (its process
// died) still reaches this process's windows. While a window of this process
// is in front, any other process taking the front tells it, so the next look
// can wait longer.
bool on_idle(const std::string& dir) {
  // Returns true when a change is queued for the main thread. Otherwise it returns false only when
  // the front window's high half is this process's id.
  const WindowHandle front = device_foreground(dir);
  if (front != state().known_foreground.load()) {
    queue_for_main_thread(RequestKind::foreground_changed);
    return true;
  }
  // The owning process id is the handle's high half.
  return front == 0 || static_cast<uint32_t>(front >> 32) != static_cast<uint32_t>(::getpid());
}

LResult serve_send(const Request& request) {
  // A copy-data send carries its payload as bytes in the request. A CopyData is rebuilt pointing
  // into request.data, which the caller keeps alive until the procedure returns.
  if (request.message == msg::copy_data && request.has_data) {
    CopyData data;
    data.tag = request.tag;
    data.size = static_cast<uint32_t>(request.data.size());
    data.data = request.data.data();
    return call_procedure(request.window, msg::copy_data, request.wparam, reinterpret_cast<LParam>(&data));
  }
  return call_procedure(request.window, request.message, request.wparam, request.lparam);
}

void serve_idle(ThreadQueue& q) {
  // The idle list is swapped out under the lock and served without it, so building a screenshot
  // reply does not hold the queue mutex. Items queued meanwhile wait for the next idle pass.
  std::deque<Incoming> items;
  {
    std::lock_guard lock(q.mutex);
    items.swap(q.idle);
  }
  for (auto& item : items) {
    // Only screenshots are handled here; an item without a connection is dropped.
    if (item.request.kind == RequestKind::screenshot && item.connection)
      item.connection->reply(screenshot_reply());
  }
}

// Waits for a reply on `fd`, serving this thread's incoming sends meanwhile.
std::optional<Reply> await_reply(int fd, int timeout_ms, const GiveUp& give_up) {
  // Each pass first serves sends queued for this thread. A send made to this thread while it
  // waits, such as the receiver calling back, is handled instead of being held up behind the
  // reply.
  const auto q = my_queue();
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    q->drain();
    serve_incoming(*q);
    pollfd fds[2] = {{fd, POLLIN, 0}, {q->event_fd, POLLIN, 0}};
    const auto wait = next_wait(timeout_ms, deadline, give_up);
    if (!wait) return std::nullopt;
    // poll watches both the reply socket and the queue's event fd; EINTR just goes round again.
    const int ready = ::poll(fds, 2, *wait);
    if (ready < 0 && errno != EINTR) return std::nullopt;
    // The event was seen but not read, so signalled is set and the queue's next wait looks at the
    // queue instead of sleeping.
    if (fds[1].revents & POLLIN) q->signalled.store(true);
    // Any event on the socket, a hang-up included, ends the wait. A frame is read with its own
    // 5000 ms limit, and one that cannot be read or decoded yields nullopt.
    if (fds[0].revents) {
      std::vector<uint8_t> body;
      Reply reply;
      if (!read_frame(fd, body, 5000) || !decode(body, reply)) return std::nullopt;
      return reply;
    }
  }
}

std::optional<LResult> remote_send(WindowHandle window, uint32_t message, WParam wparam, LParam lparam,
                                   int timeout_ms, const GiveUp& give_up) {
  // A window whose process is no longer alive fails before any connection is made.
  const auto process = live_process(process_of(window));
  if (!process) return std::nullopt;
  Request request;
  request.kind = RequestKind::send;
  request.window = window;
  request.message = message;
  request.wparam = wparam;
  request.lparam = lparam;
  // A CopyData pointer means nothing in another process, so its bytes go into the request and
  // lparam is cleared. Payloads over half of kMaxFrame are refused, and a null data pointer sends
  // an empty payload with has_data set.
  if (message == msg::copy_data && lparam) {
    const auto* data = reinterpret_cast<const CopyData*>(lparam);
    if (data->size > kMaxFrame / 2) {
      diag("window system", "copy-data payload too large to send");
      return std::nullopt;
    }
    request.has_data = true;
    request.tag = data->tag;
    request.lparam = 0;
    const auto* bytes = static_cast<const uint8_t*>(data->data);
    if (bytes) request.data.assign(bytes, bytes + data->size);
  }
  // Each send opens one connection, closed on every path after the write. A result exists only
  // when a reply arrived and says ok.
  const int fd = connect_to(*process);
  if (fd < 0) return std::nullopt;
  std::optional<LResult> result;
  if (write_frame(fd, encode(request))) {
    if (const auto reply = await_reply(fd, timeout_ms, give_up); reply && reply->ok) result = reply->result;
  }
  ::close(fd);
  return result;
}

std::optional<LResult> local_send(const std::shared_ptr<ThreadQueue>& target, WindowHandle window,
                                  uint32_t message, WParam wparam, LParam lparam, int timeout_ms,
                                  const GiveUp& give_up) {
  // The call object is shared with the target's queue, so it stays valid if this side gives up. A
  // call that timed out can still run later, and its result is then never read.
  const auto me = my_queue();
  auto call = std::make_shared<LocalCall>();
  call->window = window;
  call->message = message;
  call->wparam = wparam;
  call->lparam = lparam;
  // waiter lets the serving thread wake this one once done is stored.
  call->waiter = me;
  {
    std::lock_guard lock(target->mutex);
    target->incoming.push_back({Request{}, nullptr, call});
    target->wake();
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    // done is checked both before and after serving this thread's own incoming items, since
    // serving can take long and the target may finish meanwhile. Serving also lets the target send
    // back to this thread without the two waiting on each other.
    me->drain();
    if (call->done.load()) return call->result;
    serve_incoming(*me);
    if (call->done.load()) return call->result;
    const auto wait = next_wait(timeout_ms, deadline, give_up);
    if (!wait) return std::nullopt;
    me->wait(*wait);
  }
}

// Window 0 fails, and a window of another process goes over a connection. A window of this thread
// is called directly, with no queue and no timeout. A window of another thread of this process
// goes through local_send, and timeout -1 means no limit.
std::optional<LResult> send_impl(WindowHandle window, uint32_t message, WParam wparam, LParam lparam,
                                 int timeout_ms, const GiveUp& give_up = {}) {
  if (window == 0) return std::nullopt;
  if (process_of(window) != this_process())
    return remote_send(window, message, wparam, lparam, timeout_ms, give_up);
  const auto target = queue_of(window);
  if (!target) return std::nullopt;
  if (target == my_queue()) return call_procedure(window, message, wparam, lparam);
  return local_send(target, window, message, wparam, lparam, timeout_ms, give_up);
}

// The first window of this thread that waits for its paint message.
WindowHandle invalid_window(const ThreadQueue& q, WindowHandle filter) {
  // Picks, among this queue's invalid windows that are not being destroyed (just filter when it is
  // nonzero), the earliest created one whose own visible flag and every ancestor's are set. It
  // gives 0 when there is none.
  State& s = state();
  std::lock_guard lock(s.mutex);
  WindowHandle best = 0;
  uint64_t best_serial = UINT64_MAX;
  for (const auto& [h, r] : s.windows) {
    if (r->queue.get() != &q || !r->invalid || r->destroying || (filter && h != filter)) continue;
    bool shown = true;
    // The walk stops at a parent not found in the table, which counts as shown.
    for (const WindowRecord* w = r.get(); w; w = w->parent ? find_local(w->parent) : nullptr)
      shown &= w->visible;
    if (shown && r->serial < best_serial) {
      best = h;
      best_serial = r->serial;
    }
  }
  return best;
}

// quit is kept apart from message so get_message can return false for it while peek_message
// returns true.
enum class Take { message, quit, none };

// Looks in this order: posted messages matching the filter, the quit flag, a paint for an invalid
// window, the earliest due timer, then idle work. With block the thread then sleeps until a wake
// or the next wanted timer, and starts over.
Take take(Message& out, WindowHandle window, uint32_t first, uint32_t last, bool remove, bool block) {
  const auto queue = my_queue();
  ThreadQueue& q = *queue;
  for (;;) {
    q.drain();
    serve_incoming(q);
    // -1 means no timer bounds the sleep.
    int wait = -1;
    {
      std::unique_lock lock(q.mutex);
      const auto it = std::find_if(q.posted.begin(), q.posted.end(),
                                   [&](const Message& m) { return matches(m, window, first, last); });
      if (it != q.posted.end()) {
        out = *it;
        // Without remove the message stays queued, so the same one comes back on the next look;
        // last_time still follows it.
        if (remove) q.posted.erase(it);
        q.last_time = out.time;
        return Take::message;
      }
      if (q.quit && in_range(msg::quit, first, last)) {
        out = Message{0, msg::quit, static_cast<WParam>(q.quit_code), 0, tick_count(), {}};
        // The quit message is rebuilt from the flag on each look, and removing it clears the flag.
        if (remove) q.quit = false;
        q.last_time = out.time;
        return Take::quit;
      }
    }
    if (in_range(msg::paint, first, last)) {
      if (const WindowHandle w = invalid_window(q, window)) {
        // Paint is made from the window's invalid flag and is never queued, so remove has nothing
        // to take. It comes back on every look while the window stays invalid.
        out = Message{w, msg::paint, 0, 0, tick_count(), {}};
        q.last_time = out.time;
        return Take::message;
      }
    }
    {
      std::unique_lock lock(q.mutex);
      const auto now = Clock::now();
      const bool timers_wanted = in_range(msg::timer, first, last);
      TimerEntry* due = nullptr;
      // With a window filter, other windows' timers are neither returned nor counted toward the
      // sleep. Timers not yet due shorten the sleep only when timer messages are wanted.
      for (auto& t : q.timers) {
        if (window && t.window != window) continue;
        if (t.due <= now) {
          if (!due || t.due < due->due) due = &t;
        } else if (timers_wanted) {
          const int until = ms_until(t.due);
          wait = wait < 0 ? until : std::min(wait, until);
        }
      }
      if (due && timers_wanted) {
        out = Message{due->window, msg::timer, due->id, 0, tick_count(), {}};
        // Taking a timer reschedules it one interval from now, not from when it was due, so missed
        // ticks do not arrive in a burst. A peek leaves it due.
        if (remove) due->due = now + std::chrono::milliseconds(due->interval_ms);
        q.last_time = out.time;
        return Take::message;
      }
      // Idle work runs only when nothing above was found. The lock is released first because
      // serve_idle takes the queue mutex itself.
      if (!q.idle.empty()) {
        lock.unlock();
        serve_idle(q);
        continue;
      }
    }
    if (!block) return Take::none;
    q.wait(wait);
  }
}

}  // namespace

// Each item is taken under the lock and handled after the lock is released, since window
// procedures are never called with a lock held. Items queued during handling are served in the
// same call.
void serve_incoming(ThreadQueue& q) {
  for (;;) {
    Incoming item;
    {
      std::lock_guard lock(q.mutex);
      if (q.incoming.empty()) return;
      item = std::move(q.incoming.front());
      q.incoming.pop_front();
    }
    if (item.local) {
      item.local->result =
          call_procedure(item.local->window, item.local->message, item.local->wparam, item.local->lparam);
      // The result is written before done is set, so a waiter that sees done reads the finished
      // result.
      item.local->done.store(true);
      item.local->waiter->wake();
      continue;
    }
    const Request& r = item.request;
    switch (r.kind) {
      case RequestKind::send: {
        // A sender that gave up waiting (its time-out, a stop) was told the
        // message was not taken; running it now would contradict that.
        if (item.connection && item.connection->abandoned()) {
          diag("window system", "dropped a message whose sender stopped waiting");
          break;
        }
        Reply reply;
        reply.ok = true;
        reply.result = serve_send(r);
        if (item.connection) item.connection->reply(reply);
        break;
      }
      case RequestKind::pointer:
        // Injected input is routed here, on the main thread, in the order it arrived.
        route_pointer(static_cast<int>(r.action), r.x, r.y);
        break;
      case RequestKind::key:
        check_planted_fault(static_cast<uint32_t>(r.wparam), (r.action & 1) != 0);
        // Bit 0 of action tells that the key went down.
        route_key(static_cast<uint32_t>(r.wparam), (r.action & 1) != 0, r.window, static_cast<int>(r.extra),
                  r.message);
        break;
      case RequestKind::foreground_changed:
        refresh_activation();
        break;
      case RequestKind::phone_changed:
        phone_changed();
        break;
      case RequestKind::characters: {
        Reply reply;
        // The payload is UTF-16 code units stored as bytes, so 6 bytes give 3 characters; an odd
        // last byte is ignored.
        reply.ok = route_characters(
            std::u16string(reinterpret_cast<const char16_t*>(r.data.data()), r.data.size() / 2), true);
        if (item.connection) item.connection->reply(reply);
        break;
      }
      default:
        break;
    }
  }
}

// Fails when the window is not in this process's table or is being destroyed.
bool post_local(const Message& m) {
  const auto q = queue_of(m.window);
  if (!q) return false;
  std::lock_guard lock(q->mutex);
  q->posted.push_back(m);
  q->wake();
  return true;
}

void register_process() {
  // on_request and on_idle are the handlers given for the I/O thread.
  ensure_registered(on_request, on_idle);
}

// Notices go to incoming with no connection, so serve_incoming handles them without replying. With
// no main queue the notice is dropped.
void queue_for_main_thread(RequestKind kind) {
  State& s = state();
  std::shared_ptr<ThreadQueue> q;
  {
    std::lock_guard lock(s.mutex);
    q = s.main_queue;
  }
  if (!q) return;
  Request r;
  r.kind = kind;
  std::lock_guard lock(q->mutex);
  q->incoming.push_back({std::move(r), nullptr, nullptr});
  q->wake();
}

void queue_phone_change() {
  queue_for_main_thread(RequestKind::phone_changed);
}

}  // namespace detail

using namespace detail;

bool post_message(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  Message m{window, message, wparam, lparam, tick_count(), {}};
  // Window 0 posts to the calling thread's own queue.
  if (window == 0) {
    const auto q = my_queue();
    std::lock_guard lock(q->mutex);
    q->posted.push_back(m);
    q->wake();
    return true;
  }
  if (process_of(window) == this_process()) return post_local(m);
  Request request;
  request.kind = RequestKind::post;
  request.window = window;
  request.message = message;
  request.wparam = wparam;
  request.lparam = lparam;
  // A window of another process is posted through a request that waits up to 1000 ms for its
  // acknowledgement.
  const auto reply = call(process_of(window), request, 1000);
  return reply && reply->ok;
}

bool post_thread_message(uint32_t message, WParam wparam, LParam lparam) {
  return post_message(0, message, wparam, lparam);
}

void post_quit_message(int exit_code) {
  const auto q = my_queue();
  std::lock_guard lock(q->mutex);
  q->quit = true;
  q->quit_code = exit_code;
  q->wake();
}

LResult send_message(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  // There is no time limit. Any failure, such as an unknown window or a lost connection, returns
  // 0, the same as a procedure's 0 result.
  return send_impl(window, message, wparam, lparam, -1).value_or(0);
}

std::optional<LResult> send_message_timeout(WindowHandle window, uint32_t message, WParam wparam,
                                            LParam lparam, uint32_t timeout_ms, const GiveUp& give_up) {
  // timeout_ms is capped at 2^30 so the int stays non-negative, because a negative value would
  // mean no limit.
  return send_impl(window, message, wparam, lparam,
                   static_cast<int>(std::min<uint32_t>(timeout_ms, 1u << 30)), give_up);
}

bool get_message(Message& out, WindowHandle window, uint32_t first, uint32_t last) {
  // Blocks until something is found; it returns false only for the quit message, which is still
  // written to out.
  return take(out, window, first, last, true, true) == Take::message;
}

bool peek_message(Message& out, WindowHandle window, uint32_t first, uint32_t last, bool remove) {
  // True for a quit message as well.
  return take(out, window, first, last, remove, false) != Take::none;
}

bool wait_message(uint32_t timeout_ms) {
  // Looks at the queue without removing anything, and sleeps in slices of at most 10 ms. A timeout
  // of 0 makes a single look.
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  Message m;
  for (;;) {
    if (take(m, 0, 0, 0, false, false) != Take::none) return true;
    const int wait = ms_until(deadline);
    if (wait == 0) return false;
    my_queue()->wait(std::min(wait, 10));
  }
}

bool translate_message(const Message& message) {
  if (message.message != msg::key_down) return false;
  const auto key = static_cast<uint32_t>(message.wparam);
  char16_t c = 0;
  bool shift = false;
  {
    std::lock_guard lock(state().mutex);
    shift = state().key_down[vk::shift];
  }
  // Key codes 0x41 to 0x5A keep their code with shift and gain 0x20 without it, so 0x41 becomes
  // 0x61 unshifted. Codes 0x30 to 0x39 keep their code whatever the shift.
  if (key >= 0x41 && key <= 0x5A) {
    c = static_cast<char16_t>(shift ? key : key + 0x20);
  } else if (key >= 0x30 && key <= 0x39) {
    c = static_cast<char16_t>(key);
  } else if (key >= vk::numpad0 && key <= vk::numpad0 + 9) {
    c = static_cast<char16_t>(u'0' + (key - vk::numpad0));
  } else {
    switch (key) {
      case vk::space:
        c = u' ';
        break;
      case vk::enter:
        c = u'\r';
        break;
      case vk::back:
        c = 8;
        break;
      case vk::escape:
        c = 0x1B;
        break;
      case vk::tab:
        c = u'\t';
        break;
      case vk::multiply:
      case vk::star:
        c = u'*';
        break;
      case vk::pound:
        c = u'#';
        break;
      case vk::add:
        c = u'+';
        break;
      case vk::subtract:
        c = u'-';
        break;
      case vk::decimal:
        c = u'.';
        break;
      case vk::divide:
        c = u'/';
        break;
      default:
        return false;
    }
  }
  // The character goes to the queue of the window's thread; false for a window not found here.
  const auto q = queue_of(message.window);
  if (!q) return false;
  std::lock_guard lock(q->mutex);
  // Ahead of everything queued, so the character comes before the key's release.
  q->posted.push_front(
      Message{message.window, msg::character, c, message.lparam, message.time, message.point});
  q->wake();
  return true;
}

LResult dispatch_message(const Message& message) {
  // Thread messages have no procedure and give 0.
  if (message.window == 0) return 0;
  return call_procedure(message.window, message.message, message.wparam, message.lparam);
}

uint32_t message_time() {
  return my_queue()->last_time;
}

uint64_t set_timer(WindowHandle window, uint64_t id, uint32_t interval_ms) {
  // Id 0 is refused with 0, and an interval of 0 becomes 1 ms. Setting an existing window and id
  // pair restarts it from now with the new interval rather than adding a second entry.
  if (id == 0) return 0;
  const auto q = queue_of(window);
  if (!q) return 0;
  std::lock_guard lock(q->mutex);
  const auto due = Clock::now() + std::chrono::milliseconds(std::max<uint32_t>(interval_ms, 1));
  for (auto& t : q->timers) {
    if (t.window == window && t.id == id) {
      t.interval_ms = std::max<uint32_t>(interval_ms, 1);
      t.due = due;
      // The wake makes a thread blocked in take recompute its sleep for the new due time.
      q->wake();
      return id;
    }
  }
  q->timers.push_back({window, id, std::max<uint32_t>(interval_ms, 1), due});
  q->wake();
  return id;
}

bool kill_timer(WindowHandle window, uint64_t id) {
  const auto q = queue_of(window);
  if (!q) return false;
  std::lock_guard lock(q->mutex);
  // True when at least one entry matched.
  return std::erase_if(q->timers, [&](const TimerEntry& t) { return t.window == window && t.id == id; }) > 0;
}

}  // namespace platform
