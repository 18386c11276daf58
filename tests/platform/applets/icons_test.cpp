// Icon resources of the device's modules and the shell's icons for files.
#include "platform/icons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/icon_resources.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/unicode.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using testing_support::DeviceTest;

// Reads a host file whole as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or replaces a host file; the temporary stream flushes and closes at the end of the
// statement.
void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Two empty pictures do not match, so a missing picture can never pass as "the same".
bool same_picture(const std::optional<IconPicture>& a, const std::optional<IconPicture>& b) {
  return a && b && a->width == b->width && a->height == b->height && a->argb == b->argb;
}

TEST_F(DeviceTest, PocketOutlooksIconsComeFromOutresAtTheSystemSize) {
  const int system = system_metric(Metric::icon_width);
  std::optional<IconPicture> pictures[3];
  for (uint32_t id : {10000u, 10001u, 10002u}) {
    // id - 10000 maps resources 10000 to 10002 onto slots 0 to 2.
    auto& picture = pictures[id - 10000];
    picture = module_icon(u"\\windows\\outres.dll", id);
    ASSERT_TRUE(picture) << id;
    EXPECT_EQ(picture->width, system);
    EXPECT_EQ(picture->height, system);
    ASSERT_EQ(picture->argb.size(), static_cast<size_t>(system * system));
    // Rounded corners: the corner shows what lies beneath, the middle is covered.
    EXPECT_EQ(picture->argb[0] >> 24, 0u) << id;
    // For a system size of 32 this is 512 + 16 = 528, which is row 16, column 16, the middle of
    // the picture.
    EXPECT_EQ(picture->argb[system * system / 2 + system / 2] >> 24, 0xFFu) << id;
    const auto large = module_icon(u"outres.dll", id, 64);
    ASSERT_TRUE(large);
    EXPECT_EQ(large->width, 64);
  }
  EXPECT_FALSE(same_picture(pictures[0], pictures[1]));
  EXPECT_FALSE(same_picture(pictures[1], pictures[2]));
  // An id past the last resource, a module that does not exist, and a built-in library all give
  // nothing.
  EXPECT_FALSE(module_icon(u"outres.dll", 10003));
  EXPECT_FALSE(module_icon(u"missing.dll", 10000));
  EXPECT_FALSE(module_icon(u"phone.dll", 1)) << "a built-in library has no icon resources";
}

// The "vga" profile makes icons 64 pixels; the profile is restored before the ASSERT, so a failure
// cannot leave it switched.
TEST_F(DeviceTest, TheIconSizeFollowsTheProfile) {
  const DeviceProfile before = current_profile();
  DeviceProfile vga = *find_device_profile("vga");
  set_current_profile(vga);
  const auto picture = module_icon(u"outres.dll", 10000);
  set_current_profile(before);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width, 64);
}

TEST(IconResource, DamagedBytesAreRefusedAndGoodOnesScaleByAveraging) {
  const auto png = read_bytes(std::filesystem::path(LUMIVALE_ASSETS_DIR) / "modules/outres/10000.png");
  ASSERT_GT(png.size(), 100u);
  // Every cut of a good picture is refused or read whole, never read past.
  for (size_t cut = 0; cut < png.size(); cut += 7)
    if (auto picture = decode_icon_resource({png.data(), cut}, 32)) {
      EXPECT_EQ(picture->argb.size(), 32u * 32u);
    }
  std::vector<uint8_t> flipped = png;
  flipped[flipped.size() / 2] ^= 0x5A;  // the checksum no longer holds
  EXPECT_FALSE(decode_icon_resource(flipped, 32));
  // Sizes of 0, -1 and one above kMaxIconSize are refused before any decoding.
  for (int size : {0, -1, kMaxIconSize + 1}) EXPECT_FALSE(decode_icon_resource(png, size)) << size;

  const auto same = decode_icon_resource(png, 64);
  const auto half = decode_icon_resource(png, 32);
  ASSERT_TRUE(same && half);
  // A pixel of the half-size picture is the opacity-weighted mean of its 2x2 block.
  for (int y = 0; y < 32; y += 5) {
    for (int x = 0; x < 32; x += 3) {
      // Pixels are sampled every 3 columns and 5 rows. For alphas 255, 255, 0, 0 and reds 200,
      // 100: expected alpha is (510+2)/4 = 128 and red is (51000+25500)/510 = 150, so transparent
      // pixels add nothing to the colour.
      uint32_t alpha = 0, red = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const uint32_t p = same->argb[(2 * y + dy) * 64 + 2 * x + dx];
          alpha += p >> 24;
          red += ((p >> 16) & 0xFF) * (p >> 24);
        }
      const uint32_t h = half->argb[y * 32 + x];
      EXPECT_NEAR(static_cast<int>(h >> 24), static_cast<int>((alpha + 2) / 4), 1) << x << "," << y;
      // When all four pixels are transparent the weighted red is undefined, so it is not checked.
      if (alpha > 0) {
        EXPECT_NEAR(static_cast<int>((h >> 16) & 0xFF), static_cast<int>(red / alpha), 1);
      }
    }
  }
}

