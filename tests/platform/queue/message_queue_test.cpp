/*
 * Tests a named message queue that handles open by name, each with read or write access, together
 * with the queue_store functions that turn its messages and limits into bytes and back. Writes
 * fail at once while no reader is open, wait up to their timeout while the queue is full, and come
 * out in order. A queue lasts only as long as some handle holds it. The last test has lumivale-ctl
 * read in a second process while this process writes, with has_reader used to wait until that
 * reader exists.
 */
#include "platform/queue/message_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/queue/queue_store.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

class MessageQueueTest : public testing_support::DeviceTest {
 protected:
  // Readers and writers open the same name, so a test gets both ends of one queue by calling this
  // twice with different access.
  static std::unique_ptr<MessageQueue> open(bool reader) {
    MsgQueueOptions options;
    options.read_access = reader;
    return MessageQueue::create(u"NELM/Lumivale", options);
  }
  static std::vector<uint8_t> bytes(uint8_t b) { return {b}; }
};

TEST_F(MessageQueueTest, WriteWithoutReaderFailsAtOnce) {
  auto writer = open(false);
  ASSERT_TRUE(writer);
  // The name is given here in lower case, so the lookup ignores case.
  EXPECT_FALSE(MessageQueue::has_reader(u"nelm/lumivale"));
  const auto start = std::chrono::steady_clock::now();
  // Each write may wait up to 1000 ms, so twelve writes finishing under 500 ms shows that no write
  // waited at all.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(writer->write(bytes(16), 1000), QueueResult::no_reader);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST_F(MessageQueueTest, FullQueueHoldsTheWriterUntilItsTimeOut) {
  auto reader = open(true);
  auto writer = open(false);
  ASSERT_TRUE(reader && writer);
  EXPECT_TRUE(MessageQueue::has_reader(u"NELM/Lumivale"));
  // Ten messages fill the queue, which matches the limit of 10 used in the store test below.
  for (uint8_t i = 0; i < 10; ++i) ASSERT_EQ(writer->write(bytes(i), 0), QueueResult::ok);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(writer->write(bytes(99), 200), QueueResult::timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  // 275 bytes is one more than the 274-byte message limit, so the write is refused without
  // waiting.
  EXPECT_EQ(writer->write(std::vector<uint8_t>(275, 1), 0), QueueResult::too_big);
  EXPECT_EQ(reader->write(bytes(1), 0), QueueResult::wrong_access);
  // Reading makes room; messages come out in order.
  std::vector<uint8_t> m;
  ASSERT_EQ(reader->read(m, 0), QueueResult::ok);
  EXPECT_EQ(m, bytes(0));
  // One read freed one slot, so a write with a zero timeout succeeds, and messages 1 to 10 then
  // follow 0 in order.
  EXPECT_EQ(writer->write(bytes(10), 0), QueueResult::ok);
  for (uint8_t i = 1; i <= 10; ++i) {
    ASSERT_EQ(reader->read(m, 0), QueueResult::ok);
    EXPECT_EQ(m, bytes(i));
  }
  EXPECT_EQ(reader->read(m, 20), QueueResult::timeout);
}

// Both handles close at the end of the inner scope, so the reader opened afterwards gets a new,
// empty queue and not the message written before.
TEST_F(MessageQueueTest, QueueEndsWithItsLastHandle) {
  {
    auto reader = open(true);
    auto writer = open(false);
    ASSERT_EQ(writer->write(bytes(16), 0), QueueResult::ok);
  }
  EXPECT_FALSE(MessageQueue::has_reader(u"NELM/Lumivale"));
  auto reader = open(true);
  std::vector<uint8_t> m;
  EXPECT_EQ(reader->read(m, 0), QueueResult::timeout);
}

TEST(QueueStore, DamagedMessagesFileKeepsTheWholeMessages) {
  auto data = format_queue_messages({{16}, {17, 18}});
  EXPECT_EQ(parse_queue_messages(data).size(), 2u);
  // Dropping the last byte cuts the second message short, and parsing keeps only the first, whole
  // one.
  data.pop_back();
  EXPECT_EQ(parse_queue_messages(data), (std::vector<std::vector<uint8_t>>{{16}}));
  EXPECT_TRUE(parse_queue_messages({0xFF, 0xFF, 0xFF, 0xFF, 1}).empty());
  // Limits text that doesn't parse gives no value, while formatted limits read back unchanged.
  EXPECT_FALSE(parse_queue_limits({'0', ' ', '5'}));
  EXPECT_EQ(parse_queue_limits(format_queue_limits(10, 274)), (std::pair<uint32_t, uint32_t>{10, 274}));
}

// lumivale-ctl lock-queue reads in a second process what this one writes.
TEST_F(MessageQueueTest, ConsoleReaderPrintsEachByte) {
  // lumivale-ctl runs on another thread, so this thread can write while the child blocks for up to
  // 1500 ms reading.
  auto result = std::async(std::launch::async, [this] {
    return testing_support::run_process({testing_support::bin_path("lumivale-ctl"), "--device",
                                         device_.root().string(), "lock-queue", "--wait", "1500"});
  });
  // Writes fail at once while no reader exists, so this polls every 10 ms, for up to 10 s, until
  // the child's reader has opened.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!MessageQueue::has_reader(u"NELM/Lumivale") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(10ms);
  auto writer = open(false);
  ASSERT_TRUE(writer);
  EXPECT_EQ(writer->write(bytes(16), 1000), QueueResult::ok);
  EXPECT_EQ(writer->write(std::vector<uint8_t>{17, 3}, 1000), QueueResult::ok);
  const auto done = result.get();
  EXPECT_EQ(done.exit_code, 0) << done.err;
  // Every byte of every message is printed on its own line: 16 from the first message, then 17 and
  // 3 from the second.
  EXPECT_EQ(done.out, "16\n17\n3\n");
}

}  // namespace
}  // namespace platform
