// The desktop window opens SDL only when it is shown: the process starts
// without the library, and a window on SDL's dummy video driver loads it.
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "platform/screen/screen.h"

namespace {

bool sdl_loaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        if (info->dlpi_name && std::string(info->dlpi_name).find("libSDL2") != std::string::npos)
          *static_cast<bool*>(data) = true;
        return 0;
      },
      &found);
  return found;
}

TEST(DesktopBackend, LoadsSdlOnlyWhenAWindowIsShown) {
  EXPECT_FALSE(sdl_loaded()) << "the test program links SDL";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  std::string error;
  auto backend = platform::make_desktop_backend(platform::current_profile(), 1, &error);
  ASSERT_NE(backend, nullptr) << error;
  EXPECT_STREQ(backend->name(), "desktop");
  EXPECT_TRUE(sdl_loaded());
  const std::vector<uint16_t> frame(240 * 320, 0xF800);
  backend->show(frame.data(), 240, 320, 240 * 2);
  backend.reset();
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
