// The device's input journal: lines reach every running recorder's journal,
// a journal of a recorder that died is removed, and words are quoted so that
// the recording reads them back.
#include "platform/input_journal.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/clock.h"
#include "tests/testing/temp_device.h"

namespace {

namespace fs = std::filesystem;

class InputJournalTest : public testing_support::DeviceTest {};

TEST_F(InputJournalTest, LinesReachTheRunningJournalStampedWithTheTickCount) {
  EXPECT_EQ(platform::journal_input("tap 1 2"), 0);  // nobody records
  const uint32_t before = platform::tick_count();
  auto journal = platform::InputJournal::start(nullptr);
  ASSERT_TRUE(journal);
  EXPECT_EQ(platform::journal_input("down 1 2"), 1);
  EXPECT_EQ(platform::journal_input("key Enter up"), 1);
  const auto lines = journal->read();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].event, "down 1 2");
  EXPECT_EQ(lines[1].event, "key Enter up");
  EXPECT_LE(static_cast<uint32_t>(lines[1].tick - before), 60'000u);
  EXPECT_LE(static_cast<uint32_t>(lines[0].tick - before), static_cast<uint32_t>(lines[1].tick - before));
  const fs::path file = journal->path();
  journal.reset();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(platform::journal_input("tap 1 2"), 0);
}

TEST_F(InputJournalTest, AJournalWhoseRecorderDiedIsRemovedAndDamageIsSkipped) {
  auto journal = platform::InputJournal::start(nullptr);
  ASSERT_TRUE(journal);
  // Process ids never reach 999999999; a name that is no process id at all goes too.
  const fs::path dead = journal->path().parent_path() / "999999999.journal";
  const fs::path odd = journal->path().parent_path() / "recorder.journal";
  std::ofstream(dead) << "1 tap 1 2\n";
  std::ofstream(odd) << "";
  EXPECT_EQ(platform::journal_input("tap 3 4"), 1);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_FALSE(fs::exists(odd));
  // Lines without a tick, and a line cut short, are not events.
  std::ofstream(journal->path(), std::ios::app) << "garbage\nx1 tap\n12 tap 5 6";
  const auto lines = journal->read();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].event, "tap 3 4");
}

TEST(JournalWord, PlainWordsStayAndOthersAreQuoted) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"SOFT_LEFT", "SOFT_LEFT"},
      {"#", "#"},
      {"é", "é"},
      {"", "\"\""},
      {"My Net", "\"My Net\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
      {"\x01\x7f", "\"\\x01\\x7f\""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::journal_word(c.in), c.out) << c.in;
}

}  // namespace
