/*
 * Checks how compiled skin files are loaded into a Properties object and read back. The fixture
 * compiles XML sources into the device folder kBin and loads each skin by its device path, passing
 * a scale shift. The tests cover typed getters and their fallbacks, scaling of points and picture
 * regions, fonts, and the node tree. They also check the log, failed loads that leave the previous
 * skin in place, source positions, the order in which a user skin is chosen, reload listeners, and
 * blending of translucent pixels. Log assertions only hold when switch_log_on runs before the load
 * being checked.
 */
#include "skin/properties.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/registry.h"
#include "gfx/row_op.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/skin_fixture.h"

namespace {

using namespace lv;
using testing_support::DeviceTest;

// Node "abc" holds one attribute of every type. "value" appears as both an int and a string, so it
// shows that each type has its own names. Its ints "B", "a", "ab" and "abc" test code-unit
// ordering, and the three top-level nodes reuse those names, so lookup by node name meets the same
// ordering.
const char* kRoundTrip = R"(<skin>
  <node name="abc">
    <int name="value" value="-7"/>
    <string name="value" value="text of abc"/>
    <point name="pos" x="-3" y="5"/>
    <color name="tint" value="#102030"/>
    <font name="font" value="12 1 0 0 Tahoma"/>
    <font name="small" value="9"/>
    <picture name="frame" file="button" rect="24 0 24 24" border="8 6 4 2" flag="3"/>
    <picture name="whole" file="wallpaper"/>
    <int name="B" value="1"/><int name="a" value="2"/><int name="ab" value="3"/><int name="abc" value="4"/>
    <node><string name="id" value="first"/><node><string name="id" value="grandchild"/></node></node>
    <node><string name="id" value="second"/></node>
  </node>
  <node name="ab"><int name="value" value="1"/></node>
  <node name="B"><int name="value" value="2"/></node>
  <node name="a"><int name="value" value="3"/></node>
</skin>
)";

class PropertiesTest : public DeviceTest {
 protected:
  // Device folder of the compiled test skins.
  static constexpr std::u16string_view kBin = u"\\Skins";

  // Host-side path of kBin, used to write or damage files directly, outside the skin compiler.
  std::filesystem::path bin() const { return device_.host(kBin); }
  // Compiles the XML into name.skin under kBin, together with the pictures it uses.
  void compile(const std::string& name, const std::string& text) {
    testing_support::compile_skin(name, text, kBin);
  }
  // Builds the device path that load_skin takes, e.g. "round" gives "\Skins\round.skin".
  std::u16string skin_path(const char16_t* name) const {
    return std::u16string(kBin) + u"\\" + name + u".skin";
  }
  // Reads the program's log file from the device; it only gains lines once switch_log_on has run.
  std::string log() const { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); }
  // Turns logging on through the DWORD "Log" under kFrameKey; tests call it before the load whose
  // lines they look for.
  void switch_log_on() { ASSERT_TRUE(reg_write_dword(kFrameKey, u"Log", 1)); }
};

