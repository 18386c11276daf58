// lumivale-ctl inspect and tree --source against the running program: the
// element under a point, named with the line of the bundled skin's source
// it was made from, and a tap line that reaches it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::wait_until;

std::vector<std::string> source_lines() {
  std::ifstream in(std::string(LUMIVALE_SOURCE_DIR) + "/assets/skins/default/default.xml");
  std::vector<std::string> lines{""};  // lines count from 1
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text after `key` up to the next `end` (a line, a quote), or "".
std::string after(const std::string& text, const std::string& key, char end = '\n') {
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return text.substr(from, text.find(end, from) - from);
}

size_t number(const std::string& text) {
  return text.empty() || text.find_first_not_of("0123456789") != std::string::npos ? 0 : std::stoul(text);
}

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

class CtlInspect : public testing_support::DeviceTest {
 protected:
  void start() {
    program_ = std::make_unique<testing_support::BackgroundProcess>(std::vector<std::string>{
        bin_path("lumivale"), "--device", device_.root().string(), "--headless", "run"});
    ASSERT_TRUE(wait_until([&] { return ctl({"tree"}).out.find("PlusIcon") != std::string::npos; }, 20s));
  }

  // The element's node in the source: the line names it ("<node name=...>")
  // or, up to the next node, gives it its id.
  ::testing::AssertionResult is_node_of(size_t line, const std::string& name) const {
    if (line == 0 || line >= xml_.size()) return ::testing::AssertionFailure() << "no line " << line;
    if (xml_[line].find("<node") == std::string::npos)
      return ::testing::AssertionFailure() << "line " << line << " is not a node: " << xml_[line];
    // An element without a name ("-") has only its line to go by.
    if (name.empty() || name == "-" || xml_[line].find("name=\"" + name + "\"") != std::string::npos)
      return ::testing::AssertionSuccess();
    for (size_t i = line + 1; i < xml_.size() && xml_[i].find("<node") == std::string::npos; ++i)
      if (xml_[i].find("name=\"id\" value=\"" + name + "\"") != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the node at line " << line << " is not " << name;
  }

  std::unique_ptr<testing_support::BackgroundProcess> program_;
  const std::vector<std::string> xml_ = source_lines();
};

TEST_F(CtlInspect, NamesTheElementAtAPointWithItsSourceLineAndATapThatReachesIt) {
  start();
  // The tree with sources gives the icon's node line.
  const std::string tree = ctl({"tree", "--source"}).out;
  const std::string icon = after(tree, " PlusIcon ");
  char kind[64] = "";
  int x = 0, y = 0, w = 0, h = 0;
  size_t icon_line = 0;
  ASSERT_EQ(
      std::sscanf(icon.c_str(), "%63s %d,%d %dx%d shown @ default.xml:%zu", kind, &x, &y, &w, &h, &icon_line),
      6)
      << tree;
  EXPECT_NE(xml_.at(icon_line).find("<node name=\"PlusIcon\">"), std::string::npos) << icon_line;

  // At its centre: an element of the icon, with the icon in its path.
  const auto found = ctl({"inspect", std::to_string(x + w / 2), std::to_string(y + h / 2)});
  ASSERT_EQ(found.exit_code, 0) << found.err;
  const std::string& out = found.out;
  const std::string name = out.substr(0, out.find(' '));
  const size_t line = number(after(out, "\nsource: default.xml:"));
  EXPECT_TRUE(is_node_of(line, name)) << out;
  EXPECT_NE(out.find("PlusIcon " + std::string(kind) + " @ default.xml:" + std::to_string(icon_line) + "\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\nproperties:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  string \"type\" = "), std::string::npos) << out;

  // The tap line it prints opens the plus menu.
  const std::string tap_line = after(out, "\ntap: lumivale-ctl ");
  ASSERT_EQ(tap_line.rfind("tap ", 0), 0u) << out;
  const auto tap = ctl(words(tap_line));
  ASSERT_EQ(tap.exit_code, 0) << tap_line << ": " << tap.err;
  ASSERT_TRUE(wait_until([&] { return ctl({"tree"}).out.find("\"Options\"") != std::string::npos; }));

  // A point of the menu: the top form answers, as a tap would land there.
  const auto options = ctl({"inspect", "--text", "Options", "--json"});
  ASSERT_EQ(options.exit_code, 0) << options.err;
  EXPECT_TRUE(is_node_of(number(after(options.out, "\"source\":\"default.xml:", '"')),
                         after(options.out, "{\"id\":\"", '"')))
      << options.out;
  EXPECT_NE(options.out.find("\"tap\":\"lumivale-ctl tap "), std::string::npos) << options.out;
}

TEST_F(CtlInspect, WrongUsesAndNoProgram) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {{"inspect"}, 2, "needs a point"},
      {{"inspect", "5"}, 2, "needs X and Y"},
      {{"inspect", "1", "2", "3"}, 2, "unknown argument '3'"},
      {{"inspect", "1", "2"}, 1, "Lumivale is not running"},
      {{"tree", "--sources"}, 2, "unknown argument '--sources'"},
  };
  for (const Case& c : cases) {
    const auto r = ctl(c.args);
    EXPECT_EQ(r.exit_code, c.code) << ::testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << ::testing::PrintToString(c.args) << ": " << r.err;
  }
}

}  // namespace
