// lumivale-skinc lint on a small contacts screen: the clean skin reports
// nothing, and each fault put into it is reported with its code at the line
// of the node (or picture) that has it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/png.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using testing_support::bin_path;
using testing_support::run_process;

// Every node the contacts screen looks up, rows that ellipsise their names,
// light texts on a dark ground, everything inside the screen.
constexpr const char* kClean = R"(<skin>
  <node name="FormContactsList">
    <string name="type" value="node"/>
    <node>
      <string name="type" value="color"/>
      <string name="id" value="background"/>
      <color name="color" value="#102030"/>
    </node>
    <node>
      <string name="type" value="vtable"/>
      <node>
        <string name="type" value="text"/>
        <string name="id" value="title"/>
        <string name="text" value="Contacts"/>
        <font name="font" value="12 0 0 0 Tahoma"/>
        <color name="color" value="#FFFFFF"/>
        <point name="design_size" x="0" y="24"/>
      </node>
      <node>
        <string name="type" value="htable"/>
        <int name="table_ratio" value="1"/>
        <node>
          <string name="type" value="vlist"/>
          <string name="id" value="list"/>
          <int name="table_ratio" value="1"/>
        </node>
        <node>
          <string name="type" value="node"/>
          <point name="design_size" x="30" y="0"/>
          <node>
            <string name="type" value="vtable"/>
            <string name="id" value="ruler_table"/>
          </node>
          <node>
            <string name="type" value="button"/>
            <string name="id" value="ruler_button"/>
          </node>
        </node>
      </node>
      <node>
        <string name="type" value="button"/>
        <string name="id" value="btnBack"/>
        <string name="text" value="Back"/>
        <point name="design_size" x="0" y="32"/>
        <node>
          <string name="type" value="text"/>
          <string name="id" value="#text"/>
          <font name="font" value="12 0 0 0 Tahoma"/>
          <color name="color" value="#FFFFFF"/>
        </node>
      </node>
    </node>
    <!-- STRAY -->
    <node>
      <string name="type" value="node"/>
      <string name="id" value="hint"/>
    </node>
  </node>
  <node name="ContactItem">
    <string name="type" value="node"/>
    <point name="design_size" x="0" y="32"/>
    <node>
      <string name="type" value="text"/>
      <string name="id" value="name"/>
      <font name="font" value="12 0 0 0 Tahoma"/>
      <color name="color" value="#FFFFFF"/>
      <string name="halign" value="LEFT"/>
      <int name="ellipsis" value="1"/>
    </node>
    <node>
      <string name="type" value="node"/>
      <string name="id" value="image"/>
    </node>
    <node>
      <string name="type" value="node"/>
      <string name="id" value="checked"/>
    </node>
  </node>
  <node name="AlphabetRulerText">
    <string name="type" value="text"/>
    <font name="font" value="8 0 0 0 Tahoma"/>
    <color name="color" value="#FFFFFF"/>
    <point name="design_size" x="0" y="14"/>
  </node>
</skin>
)";

// Replaces the first occurrence only; when from is missing it records a failure and returns the
// text unchanged, so the remaining cases still run.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The 1-based line of the last "<node" (or `opening`) before `marker`.
int line_before(const std::string& text, const std::string& marker, const std::string& opening = "<node") {
  const size_t at = text.rfind(opening, text.find(marker));
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(at), '\n'));
}