TEST_F(PropertiesTest, RoundTripOfEveryAttributeTypeAndTheTree) {
  compile("round", kRoundTrip);
  Properties skin;
  // Scale shift 1 doubles every scaled value, so the point (-3, 5) comes back as (-6, 10).
  ASSERT_TRUE(skin.load_skin(skin_path(u"round"), 1));
  EXPECT_EQ(skin.scale_shift(), 1);

  // The top-level named nodes are found by name even though the file orders them differently from
  // the source.
  for (const auto& [name, value] : {std::pair{u"ab", 1}, {u"B", 2}, {u"a", 3}}) {
    const NodeRecord node = skin.find_node(name);
    ASSERT_TRUE(node);
    EXPECT_EQ(skin.get_integer(node, u"value", 0), value);
  }
  // A name that only extends "abc", and the empty name, both miss.
  EXPECT_FALSE(skin.find_node(u"abcd"));
  EXPECT_FALSE(skin.find_node(u""));

  const NodeRecord abc = skin.find_node(u"abc");
  ASSERT_TRUE(abc);
  // Names sort by code unit: "B" < "a" < "ab" < "abc"; all found.
  EXPECT_EQ(skin.get_integer(abc, u"B", 0), 1);
  EXPECT_EQ(skin.get_integer(abc, u"a", 0), 2);
  EXPECT_EQ(skin.get_integer(abc, u"ab", 0), 3);
  EXPECT_EQ(skin.get_integer(abc, u"abc", 0), 4);
  // Lookup is case-sensitive: "b" is not "B", so the fallback 99 comes back.
  EXPECT_EQ(skin.get_integer(abc, u"b", 99), 99);
  // Each type is its own namespace.
  EXPECT_EQ(skin.get_integer(abc, u"value", 0), -7);
  EXPECT_EQ(skin.get_string(abc, u"value", u""), u"text of abc");
  const std::u16string fallback = u"fallback";
  // A missing string hands back a reference to the fallback object itself, as the equal addresses
  // show; "pos" exists only as a point.
  EXPECT_EQ(&skin.get_string(abc, u"pos", fallback), &fallback);
  // "tint" exists only as a colour, so the integer getter gives the fallback.
  EXPECT_EQ(skin.get_integer(abc, u"tint", 5), 5);

  // Points scale; the fallback does not.
  EXPECT_EQ(skin.get_point(abc, u"pos", {}), (Point{-6, 10}));
  EXPECT_EQ(skin.get_point(abc, u"none", {7, 7}), (Point{7, 7}));
  // "#102030" splits into red 0x10, green 0x20 and blue 0x30, with alpha set to 255.
  EXPECT_EQ(skin.get_color(abc, u"tint", {}), (Color{0x10, 0x20, 0x30, 255}));
  EXPECT_EQ(skin.get_color(abc, u"none", {1, 2, 3, 4}), (Color{1, 2, 3, 4}));

  // The rect is x y width height and the border is left top right bottom. Traced: p0 = (24, 0), p3
  // = (24+24, 0+24) = (48, 24), p1 = p0 + (8, 6) = (32, 6), and p2 = p3 - (4, 2) = (44, 22). Each
  // point is then shifted left by 1.
  const PictureView frame = skin.get_picture(abc, u"frame", {});
  EXPECT_EQ(frame.picture->size(), (Size{48, 24}));
  EXPECT_EQ(frame.p0, (Point{48, 0}));   // (24, 0) << 1
  EXPECT_EQ(frame.p1, (Point{64, 12}));  // (32, 6) << 1
  EXPECT_EQ(frame.p2, (Point{88, 44}));  // (44, 22) << 1
  EXPECT_EQ(frame.p3, (Point{96, 48}));  // (48, 24) << 1
  EXPECT_EQ(frame.level, 1);
  EXPECT_EQ(frame.flag, 3);
  // A picture with no rect spans the whole bitmap. picture->size() stays 240x320 unscaled, while
  // p3 is scaled to (480, 640).
  const PictureView whole = skin.get_picture(abc, u"whole", {});
  EXPECT_EQ(whole.p3, (Point{480, 640}));
  EXPECT_EQ(whole.picture->size(), (Size{240, 320}));
  EXPECT_TRUE(skin.get_picture(abc, u"none", {}).is_empty());

  // Fonts at the skin's scale; a short description keeps the defaults.
  const FontRef font = skin.get_font(abc, u"font", nullptr);
  ASSERT_TRUE(font);
  // The fields "1 0 0" become the three flags, and the second field is 2 for both fonts at shift
  // 1. The one-field "9" takes the default flags and face.
  EXPECT_EQ(font->desc(), (FontDesc{12, 2, true, false, false, u"Tahoma"}));
  const FontRef small = skin.get_font(abc, u"small", nullptr);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->desc(), (FontDesc{9, 2, false, false, false, u"Tahoma"}));
  // The font cache hands the same FontRef to any equal description.
  EXPECT_EQ(small, get_font(FontDesc{9, 2, false, false, false, u"Tahoma"}));  // shared through the cache
  EXPECT_EQ(skin.get_font(abc, u"none", nullptr), nullptr);

  // Unnamed child nodes keep their source order and nest as written.
  ASSERT_EQ(abc.child_count(), 2u);
  EXPECT_EQ(skin.get_string(abc.child(0), u"id", u""), u"first");
  EXPECT_EQ(skin.get_string(abc.child(1), u"id", u""), u"second");
  ASSERT_EQ(abc.child(0).child_count(), 1u);
  EXPECT_EQ(skin.get_string(abc.child(0).child(0), u"id", u""), u"grandchild");
  // Counts are per type: five ints (value, B, a, ab, abc) and two pictures.
  EXPECT_EQ(abc.attribute_count(AttrType::integer), 5u);
  EXPECT_EQ(abc.attribute_count(AttrType::picture), 2u);
  EXPECT_EQ(abc.child(1).attribute_count(AttrType::point), 0u);
}