TEST_F(DeviceTest, TheShellPicksAPictureForEveryKindOfFile) {
  const auto windows = device_.host(u"\\Windows");
  const auto documents = device_.host(u"\\My Documents");
  for (const char* name : {"a.txt", "b.TXT", "c.doc", "d.xls", "e.ppt", "f.pdf", "g.jpg", "h.png", "i.mp3",
                           "j.htm", "k.xyz", "noextension", "l.reg1"})
    write_file(documents / name, "x");
  // Each shortcut's text names its target in quotes after '#'. Gone points at a program that does
  // not exist, and Loop points at itself.
  write_file(windows / "Start Menu" / "Calculator.lnk", "14#\"\\Windows\\calc.exe\"");
  write_file(windows / "Start Menu" / "Gone.lnk", "14#\"\\Windows\\gone.exe\"");
  write_file(windows / "Start Menu" / "Loop.lnk", "24#\"\\Windows\\Start Menu\\Loop.lnk\"");
  // unknown.exe is a shell script, not a module with icon resources, yet it must still get an
  // index, and the same one on each call.
  write_file(windows / "unknown.exe", "#!/bin/false\n");
  Registry& reg = Device::current()->registry();
  // .reg1 maps to the class reg1file, whose open command runs pxl.exe, so l.reg1 must take
  // pxl.exe's picture.
  ASSERT_TRUE(reg.set(RegRoot::classes_root, u".reg1", u"", RegValue::string(u"reg1file")));
  ASSERT_TRUE(reg.set(RegRoot::classes_root, u"reg1file\\Shell\\Open\\Command", u"",
                      RegValue::string(u"\"\\Windows\\pxl.exe\" \"%1\"")));

  const auto index = [](std::u16string_view path) { return shell_icon_index(path); };
  // Same picture, same index; different pictures, different indices.
  EXPECT_EQ(index(u"\\My Documents\\a.txt"), index(u"\\My Documents\\b.TXT"));
  EXPECT_EQ(index(u"\\Windows\\Start Menu\\Calculator.lnk"), index(u"\\Windows\\calc.exe"));
  EXPECT_EQ(index(u"\\My Documents\\k.xyz"), index(u"\\My Documents\\noextension")) << "generic document";
  EXPECT_EQ(index(u"\\My Documents\\l.reg1"), index(u"\\Windows\\pxl.exe")) << "by the registered program";
  EXPECT_EQ(index(u"\\Windows\\unknown.exe"), index(u"\\Windows\\unknown.exe"));
  EXPECT_EQ(index(u"\\My Documents"), index(u"\\Windows\\Start Menu")) << "folders";
  // Every listed path must get an index no other listed path has, and the picture stored at that
  // index must be the file's own.
  std::set<int> distinct;
  for (const char16_t* path :
       {u"\\My Documents\\a.txt", u"\\My Documents\\c.doc", u"\\My Documents\\d.xls",
        u"\\My Documents\\e.ppt", u"\\My Documents\\f.pdf", u"\\My Documents\\g.jpg",
        u"\\My Documents\\i.mp3", u"\\My Documents\\j.htm", u"\\My Documents\\k.xyz", u"\\My Documents",
        u"\\Windows\\calc.exe", u"\\Windows\\notes.exe", u"\\Windows\\unknown.exe", u"\\Windows\\cplmain.cpl",
        u"\\Windows\\backlight.cpl"}) {
    const auto i = index(path);
    ASSERT_TRUE(i) << to_utf8(path);
    EXPECT_TRUE(distinct.insert(*i).second) << to_utf8(path) << " shares a picture";
    // The list's picture is the file's picture.
    EXPECT_TRUE(same_picture(shell_icon_at(*i), shell_file_icon(path))) << to_utf8(path);
  }
  // The two image files share one picture even though their extensions differ.
  EXPECT_EQ(index(u"\\My Documents\\g.jpg"), index(u"\\My Documents\\h.png"));

  // No picture for what is not there, nor for a shortcut to nothing.
  for (const char16_t* path : {u"\\My Documents\\missing.txt", u"\\Windows\\Start Menu\\Gone.lnk",
                               u"\\Windows\\Start Menu\\Loop.lnk", u"\\Nowhere", u""}) {
    EXPECT_FALSE(shell_file_icon(path)) << to_utf8(path);
    EXPECT_FALSE(index(path)) << to_utf8(path);
  }
  // Indices below 0 or far past the list give nothing.
  EXPECT_FALSE(shell_icon_at(-1));
  EXPECT_FALSE(shell_icon_at(1 << 20));
}

TEST_F(DeviceTest, ASettingsLibraryShowsItsFirstIconAndOneWithoutIconsTheSettingsPicture) {
  // A settings library shows its icon resource 100. A .cpl file that is not a library gets
  // ctlpnl.exe's picture instead and has no resource 100.
  EXPECT_TRUE(same_picture(shell_file_icon(u"\\Windows\\cplmain.cpl"), module_icon(u"cplmain.cpl", 100)));
  write_file(device_.host(u"\\Windows") / "plain.cpl", "not a library");
  EXPECT_TRUE(
      same_picture(shell_file_icon(u"\\Windows\\plain.cpl"), shell_file_icon(u"\\Windows\\ctlpnl.exe")))
      << "the settings picture";
  EXPECT_FALSE(module_icon(u"plain.cpl", 100));
}

TEST_F(DeviceTest, EveryInstalledProgramHasAPictureOfItsOwn) {
  std::set<std::vector<uint32_t>> seen;
  size_t programs = 0;
  // Each program's shell picture must equal its icon resource 1. The ARGB vectors go into a set,
  // so its size counts the distinct pictures.
  for (const FindData& entry : find_files(u"\\Windows\\*.exe")) {
    const std::u16string path = u"\\Windows\\" + entry.name;
    const auto picture = shell_file_icon(path);
    ASSERT_TRUE(picture) << to_utf8(path);
    EXPECT_TRUE(same_picture(picture, module_icon(path, 1))) << to_utf8(path);
    seen.insert(picture->argb);
    ++programs;
  }
  // More than 20 programs shows the image was searched at all, so the count check below is not
  // trivially met.
  EXPECT_GT(programs, 20u);
  // tmail and pmail share the messaging picture; every other one differs.
  EXPECT_EQ(seen.size(), programs - 1);
}

}  // namespace
