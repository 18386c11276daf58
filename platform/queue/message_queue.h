// Named point-to-point message queues shared by every process of the device.
// A queue exists while any handle (of any process) has it open; its messages
// live in ROOT/system/run/queue/<name>/ under a lock file, and each reader
// holds a shared lock on the "readers" file while it is open, so a reader
// that dies simply stops counting.
//
// A write to a queue that has no reader fails at once with `no_reader`:
// nothing could ever read the message (the queue ends with its last handle),
// so the writer is not held up. A full queue with a reader makes the writer
// wait up to its time-out.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace platform {

struct MsgQueueOptions {
  uint32_t size = 20;  // the structure's size, as the caller filled it in
  uint32_t flags = 0;
  uint32_t max_messages = 10;  // messages the queue holds before writers wait
  uint32_t max_message = 274;  // bytes per message
  bool read_access = false;    // a reader handle (else a writer)
};

enum class QueueResult { ok, timeout, no_reader, too_big, wrong_access, failed };

class MessageQueue {
 public:
  // Creates the queue `name` (compared without regard to case) or opens it
  // when it exists; the first handle's limits hold while it exists. Null
  // without a device.
  static std::unique_ptr<MessageQueue> create(std::u16string_view name, const MsgQueueOptions& options);
  // Whether some process has `name` open for reading.
  static bool has_reader(std::u16string_view name);
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Appends one message; waits up to `timeout_ms` while the queue is full.
  QueueResult write(std::span<const uint8_t> message, uint32_t timeout_ms);
  // Takes the oldest message, waiting up to `timeout_ms` for one.
  QueueResult read(std::vector<uint8_t>& message, uint32_t timeout_ms);
  const MsgQueueOptions& options() const { return options_; }

 private:
  struct State;
  MessageQueue(std::unique_ptr<State> state, const MsgQueueOptions& options);
  std::unique_ptr<State> state_;
  MsgQueueOptions options_;
};

}  // namespace platform