// A Properties with nothing loaded finds no node, and getters given a null record return their
// fallback.
TEST_F(PropertiesTest, EmptySkinAndGettersOfNullRecordsGiveDefaults) {
  Properties skin;
  EXPECT_FALSE(skin.find_node(u"x"));
  EXPECT_EQ(skin.get_integer({}, u"x", 5), 5);
  // The smallest skin: header only, no nodes.
  std::vector<uint8_t> bytes(92, 0);
  // The file's mark: four UTF-16 code units stored low byte first at the start of the header.
  const char16_t magic[4] = {0x0421, 0x043A, 0x0438, 0x043D};
  for (int i = 0; i < 4; ++i) bytes[2 * i] = magic[i] & 0xFF, bytes[2 * i + 1] = magic[i] >> 8;
  // Bytes 72 to 75 read as the int32 -1, the value that tree entries use for "none".
  for (int i = 72; i < 76; ++i) bytes[i] = 0xFF;
  std::filesystem::create_directories(bin());
  std::ofstream(bin() / "min.skin", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), 92);
  // One byte short of the 92-byte header, so this file is refused.
  std::ofstream(bin() / "short.skin", std::ios::binary).write(reinterpret_cast<char*>(bytes.data()), 91);
  EXPECT_FALSE(skin.load_skin(skin_path(u"short"), 0));
  ASSERT_TRUE(skin.load_skin(skin_path(u"min"), 0));
  EXPECT_FALSE(skin.find_node(u"Splash"));
}

