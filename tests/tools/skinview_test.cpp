// lumivale-skinview as a skin author runs it, on the bundled default skin.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/png.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using testing_support::bin_path;
using testing_support::run_process;

class SkinView : public ::testing::Test {
 protected:
  void SetUp() override { root_ = testing_support::make_temp_dir("lumivale-skinview-"); }
  void TearDown() override { std::filesystem::remove_all(root_); }
  testing_support::ProcessResult view(std::vector<std::string> args) {
    args.insert(args.begin(), {bin_path("lumivale-skinview"), "--device", root_.string()});
    return run_process(args);
  }
  std::filesystem::path root_;
};

TEST_F(SkinView, DumpsTheLaidOutTreeAtEitherDensity) {
  const auto small = view({"default", "Divider", "--dump", "--size", "240x320"});
  ASSERT_EQ(small.exit_code, 0) << small.err;
  EXPECT_EQ(small.out, "{} position=0 0 size=240 320 design_size=0 1 rs.size=0 0\n");
  const auto big = view({"default", "Divider", "--dump", "--size", "480x640", "--dpi", "192"});
  ASSERT_EQ(big.exit_code, 0) << big.err;
  EXPECT_EQ(big.out, "{} position=0 0 size=480 640 design_size=0 2 rs.size=0 0\n");
}

