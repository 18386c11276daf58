// The desktop window's key table: the lookup the window uses and the README's
// table both come from it.
#include "platform/screen/desktop_keys.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/screen/screen.h"

namespace {

namespace vk = platform::vk;

// Maps an SDL key and the Shift state to a phone key, with 0 for no phone key. Shift turns 3 and 8
// into # and *, leaves 9 as digit 9 and still gives the letter for z. F12 and a Shift key pressed
// alone map to nothing.
TEST(DesktopKeys, HostKeysGiveThePhonesKeys) {
  const struct {
    SDL_Keycode key;
    bool shift;
    uint32_t phone;
  } cases[] = {
      {SDLK_F1, false, vk::soft_left},
      {SDLK_HOME, false, vk::talk},
      {SDLK_F5, false, vk::phone_home},
      {SDLK_BACKSPACE, false, vk::back},
      {SDLK_3, false, vk::digit0 + 3},
      {SDLK_3, true, vk::pound},  // Shift+3 is '#'
      {SDLK_8, true, vk::star},
      {SDLK_9, true, vk::digit0 + 9},
      {SDLK_z, true, vk::letter_a + 25},
      {SDLK_KP_9, false, vk::numpad0 + 9},
      {SDLK_KP_0, false, vk::numpad0},
      {SDLK_F7, false, vk::volume_down},
      {SDLK_KP_DIVIDE, false, vk::divide},
      {SDLK_F12, false, 0},
      {SDLK_LSHIFT, true, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::desktop_phone_key(c.key, c.shift), c.phone) << "host key " << c.key;
}

TEST(DesktopKeys, TheReadmeTableAndTheHelpAreTheTable) {
  // LUMIVALE_SOURCE_DIR points the test at the source tree, where README.md lives.
  std::ifstream file(std::filesystem::path(LUMIVALE_SOURCE_DIR) / "README.md");
  std::vector<std::string> readme;
  bool in_table = false;
  for (std::string line; std::getline(file, line);) {
    // Rows follow the header line. The separator line is skipped, and the table ends at the first
    // line that is empty or doesn't start with |.
    if (line == "| host key | phone key |") {
      in_table = true;
    } else if (in_table && line.rfind("|---", 0) != 0) {
      if (line.empty() || line[0] != '|') break;
      readme.push_back(line);
    }
  }
  std::vector<std::string> rows;
  const std::string help = platform::desktop_key_help();
  for (const auto& row : platform::desktop_key_rows()) {
    // Each row is rebuilt in the README's format, so the README must list the same rows in the
    // same order.
    rows.push_back("| " + std::string(row.host) + " | " + std::string(row.phone) + " |");
    std::string phone;
    // Backticks are dropped before looking the phone text up in the help, where each entry ends
    // its line.
    for (const char c : row.phone)
      if (c != '`') phone += c;
    EXPECT_NE(help.find(phone + "\n"), std::string::npos) << phone;
    // Only the window's own keys (the inspector) map to no phone key, and say so.
    EXPECT_NE(row.keys.empty(), !row.phone.starts_with("no phone key")) << row.host;
  }
  EXPECT_EQ(readme, rows);
}

}  // namespace
