/*
 * Checks SkinFile against bytes produced by the skin compiler in SkinSourceDir. Named nodes form a
 * balanced binary tree, attribute arrays are sorted, and pictures and names are stored once.
 * Damaged files are refused with a reason and without reading outside the buffer. A separate
 * namespace checks the optional source map section: its line numbers, that it leaves the other
 * bytes unchanged, and that a malformed map is dropped while the skin still opens.
 */
#include "skin/skin_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "tests/testing/skin_fixture.h"

namespace {

using namespace lv;
namespace sf = lv::skin_format;

// 7919 shares no factor with 1000, so the names are distinct for up to 1000 nodes and out of
// source order: i = 1 gives node919, i = 2 gives node838.
std::string many_nodes(int count) {
  std::string text = "<skin>\n";
  for (int i = 0; i < count; ++i) {
    text += "<node name=\"node" + std::to_string(i * 7919 % 1000) + "\">";
    // Attributes out of order in the source; the file keeps them sorted.
    text += "<int name=\"z\" value=\"1\"/><int name=\"m\" value=\"2\"/><int name=\"A\" value=\"3\"/>";
    text += "<string name=\"id\" value=\"n" + std::to_string(i) + "\"/>";
    text += "<picture name=\"p\" file=\"button\" rect=\"0 0 24 24\"/>";
    text += "<node><color name=\"c\" value=\"#010203\"/></node></node>\n";
  }
  return text + "</skin>\n";
}

class SkinFileTest : public ::testing::Test {
 protected:
  // Compiles the text as "t" and returns only the skin bytes.
  std::vector<uint8_t> compile(const std::string& text) { return src_.compile("t", text).skin; }
  testing_support::SkinSourceDir src_;
};

// A record's first two int32s are its left and right tree entries, and -1 marks an empty side.
// Height is 1 plus the taller side.
int tree_height(const std::vector<uint8_t>& b, int32_t entry) {
  if (entry == -1) return 0;
  const auto at = static_cast<size_t>(entry);
  return 1 + std::max(tree_height(b, sf::read_i32(&b[at])), tree_height(b, sf::read_i32(&b[at + 4])));
}

TEST_F(SkinFileTest, NamedNodesFormABalancedTreeAndArraysAreSorted) {
  const auto bytes = compile(many_nodes(100));
  // 2^6 = 64 < 101 <= 128 = 2^7, so a balanced tree of 100 nodes has height 7.
  EXPECT_EQ(tree_height(bytes, sf::read_i32(&bytes[sf::kRootOffset])), 7);  // ceil(log2(101))
  const auto file = SkinFile::open(bytes);
  ASSERT_TRUE(file);
  // named_nodes lists names in strictly increasing order, and find_node returns the same record
  // for each.
  const auto nodes = file->named_nodes();
  ASSERT_EQ(nodes.size(), 100u);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) {
      EXPECT_LT(nodes[i - 1].first, nodes[i].first);
    }
    EXPECT_EQ(file->find_node(nodes[i].first), nodes[i].second);
    const NodeRecord r = nodes[i].second;
    ASSERT_EQ(r.attribute_count(AttrType::integer), 3u);
    // Code-unit order puts uppercase "A" before "m" and "z", whatever the source order was.
    EXPECT_EQ(file->attribute_name(file->attribute(r, AttrType::integer, 0)), u"A");
    EXPECT_EQ(file->attribute_name(file->attribute(r, AttrType::integer, 1)), u"m");
    EXPECT_EQ(file->attribute_name(file->attribute(r, AttrType::integer, 2)), u"z");
  }
  // Names, pictures and strings are stored once.
  EXPECT_EQ(file->picture_count(), 1u);
  // The 100 distinct id values "n0" to "n99" give 100 strings, and the shared "button" gives one
  // picture.
  EXPECT_EQ(file->string_count(), 100u);
  const std::string text(bytes.begin(), bytes.end());
  const std::string z("z\0\0\0", 4);
  // The bytes of "z" followed by three zeros occur once, so the name is not repeated per node.
  EXPECT_EQ(text.find(z), text.rfind(z));
}

