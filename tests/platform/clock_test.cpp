/*
 * Tests conversion between calendar times and file times, counted in 100-nanosecond ticks from
 * 1601. It also covers refusal of dates that cannot exist, clamping of far-off Unix seconds to the
 * file-time range, and the 32-bit tick count.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::FileTime;
using platform::SystemTime;

TEST(Clock, FileTimeScaleStartsIn1601) {
  // ft starts at 1 so that reading 0 shows it was written. 116444736000000000 is the 11644473600
  // seconds from 1601 to 1970 times 10^7 ticks per second.
  FileTime ft = 1;
  ASSERT_TRUE(platform::system_time_to_file_time(SystemTime{1601, 1, 0, 1, 0, 0, 0, 0}, ft));
  EXPECT_EQ(ft, 0u);
  ASSERT_TRUE(platform::system_time_to_file_time(SystemTime{1970, 1, 0, 1, 0, 0, 0, 0}, ft));
  EXPECT_EQ(ft, 116444736000000000ull);
}

TEST(Clock, RoundTripKeepsEveryField) {
  // Fields run year, month, day_of_week, day, hour, minute, second, milliseconds.
  const SystemTime st{2009, 3, 2, 10, 11, 30, 5, 250};
  FileTime ft = 0;
  ASSERT_TRUE(platform::system_time_to_file_time(st, ft));
  SystemTime back;
  ASSERT_TRUE(platform::file_time_to_system_time(ft, back));
  EXPECT_EQ(back.year, 2009);
  EXPECT_EQ(back.month, 3);
  EXPECT_EQ(back.day, 10);
  EXPECT_EQ(back.day_of_week, 2);  // a Tuesday
  EXPECT_EQ(back.hour, 11);
  EXPECT_EQ(back.minute, 30);
  EXPECT_EQ(back.second, 5);
  EXPECT_EQ(back.milliseconds, 250);
}

TEST(Clock, RefusesDatesThatDoNotExist) {
  FileTime ft = 0;
  // 2009 is not a leap year but 2008 is. Month 13, any date in 1600, before the scale begins, and
  // April 31 are refused.
  EXPECT_FALSE(platform::system_time_to_file_time(SystemTime{2009, 2, 0, 29, 0, 0, 0, 0}, ft));
  EXPECT_TRUE(platform::system_time_to_file_time(SystemTime{2008, 2, 0, 29, 0, 0, 0, 0}, ft));
  EXPECT_FALSE(platform::system_time_to_file_time(SystemTime{2009, 13, 0, 1, 0, 0, 0, 0}, ft));
  EXPECT_FALSE(platform::system_time_to_file_time(SystemTime{1600, 12, 0, 31, 0, 0, 0, 0}, ft));
  EXPECT_FALSE(platform::system_time_to_file_time(SystemTime{2009, 4, 0, 31, 0, 0, 0, 0}, ft));
}

// A calendar file may name any second; far-off ones end at the scale's limits.
TEST(Clock, FarOffSecondsStayInsideTheFileTimeScale) {
  // 151418791357200 seconds times 10^7 ticks exceeds 64 bits, so the result clamps to INT64_MAX;
  // the negative value clamps to 0.
  EXPECT_EQ(platform::unix_to_local_file_time(151'418'791'357'200, 0),
            static_cast<FileTime>(std::numeric_limits<int64_t>::max()));
  EXPECT_EQ(platform::unix_to_local_file_time(-151'418'791'357'200, 0), 0u);
  EXPECT_LT(platform::unix_to_local_file_time(0, 0), platform::unix_to_local_file_time(1, 0));
}

TEST(Clock, TickCountMovesForward) {
  const uint32_t a = platform::tick_count();
  const SystemTime now = platform::local_time();
  EXPECT_GE(now.year, 2020);
  // The unsigned difference stays right even if the 32-bit counter wraps between the two reads;
  // the year check shows local_time reads the host clock.
  EXPECT_LE(static_cast<uint32_t>(platform::tick_count() - a), 1000u);
}

}  // namespace
