// The README's shell blocks run as written: each from a copy of the
// repository root's view (assets/ and docs/ reachable), with the build's bin
// folder on the PATH and LUMIVALE_DEVICE naming a new device, as the README
// promises its reader. A block whose first line says it is not run is skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using testing_support::bin_path;

struct Block {
  int line = 0;  // of the opening fence
  std::string text;
};

std::vector<Block> shell_blocks(const std::string& markdown) {
  std::vector<Block> blocks;
  std::istringstream in(markdown);
  std::string line;
  int number = 0;
  Block* open = nullptr;
  bool other_fence = false;
  while (std::getline(in, line)) {
    ++number;
    if (open) {
      if (line.rfind("```", 0) == 0) {
        open = nullptr;
      } else {
        open->text += line + "\n";
      }
    } else if (other_fence) {
      if (line.rfind("```", 0) == 0) other_fence = false;
    } else if (line == "```sh") {
      blocks.push_back({number, {}});
      open = &blocks.back();
    } else if (line.rfind("```", 0) == 0) {
      other_fence = true;
    }
  }
  return blocks;
}

bool not_run(const Block& block) {
  return block.text.rfind("# not run", 0) == 0;
}

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

TEST(Readme, EveryShellBlockRunsAsWritten) {
  const std::filesystem::path source(LUMIVALE_SOURCE_DIR);
  std::ifstream file(source / "README.md");
  std::stringstream readme;
  readme << file.rdbuf();
  const auto blocks = shell_blocks(readme.str());
  ASSERT_GE(blocks.size(), 10u) << "the README's shell blocks were not found";
  const std::string bin = std::filesystem::path(bin_path("lumivale")).parent_path().string();
  int ran = 0;
  for (const Block& block : blocks) {
    if (not_run(block)) continue;
    ++ran;
    SCOPED_TRACE("README.md:" + std::to_string(block.line));
    const auto dir = testing_support::make_temp_dir("lumivale-readme-");
    std::filesystem::create_directory_symlink(source / "assets", dir / "assets");
    std::filesystem::create_directory_symlink(source / "docs", dir / "docs");
    // Programs left in the background are stopped in order when the block ends.
    const std::string script = "cd " + quoted(dir.string()) + " || exit 99\n" + "export PATH=" + quoted(bin) +
                               ":\"$PATH\" LUMIVALE_DEVICE=" + quoted((dir / "device").string()) + "\n" +
                               "trap 'kill $(jobs -p) 2>/dev/null || true; wait' EXIT\n" +
                               "set -e -o pipefail\n" + block.text;
    const auto result = testing_support::run_process({"/usr/bin/timeout", "300", "/bin/bash", "-c", script});
    EXPECT_EQ(result.exit_code, 0) << block.text << "\n--- stdout:\n"
                                   << result.out << "\n--- stderr:\n"
                                   << result.err;
    std::filesystem::remove_all(dir);
  }
  EXPECT_GE(ran, 5);
}

}  // namespace