// Each test gets a fresh directory; the source is always named contacts.xml, so every expected
// message begins "contacts.xml:".
class SkinLint : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing_support::make_temp_dir("lumivale-skinlint-"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Limits lint to the contacts screen, the pocketpc profile and English; extra arguments are
  // appended after these.
  testing_support::ProcessResult lint(const std::string& xml, std::vector<std::string> extra = {}) {
    const auto source = dir_ / "contacts.xml";
    std::ofstream(source) << xml;
    std::vector<std::string> argv = {bin_path("lumivale-skinc"),
                                     "lint",
                                     source.string(),
                                     "--screens",
                                     "contacts",
                                     "--profiles",
                                     "pocketpc",
                                     "--languages",
                                     "english"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return run_process(argv);
  }
  std::filesystem::path dir_;
};

// Strict mode exits 1 on any warning, so exit 0 with empty stdout means the clean source has none.
TEST_F(SkinLint, CleanScreenReportsNothingEvenWhenStrict) {
  const auto r = lint(kClean, {"--strict"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
}

// Each case is one edit of the clean source, the warning code it must raise and the line of the
// node expected to carry it.
TEST_F(SkinLint, EachFaultIsReportedWithItsCodeAtItsNode) {
  struct Case {
    const char* what;
    std::string xml;
    const char* code;
    int line;
  };
  const std::string clean = kClean;
  // A long name in a row that does not ellipsise it.
  const std::string clipped = replaced(clean, "      <int name=\"ellipsis\" value=\"1\"/>\n", "");
  // White on white: the title over a white ground.
  const std::string white = replaced(clean, "#102030", "#FFFFFF");
  // A bar pushed off the left edge.
  const std::string off = replaced(clean, "<!-- STRAY -->", R"(<node>
      <string name="type" value="color"/>
      <string name="id" value="stray"/>
      <color name="color" value="#FF0000"/>
      <string name="anchor_x" value="MIN_SIDE"/>
      <string name="anchor_y" value="MIN_SIDE"/>
      <point name="border_min" x="-30" y="0"/>
      <point name="design_size" x="20" y="10"/>
    </node>)");
  // A picture whose see-through pixels carry colour.
  const std::string dotted = replaced(clean, "<!-- STRAY -->", R"(<node>
      <string name="type" value="image"/>
      <picture name="src" file="dot"/>
      <string name="anchor_x" value="MIN_SIDE"/>
      <string name="anchor_y" value="MIN_SIDE"/>
    </node>)");
  // The list's row node is missing.
  const std::string rowless = replaced(clean, "<node name=\"ContactItem\">", "<node name=\"OtherItem\">");
  // Lines are computed from each edited text rather than written as numbers, so they stay right
  // when kClean changes.
  const Case cases[] = {
      {"clipped", clipped, "W001", line_before(clipped, "value=\"name\"")},
      {"white on white", white, "W006", line_before(white, "value=\"title\"")},
      {"off screen", off, "W003", line_before(off, "value=\"stray\"")},
      {"transparent colour", dotted, "W008", line_before(dotted, "file=\"dot\"", "<picture")},
      {"missing row node", rowless, "W007", line_before(rowless, "name=\"FormContactsList\"")},
  };
  // dot.png is written beside contacts.xml so that file="dot" resolves; a 2x2 RGBA picture needs
  // 16 bytes.
  platform::RgbaImage dot;
  dot.width = dot.height = 2;
  // Opaque white, then three fully transparent pixels, one of them red.
  dot.rgba = {255, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(platform::write_png_rgba(dir_ / "dot.png", dot));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = lint(c.xml);
    // Warnings alone leave the exit code at 0; the same source under --strict must exit 1.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string expected = "contacts.xml:" + std::to_string(c.line) + ": warning[" + c.code + "]: ";
    EXPECT_NE(r.out.find(expected), std::string::npos) << "want " << expected << " in:\n" << r.out;
    EXPECT_EQ(lint(c.xml, {"--strict"}).exit_code, 1);
  }
}

// A text drawn over another touches it; drawn on an opaque bar that hides
// the one below, it does not.
TEST_F(SkinLint, TextsTouchUnlessOneIsCovered) {
  // The opening of a text node without its close tag; placed closes it, and the covered case
  // closes it inside a wrapper node.
  const std::string over = R"(<node>
        <string name="type" value="text"/>
        <string name="id" value="over"/>
        <string name="text" value="Overlap"/>
        <font name="font" value="12 0 0 0 Tahoma"/>
        <color name="color" value="#FFFFFF"/>)";
  const std::string placed = R"(
        <string name="anchor_y" value="MIN_SIDE"/>
        <point name="design_size" x="0" y="24"/>
      </node>)";
  // Put in place of the STRAY marker, the text anchored to the top overlaps the title, and W002 is
  // reported at the title's node.
  const std::string touching = replaced(kClean, "<!-- STRAY -->", over + placed);
  const auto r = lint(touching);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const int title = line_before(touching, "value=\"title\"");
  EXPECT_NE(r.out.find("contacts.xml:" + std::to_string(title) + ": warning[W002]: "), std::string::npos)
      << r.out;

  // The text sits in a wrapper whose first child is an opaque colour bar, so the title below is
  // hidden where the text is drawn.
  const std::string covered = replaced(kClean, "<!-- STRAY -->", R"(<node>
      <string name="type" value="node"/>
      <string name="anchor_y" value="MIN_SIDE"/>
      <point name="design_size" x="0" y="24"/>
      <node>
        <string name="type" value="color"/>
        <color name="color" value="#203040"/>
      </node>
      )" + over + "\n      </node>\n    </node>");
  // --strict makes any warning turn the exit code to 1, so exit 0 also shows no other warning
  // appeared.
  const auto hidden = lint(covered, {"--strict"});
  EXPECT_EQ(hidden.exit_code, 0) << hidden.out << hidden.err;
  EXPECT_EQ(hidden.out.find("W002"), std::string::npos) << hidden.out;
}

// A source that does not load and an unknown screen name both end with 2, the same code as a usage
// error.
TEST_F(SkinLint, SourceThatDoesNotLoadEndsWithTwo) {
  const auto r = lint("<skin><node name=\"A\">");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("error[E001]"), std::string::npos) << r.err;
  EXPECT_EQ(lint(kClean, {"--screens", "nosuch"}).exit_code, 2);
}

