/*
 * Builds test skins from XML. A SkinSourceDir puts the source beside copies of two bundled PNGs in
 * a temporary folder, runs the real skin compiler on it and turns every diagnostic into a test
 * failure. compile_skin writes the result into a folder of the current device and returns its
 * device path, which load_skin_xml hands to Properties::load_skin. ToolkitKinds registers the
 * element kinds for as long as it lives.
 */
#include "tests/testing/skin_fixture.h"

#include <fstream>

#include "platform/device.h"
#include "platform/unicode.h"
#include "ui/kinds.h"

namespace testing_support {

std::filesystem::path asset(const char* relative) {
  return std::filesystem::path(LUMIVALE_SOURCE_DIR) / "assets" / "skins" / relative;
}

SkinSourceDir::SkinSourceDir() : dir_(make_temp_dir("lumivale-skin-src")) {
  // The copies let a test's XML refer to "button" and "wallpaper" as files beside it.
  std::filesystem::copy_file(asset("default/button.png"), dir_ / "button.png");
  std::filesystem::copy_file(asset("default/wallpaper.png"), dir_ / "wallpaper.png");
}

SkinSourceDir::~SkinSourceDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(dir_, ec);
}

std::filesystem::path SkinSourceDir::write(const std::string& name, const std::string& text) const {
  const auto path = dir_ / (name + ".xml");
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

skinc::CompiledSkin SkinSourceDir::compile(const std::string& name, const std::string& text,
                                           const std::filesystem::path& out,
                                           const skinc::CompileOptions& options) const {
  skinc::CompiledSkin skin;
  skinc::Diagnostics diag;
  const bool ok = skinc::compile_source(write(name, text), skin, diag, options);
  for (const auto& d : diag.list()) ADD_FAILURE() << d.text();
  EXPECT_TRUE(ok);
  std::string error;
  // Outputs are written only for a successful compile and a non-empty target.
  if (ok && !out.empty()) {
    EXPECT_TRUE(skinc::write_outputs(skin, out, error)) << error;
  }
  return skin;
}

std::u16string compile_skin(const std::string& name, const std::string& xml, std::u16string_view folder) {
  platform::Device* device = platform::Device::current();
  if (!device) {
    ADD_FAILURE() << "compile_skin needs a current device (a TempDevice)";
    return {};
  }
  const auto host = device->host_path(folder);
  if (!host) {
    ADD_FAILURE() << "no host folder for the device folder " << platform::to_utf8(folder);
    return {};
  }
  // The temporary source folder is removed at the end of this statement, after the outputs are
  // already in the device's host folder.
  SkinSourceDir().compile(name, xml, *host);
  // E.g. name "test" in "\Temp" gives "\Temp\test.skin".
  return std::u16string(folder) + u"\\" + platform::from_utf8(name) + u".skin";
}

bool load_skin_xml(lv::Properties& properties, const std::string& xml, int scale_shift,
                   const std::string& name) {
  const std::u16string path = compile_skin(name, xml);
  // An empty path means compile_skin has already failed the test, so no load is tried.
  const bool loaded = !path.empty() && properties.load_skin(path, scale_shift);
  EXPECT_TRUE(loaded) << "the skin " << name << " did not load";
  return loaded;
}

bool load_bundled_skin(lv::Properties& properties, const std::string& name, int scale_shift) {
  const bool loaded =
      properties.load_skin(u"%app_path%/skins/bin/" + platform::from_utf8(name) + u".skin", scale_shift);
  EXPECT_TRUE(loaded) << "the bundled skin " << name << " did not load";
  return loaded;
}

ToolkitKinds::ToolkitKinds() {
  lv::register_toolkit_kinds();
}

ToolkitKinds::~ToolkitKinds() {
  lv::unregister_toolkit_kinds();
}

}  // namespace testing_support
