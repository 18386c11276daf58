/*
 * Tests the skin compiler as a library. compile_source turns an XML source file into a
 * CompiledSkin and fills a Diagnostics list, and each entry carries a code, a 1-based line and a
 * text() of the form "path:line: error[CODE]: message". The refusal tests write each bad source
 * through SkinSourceDir, expect compilation to fail and check the first diagnostic; the encoding
 * and nesting tests expect exactly one. The last test compiles one source twice into separate
 * directories, compares the bytes, then opens the result with lv::SkinFile and reads it back
 * through dump_skin.
 */
#include "tools/skinc.h"

#include <gtest/gtest.h>

#include "tests/base/test_log_reader.h"
#include "tests/testing/skin_fixture.h"

namespace {

using testing_support::SkinSourceDir;

std::string node_with(const std::string& body) {
  return "<skin>\n<node name=\"n\">\n" + body + "\n</node>\n</skin>\n";
}

// Repeats pattern count times and replaces every "#" in each copy with that copy's index, for
// example many("<a#/>", 2) gives "<a0/><a1/>".
std::string many(const std::string& pattern, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string s = pattern;
    for (size_t at; (at = s.find("#")) != std::string::npos;) s.replace(at, 1, std::to_string(i));
    out += s;
  }
  return out;
}

// One refused source: a label for failure messages, the source text, and the code and 1-based line
// expected on the first diagnostic.
struct Refusal {
  const char* what;
  std::string source;
  const char* code;
  int line;
};

TEST(SkincRefusals, EachProblemHasItsCodeAndLine) {
  const std::string long_name(40000, 'x');
  const Refusal cases[] = {
      {"malformed xml", "<skin>\n<node name=\"n\">\n</skin>\n", "E001", 3},
      {"wrong root", "<skins/>\n", "E002", 1},
      {"named child", node_with("<node name=\"c\"/>"), "E002", 3},
      {"text in a node", node_with("hello"), "E002", 3},
      {"unknown type", node_with("<flaot name=\"x\" value=\"1\"/>"), "E003", 3},
      {"unknown xml attribute", node_with("<int name=\"x\" vlaue=\"1\"/>"), "E004", 3},
      {"missing name", node_with("<int value=\"1\"/>"), "E004", 3},
      {"integer out of range", node_with("<int name=\"x\" value=\"2147483648\"/>"), "E005", 3},
      {"point out of range", node_with("<point name=\"x\" x=\"0\" y=\"40000\"/>"), "E005", 3},
      {"bad colour", node_with("<color name=\"x\" value=\"#12345\"/>"), "E005", 3},
      {"font without size", node_with("<font name=\"x\" value=\"Tahoma\"/>"), "E005", 3},
      {"duplicate node", "<skin>\n<node name=\"n\"/>\n<node name=\"n\"/>\n</skin>\n", "E006", 3},
      {"duplicate attribute", node_with("<int name=\"x\" value=\"1\"/>\n<int name=\"x\" value=\"2\"/>"),
       "E007", 4},
      {"record too long", node_with(many("<picture name=\"a#\" file=\"button\"/>", 3300)), "E008", 2},
      {"attribute name too far",
       node_with("<int name=\"" + long_name + "\" value=\"1\"/>\n<int name=\"" + long_name +
                 "y\" value=\"1\"/>"),
       "E009", 4},
      {"too many pictures", node_with(many("<picture name=\"p#\" file=\"p#\"/>", 257)), "E010", 3},
      {"nine-patch out of order",
       node_with("<picture name=\"p\" file=\"button\" points=\"0 0 9 0 8 24 24 24\"/>"), "E011", 3},
      {"region outside the picture", node_with("<picture name=\"p\" file=\"button\" rect=\"30 0 24 24\"/>"),
       "E011", 3},
      {"borders wider than the region",
       node_with("<picture name=\"p\" file=\"button\" rect=\"0 0 24 24\" border=\"13 0 12 0\"/>"), "E011", 3},
      {"missing picture", node_with("<picture name=\"p\" file=\"nothere\"/>"), "E012", 3},
      {"nested too deeply",
       "<skin><node name=\"n\">" + many("<node>\n", 64) + many("</node>", 64) + "</node></skin>", "E013", 64},
      {"bad picture name", node_with("<picture name=\"p\" file=\"../button\"/>"), "E015", 3},
      // The program refuses skin files over 64 MiB: one long string makes one.
      {"larger than the program loads",
       node_with("<string name=\"s\" value=\"" + std::string(34'000'000, 'x') + "\"/>"), "E008", 0},
  };
  // The fixture directory holds button.png, which file="button" resolves to; copying it as p0.png
  // to p256.png makes the 257-picture case fail on the count (E010) rather than on a missing file
  // (E012).
  SkinSourceDir src;
  // The pictures of the "too many pictures" case, all one PNG.
  for (int i = 0; i < 257; ++i)
    std::filesystem::copy_file(src.dir() / "button.png", src.dir() / ("p" + std::to_string(i) + ".png"));
  // Each case gets a fresh skin and diagnostics list, so nothing carries over from the case
  // before.
  for (const Refusal& c : cases) {
    skinc::CompiledSkin skin;
    skinc::Diagnostics diag;
    const auto path = src.write("case", c.source);
    EXPECT_FALSE(skinc::compile_source(path, skin, diag)) << c.what;
    ASSERT_FALSE(diag.empty()) << c.what;
    const skinc::Diagnostic& d = diag.list().front();
    EXPECT_EQ(d.code, c.code) << c.what << ": " << d.text();
    EXPECT_EQ(d.line, c.line) << c.what << ": " << d.text();
    // rfind with position 0 matches only at the start, so the whole "path:line: error[CODE]: "
    // prefix must begin the text.
    EXPECT_EQ(d.text().rfind(path.string() + ":" + std::to_string(c.line) + ": error[" + c.code + "]: ", 0),
              0u)
        << d.text();
  }
}