// The bundled skins pass every check on every profile, upright and turned,
// in every language of the device image: a change that cuts a text, crowds
// two buttons or loses contrast on any screen fails here, at its line.
class BundledSkinLint : public ::testing::TestWithParam<std::string> {};

// Lints both bundled skins over every profile and language in strict mode; any warning line fails
// with the whole report.
TEST_P(BundledSkinLint, IsStrictCleanOnEveryProfileAndLanguage) {
  const std::string skin = GetParam();
  const auto r =
      run_process({bin_path("lumivale-skinc"), "lint",
                   std::string(LUMIVALE_SOURCE_DIR) + "/assets/skins/" + skin + "/" + skin + ".xml",
                   "--profiles", "all", "--languages", "all", "--strict"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_EQ(r.out.find("warning["), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Skins, BundledSkinLint, ::testing::Values("default", "light"));

// The one table of checks shows in --help; docs/skins.md must name each row.
TEST(SkinLintDocs, EveryCheckOfTheHelpHasItsRowInTheDocs) {
  // Each check row in help begins with a newline, two spaces and "W"; the code is the four
  // characters from there and the name is the first word after the spaces that follow.
  const auto help = run_process({bin_path("lumivale-skinc"), "--help"});
  ASSERT_EQ(help.exit_code, 0);
  std::ifstream in(std::string(LUMIVALE_SOURCE_DIR) + "/docs/skins.md");
  const std::string docs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int checks = 0;
  for (size_t at = help.out.find("\n  W"); at != std::string::npos; at = help.out.find("\n  W", at + 1)) {
    const std::string code = help.out.substr(at + 3, 4);
    const size_t name_start = help.out.find_first_not_of(' ', at + 7);
    const std::string name = help.out.substr(name_start, help.out.find(' ', name_start) - name_start);
    // The docs must hold a table row "| CODE | name |" matching the help exactly.
    EXPECT_NE(docs.find("| " + code + " | " + name + " |"), std::string::npos) << code << " " << name;
    ++checks;
  }
  // Eight rows: adding or removing a check means changing this count as well as the docs.
  EXPECT_EQ(checks, 8);
}

}  // namespace