// Checks the exact log lines a load writes, and that a failed load leaves the earlier skin fully
// in use.
TEST_F(PropertiesTest, LogsTheLoadAndAFailedLoadKeepsTheOldSkin) {
  compile("good", kRoundTrip);
  compile("bad", R"(<skin><node name="n"><picture name="p" file="button"/></node></skin>)");
  // A 24-bit picture in place of the 16-bit one.
  std::ofstream(bin() / "bad_button.bmp", std::ios::binary | std::ios::trunc) << std::string(70, 'B');

  // Logging has to be on before the first load, or none of its lines are written.
  switch_log_on();
  Properties skin;
  ASSERT_TRUE(skin.load_skin(skin_path(u"good"), 0));
  const std::string text = log();
  EXPECT_NE(text.find("Properties::load_skin 1\nsizeof(Node*4)=8\nsizeof(IntegerNode*4)=32\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("PictureNode::Size=20\n"), std::string::npos);
  EXPECT_NE(text.find("PropertiesImpl::PropertiesImpl picture load time="), std::string::npos);
  EXPECT_NE(text.find(" {good_button}\n"), std::string::npos);
  EXPECT_NE(text.find("PropertiesImpl::PropertiesImpl fonts create time="), std::string::npos);
  EXPECT_NE(text.find("Properties::load_skin 2\nProperties::load_skin 3\n"), std::string::npos);

  // The load is tried at shift 1. The checks below show that the path, the shift 0 and the
  // unscaled picture point (48, 24) of "good" are still the ones in use.
  EXPECT_FALSE(skin.load_skin(skin_path(u"bad"), 1));
  EXPECT_NE(log().find("PropertiesImpl::PropertiesImpl picture failed to load {bad_button}\n"),
            std::string::npos);
  EXPECT_EQ(skin.path(), skin_path(u"good"));
  EXPECT_EQ(skin.scale_shift(), 0);
  EXPECT_EQ(skin.get_integer(skin.find_node(u"a"), u"value", 0), 3);
  EXPECT_EQ(skin.get_picture(skin.find_node(u"abc"), u"frame", {}).p3, (Point{48, 24}));
}

// Checks that source positions come from the skin currently loaded, and that a damaged map costs
// only the positions.
TEST_F(PropertiesTest, SourcePositionsComeFromTheLoadedSkinAndADamagedMapIsLoggedOnce) {
  const testing_support::SkinSourceDir src;
  const std::string xml = "<skin>\n<node name=\"a\">\n<node/>\n</node>\n</skin>\n";
  src.compile("mapped", xml, bin(), skinc::CompileOptions{.source_map = true});
  std::filesystem::copy_file(bin() / "mapped.skin", bin() / "broken.skin");
  {
    // An unknown version of the map: the skin loads and shows without it.
    std::fstream f(bin() / "broken.skin", std::ios::in | std::ios::out | std::ios::binary);
    // The first section-table entry holds the map's offset at byte 4; writing 7 there sets a map
    // version the reader does not know, as the log line below confirms.
    char table[12];
    f.seekg(skin_format::kSectionTable);
    f.read(table, sizeof table);
    f.seekp(skin_format::read_i32(reinterpret_cast<const uint8_t*>(table) + 4));
    f.put('\x07');
  }
  switch_log_on();
  Properties skin;
  ASSERT_TRUE(skin.load_skin(skin_path(u"mapped"), 0));
  const NodeRecord a = skin.find_node(u"a");
  EXPECT_EQ(source_position_of(a).text(), "mapped.xml:2");
  EXPECT_EQ(source_position_of(a.child(0)).text(), "mapped.xml:3");
  // A record kept across a reload is known to be gone.
  const uint64_t serial = skin.file()->serial();
  EXPECT_EQ(SkinFile::live_record(serial, a.offset()), a);

  ASSERT_TRUE(skin.load_skin(skin_path(u"broken"), 0));
  EXPECT_FALSE(SkinFile::live_record(serial, a.offset()));
  const NodeRecord b = skin.find_node(u"a");
  ASSERT_TRUE(b);
  EXPECT_FALSE(source_position_of(b));
  EXPECT_FALSE(source_position_of(b.child(0)));
  const std::string text = log();
  const std::string line = "skin source map ignored: source map: version 7 is not known\n";
  EXPECT_NE(text.find(line), std::string::npos) << text;
  // find equal to rfind means the warning was written exactly once.
  EXPECT_EQ(text.find(line), text.rfind(line));
}

// Both a cut file and a picture too small for its regions fail the load, are logged, and leave
// "good" loaded.
TEST_F(PropertiesTest, DamagedFilesAndPicturesSmallerThanTheirRegionsFailTheLoad) {
  compile("good", kRoundTrip);
  switch_log_on();
  Properties skin;
  ASSERT_TRUE(skin.load_skin(skin_path(u"good"), 0));

  // Cut in the middle of the last record.
  const std::string bytes = testing_support::read_bytes(bin() / "good.skin");
  // The last 10 bytes are dropped, so the final record ends past the end of the file.
  std::ofstream(bin() / "cut.skin", std::ios::binary) << bytes.substr(0, bytes.size() - 10);
  EXPECT_FALSE(skin.load_skin(skin_path(u"cut"), 0));
  EXPECT_NE(log().find("PropertiesImpl::PropertiesImpl damaged skin [\\Skins\\cut.skin]: "),
            std::string::npos)
      << log();

  // A 16-bit picture smaller than the regions the skin draws from it.
  compile("small",
          R"(<skin><node name="n"><picture name="p" file="button" rect="24 0 24 24"/></node></skin>)");
  // A 4x4 bitmap, while the skin asks for a 24x24 region starting at x = 24.
  skinc::Picture tiny{"small_button", 4, 4, std::vector<uint16_t>(16, 0x1234)};
  const auto bmp = skinc::encode_bmp(tiny);
  std::ofstream(bin() / "small_button.bmp", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bmp.data()), static_cast<std::streamsize>(bmp.size()));
  EXPECT_FALSE(skin.load_skin(skin_path(u"small"), 0));
  EXPECT_NE(log().find("PropertiesImpl::PropertiesImpl picture region outside the picture {small_button}\n"),
            std::string::npos);
  EXPECT_EQ(skin.path(), skin_path(u"good"));
}

// Checks the order of choice: the registry's "Skin" value, then "default", then the first skin
// listed.
TEST_F(PropertiesTest, UserSkinCandidatesInOrder) {
  const std::u16string base = u"\\App";
  const std::u16string_view user_bin = u"\\App\\skins\\bin";
  const auto skins = device_.host(user_bin);
  const char* one = R"(<skin><node name="which"><int name="v" value="1"/></node></skin>)";
  Properties skin;
  // With no skins in the folder there is nothing to load.
  EXPECT_FALSE(load_user_skin(skin, 0, base));

  testing_support::compile_skin(
      "zeta", R"(<skin><node name="which"><int name="v" value="26"/></node></skin>)", user_bin);
  testing_support::compile_skin("beta", R"(<skin><node name="which"><int name="v" value="2"/></node></skin>)",
                                user_bin);
  // "beta" is taken over "zeta" because no name or default exists and beta is listed first.
  ASSERT_TRUE(load_user_skin(skin, 0, base));  // no name, no default: the first listed
  EXPECT_EQ(skin.get_integer(skin.find_node(u"which"), u"v", 0), 2);

  // Once a skin named "default" exists, it wins over the first listed skin.
  testing_support::compile_skin("default", one, user_bin);
  ASSERT_TRUE(load_user_skin(skin, 0, base));
  EXPECT_EQ(skin.get_integer(skin.find_node(u"which"), u"v", 0), 1);

  // A damaged skin of the user's choice falls back to the default one.
  std::ofstream(skins / "broken.skin", std::ios::binary) << std::string(200, '\x21');
  // broken.skin is 200 '!' bytes, not a skin, so its load fails and the default one (value 1) is
  // used.
  ASSERT_TRUE(reg_write_string(kProductKey, u"Skin", u"broken"));
  ASSERT_TRUE(load_user_skin(skin, 0, base));
  EXPECT_EQ(skin.get_integer(skin.find_node(u"which"), u"v", 0), 1);

  ASSERT_TRUE(reg_write_string(kProductKey, u"Skin", u"zeta"));
  ASSERT_TRUE(load_user_skin(skin, 0, base));
  EXPECT_EQ(skin.get_integer(skin.find_node(u"which"), u"v", 0), 26);
}

// A skin that is not for the program's screens (the splash skin) is never
// taken, even when the registry names it, and every skin passed over is
// logged with the reason: a damaged picture does not switch skins silently.
TEST_F(PropertiesTest, UserSkinsPassedOverAreNamedInTheLog) {
  switch_log_on();
  const std::u16string base = u"\\App";
  const std::u16string_view user_bin = u"\\App\\skins\\bin";
  const char* source = R"(<skin><node name="which"><int name="v" value="#"/></node></skin>)";
  // Returns the source with its '#' replaced by n, so each skin tells which one was loaded.
  auto numbered = [&](int n) {
    std::string s = source;
    s.replace(s.find('#'), 1, std::to_string(n));
    return s;
  };
  testing_support::compile_skin("splash", numbered(1), user_bin);
  Properties skin;
  ASSERT_TRUE(reg_write_string(kProductKey, u"Skin", u"splash"));
  // Naming splash in the registry is refused, and with no other skin the call fails.
  EXPECT_FALSE(load_user_skin(skin, 0, base));  // the splash skin alone: nothing to use
  EXPECT_NE(log().find("load_user_skin: splash is not a skin for the program's screens\n"),
            std::string::npos);

  testing_support::compile_skin("default", numbered(2), user_bin);
  ASSERT_TRUE(load_user_skin(skin, 0, base));
  EXPECT_EQ(skin.get_integer(skin.find_node(u"which"), u"v", 0), 2);
  EXPECT_NE(log().find("load_user_skin: using the skin default instead\n"), std::string::npos);

  // The user's skin with a damaged picture: the default one, and why.
  testing_support::compile_skin(
      "mine", R"(<skin><node name="which"><picture name="p" file="button"/></node></skin>)", user_bin);
  // A file that is not a valid bitmap, under the picture name the skin "mine" needs.
  std::ofstream(device_.host(u"\\App\\skins\\bin\\mine_button.bmp"), std::ios::binary | std::ios::trunc)
      << "BM damaged";
  ASSERT_TRUE(reg_write_string(kProductKey, u"Skin", u"mine"));
  ASSERT_TRUE(load_user_skin(skin, 0, base));
  EXPECT_EQ(skin.get_integer(skin.find_node(u"which"), u"v", 0), 2);
  EXPECT_NE(
      log().find("load_user_skin: the skin mine cannot be used: its picture mine_button.bmp is missing or "
                 "not a 16-bit 5-6-5 bitmap\n"),
      std::string::npos)
      << log();
}

// The scale shift steps at multiples of 192 dpi: 0 below 192, 1 up to 383, and 2 from 384.
static_assert(scale_shift_for_dpi(96) == 0 && scale_shift_for_dpi(191) == 0 &&
              scale_shift_for_dpi(192) == 1 && scale_shift_for_dpi(383) == 1 &&
              scale_shift_for_dpi(384) == 2);

// Uses the skins shipped in the device image rather than compiled ones: the splash skin's animated
// wait node, then the user skin at the default base.
TEST_F(PropertiesTest, BundledSkinsLoadFromTheDeviceImage) {
  Properties skin;
  ASSERT_TRUE(skin.load_skin(u"%app_path%/skins/bin/splash.skin", 0));
  const NodeRecord splash = skin.find_node(u"Splash");
  ASSERT_TRUE(splash);
  bool found_wait = false;
  for (size_t i = 0; i < splash.child_count(); ++i)
    if (skin.get_string(splash.child(i), u"id", u"") == u"iphoneWait") {
      found_wait = true;
      EXPECT_EQ(skin.get_string(splash.child(i), u"type", u""), u"multinode");
      EXPECT_EQ(skin.get_integer(splash.child(i), u"movie", 0), 1);
      EXPECT_GT(splash.child(i).child_count(), 1u);
    }
  EXPECT_TRUE(found_wait);
  EXPECT_TRUE(load_user_skin(skin, 0));
  EXPECT_TRUE(skin.find_node(u"Button"));
}

// The ReloadListener base is built with the Properties, which registers it. reload_skin records
// the id and then runs the optional hook.
struct Recorder : ReloadListener {
  Recorder(Properties& p, std::vector<int>& calls, int id) : ReloadListener(p), calls_(calls), id_(id) {}
  void reload_skin(Properties&) override {
    calls_.push_back(id_);
    if (on_reload) on_reload();
  }
  std::vector<int>& calls_;
  int id_;
  std::function<void()> on_reload;
};

TEST_F(PropertiesTest, ReloadListenersInRegistrationOrderAndUnregisterOnDestruction) {
  switch_log_on();
  Properties skin;
  std::vector<int> calls;
  Recorder first(skin, calls, 1);
  auto second = std::make_unique<Recorder>(skin, calls, 2);
  Recorder third(skin, calls, 3);
  skin.send_reload_skin();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
  EXPECT_NE(log().find("PropertiesImpl::send_reload_skin the rest time="), std::string::npos);

  // A listener destroyed while the others are told is skipped, not called.
  calls.clear();
  // first destroys second during the send; second's destructor unregisters it, so it is skipped
  // now and on the next send.
  first.on_reload = [&] { second.reset(); };
  skin.send_reload_skin();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  calls.clear();
  first.on_reload = nullptr;
  skin.send_reload_skin();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST(SkinPictureConversion, TranslucentPixelsBlendOverTheBackground) {
  // Alpha 0 becomes the key colour. Full alpha gives the 5-6-5 value with kOpaqueBit set, and any
  // alpha in between never gives the key colour.
  EXPECT_EQ(skinc::surface_pixel(10, 20, 30, 0), kKeyColor);
  EXPECT_EQ(skinc::surface_pixel(255, 0, 255, 255), 0xF81F | kOpaqueBit);
  for (uint8_t alpha : {1, 77, 128, 200, 254})
    EXPECT_NE(skinc::surface_pixel(255, 0, 255, alpha), kKeyColor) << int(alpha);

  // Half-transparent pixels drawn with the matching level (dst weight 1/2).
  const RowOp& op = translucency_op(128);
  // Each colour pair is blended at alpha 128 with the matching level, and the result is compared
  // with the ideal blend.
  for (const auto& [fg, bg] : {std::pair<Color, Color>{{200, 100, 50}, {40, 80, 120}},
                               {{255, 255, 255}, {0, 0, 0}},
                               {{0, 0, 0}, {255, 255, 255}},
                               {{30, 240, 90}, {250, 10, 160}}}) {
    const Pixel src = skinc::surface_pixel(fg.red, fg.green, fg.blue, 128);
    // A translucent source pixel carries no opaque bit.
    EXPECT_EQ(src & kOpaqueBit, 0);
    Pixel dst = bg.to_rgb565();
    op.straight(&dst, 1, &src, 0, 0);
    // Widens a 5- or 6-bit field back to 8 bits by shifting it left.
    const auto channel = [](Pixel p, int shift, int bits) {
      return ((p >> shift) & ((1 << bits) - 1)) << (8 - bits);
    };
    // The ideal weighted blend: red 200 over 40 gives (25600 + 5080) / 255 = 120. The tolerances
    // 16 and 12 allow for 5-bit and 6-bit rounding.
    const auto expect = [](int f, int b) { return (f * 128 + b * 127) / 255; };
    EXPECT_NEAR(channel(dst, 11, 5), expect(fg.red, bg.red), 16);
    EXPECT_NEAR(channel(dst, 5, 6), expect(fg.green, bg.green), 12);
    EXPECT_NEAR(channel(dst, 0, 5), expect(fg.blue, bg.blue), 16);
  }
  // Opaque pixels replace the background.
  const Pixel opaque = skinc::surface_pixel(200, 100, 50, 255);
  // An opaque source overwrites whatever value dst held.
  Pixel dst = 0x1234;
  op.straight(&dst, 1, &opaque, 0, 0);
  EXPECT_EQ(dst, opaque);
}

}  // namespace
