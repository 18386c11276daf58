// lumivale-skinc watch against a running program: a changed source is
// compiled, installed and shown; a broken one is reported and changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::bin_path;
using testing_support::run_process;
namespace fs = std::filesystem;

// Reads the whole file as bytes; it gives empty text when nothing can be read.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Fixture that reads the running program's node tree through lumivale-ctl on the same device root.
class SkincWatchTest : public testing_support::DeviceTest {
 protected:
  std::string root() const { return device_.root().string(); }
  std::string tree() {
    return run_process({bin_path("lumivale-ctl"), "--device", root(), "tree", "--json"}).out;
  }
  // Polls the tree up to 150 times, 100 ms apart, about 15 seconds, until needle appears.
  bool wait_for_tree(const std::string& needle) {
    for (int i = 0; i < 150; ++i) {
      if (tree().find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  // --once makes watch do one compile-and-install round and then exit, so its exit code and output
  // can be checked.
  testing_support::ProcessResult watch_once(const fs::path& source) {
    return run_process({bin_path("lumivale-skinc"), "watch", source.string(), "--device", root(), "--once"});
  }
};

TEST_F(SkincWatchTest, AChangedSourceShowsOnTheRunningProgramAndABrokenOneChangesNothing) {
  const fs::path source = testing_support::make_temp_dir("lumivale-watch-");
  // Edits go to a temporary copy of the bundled default skin, so the source tree is left
  // unchanged.
  fs::copy(fs::path(LUMIVALE_SOURCE_DIR) / "assets/skins/default", source, fs::copy_options::recursive);
  testing_support::BackgroundProcess program({bin_path("lumivale"), "--device", root(), "--headless", "run"});
  // Waits until the program shows the home screen's bottom panel before any watch round runs.
  ASSERT_TRUE(wait_for_tree(R"("id":"bottom_panel")"));

  // The page dots' strip of the home screen becomes taller.
  const fs::path xml = source / "default.xml";
  std::string text = read_text(xml);
  const size_t page = text.find(R"(<string name="id" value="page"/>)");
  const std::string strip = R"(<point name="design_size" x="0" y="12"/>)";
  // The search starts at the page node's id, so the design_size changed is the one after it, not
  // an earlier one with the same text.
  const size_t size = text.find(strip, page);
  ASSERT_NE(size, std::string::npos);
  text.replace(size, strip.size(), R"(<point name="design_size" x="0" y="20"/>)");
  std::ofstream(xml, std::ios::binary) << text;
  const auto changed = watch_once(source);
  EXPECT_EQ(changed.exit_code, 0) << changed.err;
  EXPECT_NE(changed.out.find("installed default.skin"), std::string::npos) << changed.out;
  EXPECT_TRUE(wait_for_tree(R"("id":"bottom_panel","kind":"node","x":0,"y":300,"width":240)")) << tree();

  // A source that does not compile leaves the installed skin and the screen.
  const fs::path installed = device_.root() / "fs/Program Files/Lumivale/skins/bin/default.skin";
  // A snapshot of the installed skin taken before the broken round, to compare byte for byte
  // afterwards.
  const std::string before = read_text(installed);
  // Appending an unclosed "<node" makes the XML malformed, so the round fails with E001.
  std::ofstream(xml, std::ios::binary | std::ios::app) << "<node";
  const auto broken = watch_once(source);
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_NE(broken.err.find("default.xml:"), std::string::npos) << broken.err;
  EXPECT_NE(broken.err.find("error[E001]"), std::string::npos) << broken.err;
  EXPECT_EQ(read_text(installed), before);
  // The bottom panel is still at y 300, so the screen kept the skin installed by the earlier
  // round.
  EXPECT_NE(tree().find(R"("id":"bottom_panel","kind":"node","x":0,"y":300)"), std::string::npos);
  fs::remove_all(source);
}

}  // namespace
