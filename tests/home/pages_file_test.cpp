/*
 * Tests the pages file. BinaryWriter and BinaryReader handle length-prefixed UTF-16LE strings and
 * sign-extended little-endian ints. encode_pages and decode_pages write and read a count followed
 * by records, and save_pages and load_pages do the same through a file on the test device.
 * Decoding keeps the records it read before any damage. Saving leaves no ".new" file behind, and a
 * failed save keeps the previous layout.
 */
#include "home/pages_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "tests/testing/temp_device.h"

namespace lv {
namespace {

// Returns the bytes of one written string: its length prefix followed by its UTF-16LE text.
std::vector<uint8_t> encoded(std::u16string_view text) {
  BinaryWriter writer;
  writer.write_string(text);
  return writer.bytes();
}

// Lengths 0 to 127 take one byte. Lengths up to 32767 take 0xFE and two little-endian bytes, and
// 32768 takes 0xFD and three bytes, so 200 becomes FE C8 00.
TEST(PagesEncoding, LengthPrefixesByWidth) {
  struct Case {
    size_t length;
    std::vector<uint8_t> prefix;
  };
  const Case cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0xFE, 0x80, 0x00}},
      {200, {0xFE, 0xC8, 0x00}},
      {32767, {0xFE, 0xFF, 0x7F}},
      {32768, {0xFD, 0x00, 0x80, 0x00}},
  };
  for (const auto& c : cases) {
    const std::u16string text(c.length, u'\u0416');
    const auto bytes = encoded(text);
    // Each U+0416 character is written as 16 04, so the size is the prefix plus two bytes per
    // character.
    ASSERT_EQ(bytes.size(), c.prefix.size() + 2 * c.length) << c.length;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.prefix.size()), c.prefix) << c.length;
    if (c.length > 0) {
      EXPECT_EQ(bytes[c.prefix.size()], 0x16);
      EXPECT_EQ(bytes[c.prefix.size() + 1], 0x04);
    }
    BinaryReader reader(bytes);
    EXPECT_EQ(reader.read_string(), text) << c.length;
    EXPECT_EQ(reader.remaining(), 0u);
  }
}

TEST(PagesEncoding, ReadsAreSignExtendedAndBadLengthsFail) {
  const uint8_t ints[] = {0xFF, 0x80, 0xFF, 0x00, 0x80};
  BinaryReader reader(ints);
  // FF reads as -1, 80 FF is 0xFF80 = -128, and 00 80 is -32768. After that no bytes remain, so
  // read_int(1) fails.
  EXPECT_EQ(reader.read_int(1), -1);
  EXPECT_EQ(reader.read_int(2), -128);  // 0xFF80
  EXPECT_EQ(reader.read_int(2), -32768);
  EXPECT_FALSE(reader.read_int(1));

  // A wide prefix whose length is below 1, one too wide, and one past the data.
  const std::vector<std::vector<uint8_t>> bad = {
      {0xFE, 0x00, 0x00},
      {0xFE, 0xFF, 0xFF, 0x41, 0x00},  // 0 and -1
      {0xFF, 0x80},
      {0xFB, 1, 0, 0, 0, 0},  // -128 in one byte; five length bytes
      {0x03, 0x41, 0x00, 0x42},
      {0xFC, 0xFF, 0xFF, 0xFF, 0x7F},  // short data
      {},
  };
  for (const auto& bytes : bad) {
    BinaryReader r(bytes);
    // Every bad prefix fails and leaves the position at 0, so a failed string read consumes
    // nothing.
    EXPECT_FALSE(r.read_string()) << bytes.size();
    EXPECT_EQ(r.position(), 0u);
  }
  // A one-byte-wide prefix with a positive length is read.
  const uint8_t one_wide[] = {0xFF, 0x01, 0x41, 0x00};
  // An 0xFF marker followed by one length byte of 1 reads the single character 'A'.
  BinaryReader r(one_wide);
  EXPECT_EQ(r.read_string(), u"A");
}