// A source saved in a 16- or 32-bit encoding is refused with its encoding named.
TEST(SkincRefusals, ASourceThatIsNotUtf8IsNamedByItsEncoding) {
  const std::string xml = "<skin><node name=\"n\"/></skin>";
  // Puts each character of xml in a unit of width bytes after mark, at the last byte for
  // big-endian and the first for little-endian: '<' at width 2 little-endian becomes '<' then a
  // zero byte.
  const auto widen = [&](std::string_view mark, bool big_endian, size_t width) {
    std::string out(mark);
    for (char c : xml) {
      std::string unit(width, '\0');
      unit[big_endian ? width - 1 : 0] = c;
      out += unit;
    }
    return out;
  };
  // The second case has no byte order mark, so it must be recognised from its zero bytes alone;
  // the fourth builds its mark from a string_view of length 4, because a plain literal would end
  // at its first zero byte.
  const struct {
    std::string source;
    const char* encoding;
  } cases[] = {
      {widen("\xFF\xFE", false, 2), "UTF-16 (little-endian)"},
      {widen("", false, 2), "UTF-16 (little-endian)"},
      {widen("\xFE\xFF", true, 2), "UTF-16 (big-endian)"},
      {widen(std::string_view("\xFF\xFE\0\0", 4), false, 4), "UTF-32 (little-endian)"},
  };
  SkinSourceDir src;
  for (const auto& c : cases) {
    skinc::CompiledSkin skin;
    skinc::Diagnostics diag;
    EXPECT_FALSE(skinc::compile_source(src.write("wide", c.source), skin, diag)) << c.encoding;
    // Exactly one diagnostic: a refused encoding gives a single error rather than one per
    // unreadable element.
    ASSERT_EQ(diag.list().size(), 1u) << c.encoding;
    EXPECT_EQ(diag.list().front().code, std::string("E001"));
    EXPECT_NE(diag.list().front().message.find(std::string("the source is ") + c.encoding), std::string::npos)
        << diag.list().front().text();
  }
  // UTF-8 with its byte order mark is read.
  skinc::CompiledSkin skin;
  skinc::Diagnostics diag;
  // On failure the number of diagnostics is printed.
  EXPECT_TRUE(skinc::compile_source(src.write("marked", "\xEF\xBB\xBF" + xml), skin, diag))
      << diag.list().size();
}