TEST_F(SkinFileTest, DamagedFilesAreRefusedWithoutReadingOutside) {
  const auto good = compile(many_nodes(20));
  ASSERT_TRUE(SkinFile::open(good));
  // Every truncation fails cleanly: the last record ends the file.
  for (size_t n = 0; n < good.size(); ++n) {
    // Every prefix shorter than the file fails; once the header is whole, a reason must also be
    // given.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    std::string reason;
    EXPECT_FALSE(SkinFile::open(cut, &reason)) << n;
    if (n >= sf::kHeaderSize) {
      EXPECT_FALSE(reason.empty()) << n;
    }
  }
  // Header fields pointing anywhere.
  for (size_t field :
       {sf::kRootOffset, sf::kPictureCount, sf::kFontCount, sf::kStringAreaOffset, sf::kStringCount})
    for (uint32_t v : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, static_cast<uint32_t>(good.size()), 1000000u}) {
      // Each value puts the field negative, out of range, or exactly at the file's size.
      auto bad = good;
      for (int i = 0; i < 4; ++i) bad[field + i] = static_cast<uint8_t>(v >> (8 * i));
      std::string reason;
      EXPECT_FALSE(SkinFile::open(bad, &reason)) << field << " " << v;
      EXPECT_FALSE(reason.empty());
    }
  // A tree entry pointing back at the root is a cycle.
  {
    auto bad = good;
    const int32_t root = sf::read_i32(&bad[sf::kRootOffset]);
    // The root's first tree entry is set to the root itself, so the walk meets the same record a
    // second time.
    for (int i = 0; i < 4; ++i) bad[static_cast<size_t>(root) + i] = bad[sf::kRootOffset + i];
    std::string reason;
    EXPECT_FALSE(SkinFile::open(bad, &reason));
    EXPECT_NE(reason.find("twice"), std::string::npos) << reason;
  }
  // Random damage: whatever opens must answer lookups without faults.
  std::mt19937 random(12345);
  // The fixed seed makes the damage the same on every run. Only bytes after the header change, 1
  // to 8 per round.
  for (int round = 0; round < 3000; ++round) {
    auto bad = good;
    for (int k = 0; k < 1 + round % 8; ++k)
      bad[sf::kHeaderSize + random() % (bad.size() - sf::kHeaderSize)] = static_cast<uint8_t>(random());
    // Any file that still opens is fully walked: names, attributes of every type, and children.
    const auto file = SkinFile::open(bad);
    if (!file) continue;
    for (const auto& [name, record] : file->named_nodes()) {
      (void)file->find_node(name);
      for (size_t t = 0; t < sf::kAttrTypeCount; ++t)
        (void)file->find_attribute(record, static_cast<AttrType>(t), u"id");
      for (size_t c = 0; c < record.child_count(); ++c) (void)record.child(c).child_count();
    }
  }
}

}  // namespace

namespace source_map {

using namespace lv;
namespace sf = lv::skin_format;

// Each node on a line of its own, so the lines the map gives can be checked.
const char* kSource =
    "<skin>\n"                                                     // 1
    "<node name=\"Second\">\n"                                     // 2
    "  <string name=\"type\" value=\"button\"/>\n"                 // 3
    "  <node>\n"                                                   // 4
    "    <string name=\"id\" value=\"#text\"/>\n"                  // 5
    "    <node/>\n"                                                // 6
    "  </node>\n"                                                  // 7
    "  <node><int name=\"i\" value=\"2\"/></node>\n"               // 8
    "</node>\n"                                                    // 9
    "<node name=\"First\"><int name=\"i\" value=\"1\"/></node>\n"  // 10
    "</skin>\n";

// Compiles the same source as "mapped", with or without a source map.
class SourceMapTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> compile(bool map) {
    return src_.compile("mapped", kSource, {}, skinc::CompileOptions{.source_map = map}).skin;
  }
  testing_support::SkinSourceDir src_;
};

TEST_F(SourceMapTest, EachNodeHasItsSourceLine) {
  const auto file = SkinFile::open(compile(true));
  ASSERT_TRUE(file);
  std::string failure;
  const SourceMap* map = file->source_map(&failure);
  ASSERT_TRUE(map) << failure;
  // Five node records (Second, its two children, the grandchild, and First); the skin root has no
  // entry.
  EXPECT_EQ(map->size(), 5u);
  const NodeRecord second = file->find_node(u"Second");
  const NodeRecord first = file->find_node(u"First");
  ASSERT_TRUE(second && first);
  ASSERT_EQ(second.child_count(), 2u);
  for (const auto& [record, line] : {std::pair{second, 2u},
                                     {second.child(0), 4u},
                                     {second.child(0).child(0), 6u},
                                     {second.child(1), 8u},
                                     {first, 10u}}) {
    const SourcePosition at = map->at(record.offset());
    EXPECT_EQ(at.text(), "mapped.xml:" + std::to_string(line));
  }
  // Only records have positions.
  EXPECT_FALSE(map->at(second.offset() + 2));
}