TEST(PagesEncoding, FileLayoutByteForByte) {
  const PageRecord records[] = {{3, u"sms", u""}};
  // The layout is an int32 count of 1, an int32 page of 3, "sms" with prefix 3 and two bytes per
  // letter, and the empty string as a single 0.
  const std::vector<uint8_t> expect = {1, 0, 0, 0, 3, 0, 0, 0, 3, 's', 0, 'm', 0, 's', 0, 0};
  EXPECT_EQ(encode_pages(records), expect);
  const auto back = decode_pages(expect);
  EXPECT_TRUE(back.found);
  EXPECT_FALSE(back.damaged);
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].page, 3);  // the icon page makes pages 1 and 2 for it
}

TEST(PagesEncoding, DamagedFileKeepsWhatWasRead) {
  const std::vector<PageRecord> records = {
      {0, u"plus", u""}, {0, u"link", std::u16string(200, u'x')}, {1, u"contact", u"42"}};
  const auto bytes = encode_pages(records);
  // Cut inside the third record: the first two stay.
  auto cut = decode_pages(std::span(bytes).first(bytes.size() - 3));
  EXPECT_TRUE(cut.damaged);
  ASSERT_EQ(cut.records.size(), 2u);
  EXPECT_EQ(cut.records[1], records[1]);
  // A count larger than the records present, and a negative one.
  auto more = bytes;
  // A count of 9 with only three records present still yields those three. Setting byte 3 to 0x80
  // makes the little-endian int32 count negative, which yields no records.
  more[0] = 9;
  EXPECT_EQ(decode_pages(more).records, records);
  auto negative = bytes;
  negative[3] = 0x80;
  EXPECT_TRUE(decode_pages(negative).records.empty());
  EXPECT_FALSE(decode_pages({}).found);
}

class PagesFileTest : public testing_support::DeviceTest {};

TEST_F(PagesFileTest, SavedLayoutLoadsBack) {
  // A file that does not exist reports not found.
  EXPECT_FALSE(load_pages(u"\\pages.db").found);
  const std::vector<PageRecord> records = {
      {0, u"plus", u""}, {0, u"url", u"Home|||||http://example.org/"}, {2, u"setting", u"cplmain.cpl,5"}};
  ASSERT_TRUE(save_pages(u"\\pages.db", records));
  const auto back = load_pages(u"\\pages.db");
  EXPECT_TRUE(back.found);
  EXPECT_EQ(back.records, records);
  EXPECT_FALSE(platform::file_exists(u"\\pages.db.new"));
}

TEST_F(PagesFileTest, FailedWriteKeepsThePreviousLayout) {
  const std::vector<PageRecord> old_layout = {{0, u"plus", u""}, {0, u"task", u""}};
  ASSERT_TRUE(save_pages(u"\\pages.db", old_layout));
  // A layout longer than one 4096-byte block, failing in its second block.
  std::vector<PageRecord> big;
  // Forty 100-character links spread over pages 0 to 2 make the encoding longer than one block.
  for (int i = 0; i < 40; ++i) big.push_back({i / 15, u"link", std::u16string(100, u'a' + i % 26)});
  ASSERT_GT(encode_pages(big).size(), 4096u);
  // The third argument makes the write fail after that many bytes: 5000 falls in the second
  // 4096-byte block and 10 in the first, and each time the old layout still loads.
  EXPECT_FALSE(save_pages(u"\\pages.db", big, 5000));
  EXPECT_EQ(load_pages(u"\\pages.db").records, old_layout);
  EXPECT_FALSE(platform::file_exists(u"\\pages.db.new"));
  // And a failure inside the first block.
  EXPECT_FALSE(save_pages(u"\\pages.db", big, 10));
  EXPECT_EQ(load_pages(u"\\pages.db").records, old_layout);
  // Without the limit the same layout saves and replaces the old one.
  EXPECT_TRUE(save_pages(u"\\pages.db", big));
  EXPECT_EQ(load_pages(u"\\pages.db").records, big);
}

TEST_F(PagesFileTest, EmptyFileMeansDefaultPages) {
  { std::ofstream(device_.host(u"\\pages.db")); }
  const auto content = load_pages(u"\\pages.db");
  EXPECT_FALSE(content.found);
  EXPECT_TRUE(content.records.empty());
}

}  // namespace
}  // namespace lv