// A source nested far too deep is refused with one error, without reading
// (and recursing into) what lies below the limit, in one branch or several.
TEST(SkincRefusals, DeepNestingIsReportedOnceAndNotDescended) {
  SkinSourceDir src;
  // 20000 levels, far past the depth at which E013 is reported; the second body repeats the chain
  // as a sibling, and both must still give exactly one diagnostic.
  const std::string deep = many("<node>", 20000) + many("</node>", 20000);
  for (const std::string& body : {deep, deep + deep}) {
    skinc::CompiledSkin skin;
    skinc::Diagnostics diag;
    EXPECT_FALSE(skinc::compile_source(src.write("deep", "<skin><node name=\"n\">" + body + "</node></skin>"),
                                       skin, diag));
    ASSERT_EQ(diag.list().size(), 1u);
    EXPECT_EQ(diag.list().front().code, std::string("E013"));
  }
}

TEST(Skinc, SameSourceGivesTheSameBytesAndTheLoaderAcceptsIt) {
  SkinSourceDir src;
  // Values at the edges of their ranges: the hex integer must read back as 2147483647, the point
  // at -32768 and 32767, and the mixed-case colour comes back upper-case in the dump.
  const std::string text = node_with(
      "<int name=\"i\" value=\"0x7fffffff\"/><font name=\"f\" value=\"12 1 0 0 Tahoma\"/>"
      "<point name=\"p\" x=\"-32768\" y=\"32767\"/><string name=\"s\" value=\"\xD0\x96 text\"/>"
      "<picture name=\"pic\" file=\"button\" points=\"0 0 8 8 16 16 24 24\" flag=\"255\"/>"
      "<color name=\"c\" value=\"#A0b0C0\"/><node/><node><node/></node>");
  const auto out1 = testing_support::make_temp_dir("lumivale-skinc-a");
  const auto out2 = testing_support::make_temp_dir("lumivale-skinc-b");
  const auto a = src.compile("same", text, out1);
  const auto b = src.compile("same", text, out2);
  // Equal bytes from two different output directories show the compiled skin does not depend on
  // where it is written.
  EXPECT_EQ(a.skin, b.skin);
  ASSERT_EQ(a.pictures.size(), 1u);
  EXPECT_EQ(skinc::encode_bmp(a.pictures[0]), skinc::encode_bmp(b.pictures[0]));
  // The compiled picture is written as the source's base name, an underscore and the picture
  // file's name: "same" and "button" give same_button.bmp.
  for (const char* f : {"same.skin", "same_button.bmp"})
    EXPECT_EQ(testing_support::read_bytes(out1 / f), testing_support::read_bytes(out2 / f)) << f;

  // Opening the compiled bytes with the program's own loader is what makes this an acceptance
  // check, not only a comparison.
  const auto file = lv::SkinFile::open(a.skin);
  ASSERT_TRUE(file);
  const std::string dump = skinc::dump_skin(*file);
  for (const char* line :
       {"int \"i\" = 2147483647", "point \"p\" = -32768 32767", "color \"c\" = #A0B0C0",
        "string \"s\" = [0] \"\xD0\x96 text\"", "font \"f\" = [0] \"12 1 0 0 Tahoma\"",
        "picture \"pic\" = [0] \"same_button\" points 0 0 8 8 16 16 24 24 flag 255", "    child 0\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  std::filesystem::remove_all(out1);
  std::filesystem::remove_all(out2);
}

}  // namespace