TEST_F(SkinView, WritesThePictureOfANode) {
  const auto png = root_ / "panel.png";
  const auto r = view({"default", "Panel", "-o", png.string(), "--size", "120x80"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  platform::RgbaImage image;
  ASSERT_TRUE(platform::read_png_rgba(png, image));
  EXPECT_EQ(image.width, 120);
  EXPECT_EQ(image.height, 80);
}

// A skin author's own skin and language file: the node shows the file's text.
TEST_F(SkinView, ShowsTheNodeInTheGivenLanguage) {
  const auto source = root_ / "texts.xml";
  std::ofstream(source) << R"(<skin><node name="Greeting"><string name="type" value="node"/>
      <node>
        <string name="type" value="text"/>
        <string name="id" value="g"/>
        <string name="text" value="HELLO"/>
        <font name="font" value="12 0 0 0 Tahoma"/>
        <int name="grow" value="1"/>
        <string name="anchor_x" value="MIN_SIDE_NO_SIZE"/>
      </node>
    </node></skin>)";
  const auto out = root_ / "compiled";
  const auto compiled =
      run_process({bin_path("lumivale-skinc"), "compile", source.string(), "-o", out.string()});
  ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
  const auto language = root_ / "long.lng";
  std::ofstream(language, std::ios::binary) << "HELLO = a much longer greeting\r\n";

  // The grown text's width tells which text the node shows: the key itself
  // without a language, the file's text with one.
  const auto skin = (out / "texts.skin").string();
  const auto bare = view({skin, "Greeting", "--dump"});
  const auto translated = view({skin, "Greeting", "--dump", "--language", language.string()});
  ASSERT_EQ(bare.exit_code, 0) << bare.err;
  ASSERT_EQ(translated.exit_code, 0) << translated.err;
  auto width = [](const std::string& dump) {
    const auto line = dump.find("{g}");
    const auto at = line == std::string::npos ? line : dump.find(" size=", line);
    int w = 0, h = 0;
    return at != std::string::npos && std::sscanf(dump.c_str() + at, " size=%d %d", &w, &h) == 2 ? w : -1;
  };
  ASSERT_GT(width(bare.out), 0) << bare.out;
  EXPECT_GT(width(translated.out), 2 * width(bare.out)) << bare.out << translated.out;
  const auto broken = view({skin, "Greeting", "--dump", "--language", (root_ / "missing.lng").string()});
  EXPECT_NE(broken.exit_code, 0);
}

// The home screen previews as it runs: the lock panel (which would cover the
// page) hidden, so the first icon's white plus shows; an installed language
// may be named.
TEST_F(SkinView, PreviewsTheHomeScreenAsItRuns) {
  const auto png = root_ / "home.png";
  for (const char* language : {"english", "russian"}) {
    const auto r = view({"default", "FormMain", "--icons", "--language", language, "-o", png.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    platform::RgbaImage image;
    ASSERT_TRUE(platform::read_png_rgba(png, image));
    const size_t at = (static_cast<size_t>(24) * static_cast<size_t>(image.width) + 30) * 4;  // the plus
    ASSERT_LT(at + 2, image.rgba.size());
    for (int c = 0; c < 3; ++c) EXPECT_GT(image.rgba[at + static_cast<size_t>(c)], 200) << language << c;
  }
  EXPECT_NE(view({"default", "FormMain", "--dump", "--language", "klingon"}).exit_code, 0);
}

TEST_F(SkinView, RefusesWhatItCannotShow) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"default", "NoSuchNode", "--dump"},
                                               {"no-such-skin", "Panel", "--dump"},
                                               {"default", "Panel"},
                                               {"default"},
                                               {"default", "Panel", "--size", "0x5", "--dump"}}) {
    const auto r = view(args);
    EXPECT_NE(r.exit_code, 0) << ::testing::PrintToString(args);
    EXPECT_FALSE(r.err.empty());
  }
  // A skin that does not load is refused with the reason.
  ASSERT_EQ(view({"default", "Panel", "--dump"}).exit_code, 0);  // lays the device out
  const auto bin = root_ / "fs" / "Program Files" / "Lumivale" / "skins" / "bin";
  const auto host = root_ / "host";
  std::filesystem::create_directories(host);
  std::filesystem::copy_file(bin / "default.skin", host / "default.skin");
  std::ofstream(host / "junk.skin") << "not a skin at all, only some text";
  struct Case {
    std::string skin;
    std::string reason;
  };
  for (const Case& c : {Case{"no-such-skin", "no-such-skin: there is no such file"},
                        Case{(host / "junk.skin").string(), "junk.skin: it is not a skin file"},
                        Case{(host / "default.skin").string(), "default.skin: its picture default_"}}) {
    const auto r = view({c.skin, "Panel", "--dump"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("cannot load the skin "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  const auto help = run_process({bin_path("lumivale-skinview"), "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--dump"), std::string::npos);
}

// The gallery: every screen of the asked skin, language and profile as a
// picture of the profile's screen, each shown by the index; a profile or
// language that does not exist is refused before anything is written.
TEST_F(SkinView, GalleryWritesEveryScreenAndAnIndex) {
  const auto out = root_ / "gallery";
  const auto r = view({"--gallery", out.string(), "--profiles", "smartphone", "--skins", "default",
                       "--languages", "english"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::ifstream in(out / "index.html");
  const std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto dir = out / "default" / "english" / "smartphone";
  int screens = 0;
  for (const char* screen :
       {"home", "home2", "editing", "lock", "plusmenu", "optionsmenu", "contacts", "card", "calendar",
        "tasks", "finder", "favorites", "settings", "guide", "chooser"}) {
    SCOPED_TRACE(screen);
    platform::RgbaImage image;
    ASSERT_TRUE(platform::read_png_rgba(dir / (std::string(screen) + ".png"), image));
    EXPECT_EQ(image.width, 176);
    EXPECT_EQ(image.height, 220);
    EXPECT_NE(index.find("default/english/smartphone/" + std::string(screen) + ".png"), std::string::npos);
    ++screens;
  }
  EXPECT_EQ(screens, 15);
  platform::RgbaImage sheet;
  ASSERT_TRUE(platform::read_png_rgba(dir / "sheet.png", sheet));
  EXPECT_GT(sheet.width, 4 * 176);

  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--gallery", (root_ / "g2").string(), "--profiles", "nosuch"},
        {"--gallery", (root_ / "g2").string(), "--languages", "klingon"},
        {"--gallery", (root_ / "g2").string(), "default", "Panel"}}) {
    const auto refused = view(args);
    EXPECT_EQ(refused.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(std::filesystem::exists(root_ / "g2" / "index.html"));
  }
}

// Without a device named, the gallery draws the skins of this build on a
// device of its own and leaves the default device alone (an older one would
// show the skins it was made with).
TEST_F(SkinView, GalleryWithoutADeviceUsesAFreshOne) {
  const auto out = root_ / "fresh";
  const auto r = run_process({"/usr/bin/env", "-u", "LUMIVALE_DEVICE",
                              "XDG_DATA_HOME=" + (root_ / "data").string(), bin_path("lumivale-skinview"),
                              "--gallery", out.string(), "--profiles", "pocketpc", "--languages", "english"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* skin : {"default", "light"}) {
    SCOPED_TRACE(skin);
    platform::RgbaImage image;
    EXPECT_TRUE(platform::read_png_rgba(out / skin / "english" / "pocketpc" / "home.png", image));
  }
  EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "lumivale" / "devices" / "default"));
}

}  // namespace