// The map is added after the data readers use, and the same source compiles to the same bytes
// every time.
TEST_F(SourceMapTest, TheMapChangesNothingElseAndTheSameSourceGivesTheSameBytes) {
  const auto plain = compile(false);
  const auto mapped = compile(true);
  EXPECT_EQ(mapped, compile(true));
  // The map follows everything a reader without it uses, which stays byte
  // for byte as it was, apart from the section table in the reserved bytes.
  ASSERT_GT(mapped.size(), plain.size());
  auto prefix = std::vector<uint8_t>(mapped.begin(), mapped.begin() + static_cast<ptrdiff_t>(plain.size()));
  EXPECT_NE(prefix, plain);
  // Clears the section table so the mapped prefix can be compared byte for byte with the plain
  // file.
  std::fill(prefix.begin() + sf::kSectionTable,
            prefix.begin() + sf::kSectionTable + sf::kMaxSections * sf::kSectionEntrySize, 0);
  EXPECT_EQ(prefix, plain);
  const auto without = SkinFile::open(plain);
  const auto with = SkinFile::open(mapped);
  ASSERT_TRUE(without && with);
  EXPECT_FALSE(without->source_map());
  // Removes the "skin: " and "source map: " lines from the dump, so the two files must agree on
  // everything else.
  auto body = [](const SkinFile& f) {
    std::string dump = skinc::dump_skin(f);
    for (const char* head : {"skin: ", "source map: "})
      if (const size_t at = dump.find(head); at != std::string::npos)
        dump.erase(at, dump.find('\n', at) - at + 1);
    return dump;
  };
  EXPECT_EQ(body(*with), body(*without));
  EXPECT_NE(skinc::dump_skin(*with).find("source map: 5 records from \"mapped.xml\""), std::string::npos);
}

TEST_F(SourceMapTest, AMalformedMapIsIgnoredAndTheSkinStillLoads) {
  const auto good = compile(true);
  // The i32 at byte 4 of the first section-table entry is the map's offset.
  const auto offset = static_cast<size_t>(sf::read_i32(&good[sf::kSectionTable + 4]));
  auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  // The entries follow the map header and "mapped.xml" stored as 11 code units, rounded up to a
  // multiple of 4 bytes: e.g. a sum of 102 becomes 104.
  const size_t entries = (offset + sf::kSourceMapHeaderSize + 2 * 11 + 3) & ~size_t{3};  // after "mapped.xml"
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
  };
  const Case cases[] = {
      {"unknown version", [&](auto& b) { b[offset] = 9; }},
      {"section past the end", [&](auto& b) { put32(b, sf::kSectionTable + 8, 0x7FFFFFF0u); }},
      {"section before the records", [&](auto& b) { put32(b, sf::kSectionTable + 4, 4); }},
      {"too many entries", [&](auto& b) { put32(b, offset + 4, 0xFFFFFFFFu); }},
      {"file names past the section", [&](auto& b) { b[offset + 2] = 200; }},
      {"an entry's file", [&](auto& b) { b[entries + 8] = 3; }},
      {"entries out of order", [&](auto& b) { put32(b, entries + sf::kSourceMapEntrySize, 0); }},
      {"cut short", [&](auto& b) { b.resize(b.size() - 5); }},
  };
  // Each damage still opens and finds nodes. The first source_map call fails with a reason; later
  // calls fail without one.
  for (const Case& c : cases) {
    auto bad = good;
    c.damage(bad);
    const auto file = SkinFile::open(bad);
    ASSERT_TRUE(file) << c.what;
    EXPECT_TRUE(file->find_node(u"First")) << c.what;
    std::string failure;
    EXPECT_FALSE(file->source_map(&failure)) << c.what;
    EXPECT_NE(failure, "") << c.what;
    // Said once, then quietly absent.
    failure.clear();
    EXPECT_FALSE(file->source_map(&failure));
    EXPECT_EQ(failure, "") << c.what;
  }
}

}  // namespace source_map
