/*
 * Implements message queues shared across processes as a folder of host files guarded by flock
 * locks. Every step on a queue first takes an exclusive lock on the folder's lock file through
 * QueueLock, then reads, changes and rewrites the whole messages file with the queue_store
 * helpers. Each open handle holds a shared lock on the users file, and each reader handle one on
 * the readers file. A non-blocking exclusive attempt on these files therefore tells create and the
 * destructor whether this is the first or last handle, and tells writers whether any reader is
 * left. Waiting reads and writes retry every 5 ms until their deadline.
 */
#include "platform/queue/message_queue.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/name_hash.h"
#include "platform/queue/queue_store.h"
#include "platform/run_folder.h"
#include "platform/unicode.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Empty when run_folder is empty; create then returns null and has_reader returns false.
std::string queue_folder(std::u16string_view name) {
  const std::string dir = run_folder();
  if (dir.empty()) return {};
  return (fs::path(dir) / "queue" / named_object_file(name)).string();
}

// Retries only when a signal interrupted the wait (EINTR); any other error returns false. On a
// descriptor that already holds a lock, the call converts that lock.
bool lock_retrying(int fd, int operation) {
  while (::flock(fd, operation) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Creates the file when it is missing, so a fresh folder gets its lock, users and readers files on
// first use.
int open_file(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// Holds the queue's lock file for one step.
class QueueLock {
 public:
  // Blocks until no other open descriptor of the lock file holds it, and unlocks when the scope
  // ends. Callers therefore keep their file work inside a braced block and sleep outside it.
  explicit QueueLock(int fd) : fd_(fd) { lock_retrying(fd_, LOCK_EX); }
  ~QueueLock() { ::flock(fd_, LOCK_UN); }
  QueueLock(const QueueLock&) = delete;
  QueueLock& operator=(const QueueLock&) = delete;

 private:
  int fd_;
};

// True when nobody holds a shared lock on `path`.
bool nobody_holds(const std::string& path) {
  // A missing file means no reader ever opened the queue, so it counts as free.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  // flock locks belong to each open file description, so this fresh descriptor conflicts with the
  // shared lock of every handle, this process's own included. A lock gained here is dropped by the
  // close below.
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace

struct MessageQueue::State {
  std::string folder;
  int lock_fd = -1;    // serialises every step on the queue
  int users_fd = -1;   // shared while this handle is open
  int reader_fd = -1;  // shared while this handle reads
  // Closing the descriptors releases their flock locks, which is how a handle stops counting as a
  // user or a reader.
  ~State() {
    for (int fd : {lock_fd, users_fd, reader_fd})
      if (fd >= 0) ::close(fd);
  }
  std::string messages_file() const { return folder + "/messages"; }
  std::string readers_file() const { return folder + "/readers"; }
};

MessageQueue::MessageQueue(std::unique_ptr<State> state, const MsgQueueOptions& options)
    : state_(std::move(state)), options_(options) {}

std::unique_ptr<MessageQueue> MessageQueue::create(std::u16string_view name, const MsgQueueOptions& options) {
  // A queue with room for no message or no byte is refused before any file is touched.
  if (options.max_messages == 0 || options.max_message == 0) return nullptr;
  auto state = std::make_unique<State>();
  state->folder = queue_folder(name);
  if (state->folder.empty()) return nullptr;
  std::error_code ec;
  // Errors are ignored here; a folder that could not be made shows up as an open_file failure
  // below.
  fs::create_directories(state->folder, ec);
  state->lock_fd = open_file(state->folder + "/lock");
  state->users_fd = open_file(state->folder + "/users");
  if (state->lock_fd < 0 || state->users_fd < 0) return nullptr;
  MsgQueueOptions effective = options;
  {
    // Held across the first-handle test and the shared-lock step, so two creators cannot both see
    // themselves as first, and a closing last handle cannot clear the files in between.
    QueueLock lock(state->lock_fd);
    const std::string limits_file = state->folder + "/limits";
    // Succeeds only when no other handle holds its shared lock on the users file.
    if (::flock(state->users_fd, LOCK_EX | LOCK_NB) == 0) {
      // The first handle: the queue starts empty with this handle's limits
      // (a crashed process's leftovers are dropped).
      write_queue_file(state->messages_file(), {});
      write_queue_file(limits_file, format_queue_limits(options.max_messages, options.max_message));
    } else {
      // Later handles adopt the stored limits; when the limits file cannot be read, this handle
      // keeps its own.
      const auto limits = parse_queue_limits(read_queue_file(limits_file));
      if (limits) {
        effective.max_messages = limits->first;
        effective.max_message = limits->second;
      }
    }
    // Converts this descriptor's exclusive lock, or takes a new lock, as shared, marking the
    // handle as a user until its descriptor closes.
    if (!lock_retrying(state->users_fd, LOCK_SH)) return nullptr;
    if (options.read_access) {
      state->reader_fd = open_file(state->readers_file());
      // This shared lock is what nobody_holds and has_reader look for.
      if (state->reader_fd < 0 || !lock_retrying(state->reader_fd, LOCK_SH)) return nullptr;
    }
  }
  return std::unique_ptr<MessageQueue>(new MessageQueue(std::move(state), effective));
}

bool MessageQueue::has_reader(std::u16string_view name) {
  const std::string folder = queue_folder(name);
  return !folder.empty() && !nobody_holds(folder + "/readers");
}

MessageQueue::~MessageQueue() {
  QueueLock lock(state_->lock_fd);
  // The reader lock is dropped first. The exclusive attempt below converts this handle's own
  // shared lock and succeeds only when no other handle holds one.
  if (state_->reader_fd >= 0) {
    ::close(state_->reader_fd);
    state_->reader_fd = -1;
  }
  // The last handle ends the queue and its messages.
  if (::flock(state_->users_fd, LOCK_EX | LOCK_NB) == 0) write_queue_file(state_->messages_file(), {});
}

QueueResult MessageQueue::write(std::span<const uint8_t> message, uint32_t timeout_ms) {
  // The size test uses the limits in force, which may be the first handle's rather than this
  // caller's.
  if (options_.read_access) return QueueResult::wrong_access;
  if (message.size() > options_.max_message) return QueueResult::too_big;
  // At least one attempt runs even with a zero time-out, because the deadline is checked only
  // after the locked step.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    {
      QueueLock lock(state_->lock_fd);
      // Checked on every round, so if the last reader closes while a writer waits for room, the
      // wait ends with no_reader.
      if (nobody_holds(state_->readers_file())) return QueueResult::no_reader;
      auto messages = parse_queue_messages(read_queue_file(state_->messages_file()));
      if (messages.size() < options_.max_messages) {
        messages.emplace_back(message.begin(), message.end());
        return write_queue_file(state_->messages_file(), format_queue_messages(messages))
                   ? QueueResult::ok
                   : QueueResult::failed;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return QueueResult::timeout;
    // The lock is already released here, so readers can take messages and make room during the
    // sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

QueueResult MessageQueue::read(std::vector<uint8_t>& message, uint32_t timeout_ms) {
  if (!options_.read_access) return QueueResult::wrong_access;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    {
      QueueLock lock(state_->lock_fd);
      // Messages after a damaged length are not returned by the parser, so they are gone once the
      // file is rewritten below.
      auto messages = parse_queue_messages(read_queue_file(state_->messages_file()));
      if (!messages.empty()) {
        // On a time-out `message` is left as the caller passed it.
        message = std::move(messages.front());
        messages.erase(messages.begin());
        return write_queue_file(state_->messages_file(), format_queue_messages(messages))
                   ? QueueResult::ok
                   : QueueResult::failed;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return QueueResult::timeout;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace platform
