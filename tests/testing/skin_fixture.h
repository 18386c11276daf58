// Skins for the tests: small XML sources compiled with the real skin compiler
// and loaded into Properties as the program loads its skins, with the
// toolkit's element kinds registered while the test builds elements.
//
//   class PageTest : public testing_support::SkinTest {};
//   TEST_F(PageTest, ...) {
//     ASSERT_TRUE(load_skin_xml(R"(<skin><node name="Page">...</node></skin>)"));
//     Element root;
//     ASSERT_TRUE(root.load_from_skin(properties_, u"Page"));
//   }
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "skin/properties.h"
#include "tests/testing/temp_device.h"
#include "tools/skinc.h"

namespace testing_support {

// A file of the bundled skins' sources, e.g. "default/button.png".
std::filesystem::path asset(const char* relative);

// A folder holding NAME.xml with `text` and the PNGs "button" (48x24, with
// translucent edges) and "wallpaper" (240x320, opaque).
class SkinSourceDir {
 public:
  SkinSourceDir();
  ~SkinSourceDir();
  SkinSourceDir(const SkinSourceDir&) = delete;
  SkinSourceDir& operator=(const SkinSourceDir&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path write(const std::string& name, const std::string& text) const;

  // Compiles NAME.xml and writes the outputs into `out`, unless it is empty;
  // fails the test on any diagnostic.
  skinc::CompiledSkin compile(const std::string& name, const std::string& text,
                              const std::filesystem::path& out = {},
                              const skinc::CompileOptions& options = {}) const;

 private:
  std::filesystem::path dir_;
};

// Compiles `xml` (with the pictures "button" and "wallpaper" beside it) into
// NAME.skin in the device folder `folder` of the current device, and answers
// the skin's device path. A diagnostic fails the test.
std::u16string compile_skin(const std::string& name, const std::string& xml,
                            std::u16string_view folder = u"\\Temp");

// Compiles `xml` as above and loads it into `properties`; false, with the
// test failed, when it does not load.
bool load_skin_xml(lv::Properties& properties, const std::string& xml, int scale_shift = 0,
                   const std::string& name = "test");

// Loads a skin of the device image, "%app_path%/skins/bin/NAME.skin".
bool load_bundled_skin(lv::Properties& properties, const std::string& name = "default", int scale_shift = 0);

// The toolkit's element kinds, registered while this lives. Registering
// twice throws, so a test that leaked its kinds fails the next one loudly.
class ToolkitKinds {
 public:
  ToolkitKinds();
  ~ToolkitKinds();
  ToolkitKinds(const ToolkitKinds&) = delete;
  ToolkitKinds& operator=(const ToolkitKinds&) = delete;
};

// A fresh device, the toolkit's kinds and the Properties the test's skin
// goes into. Members of a derived fixture (element trees made from the skin)
// go before the skin and the kinds do.
class SkinTest : public DeviceTest {
 protected:
  bool load_skin_xml(const std::string& xml, int scale_shift = 0, const std::string& name = "test") {
    return testing_support::load_skin_xml(properties_, xml, scale_shift, name);
  }
  bool load_bundled_skin(const std::string& name = "default", int scale_shift = 0) {
    return testing_support::load_bundled_skin(properties_, name, scale_shift);
  }

  ToolkitKinds kinds_;
  lv::Properties properties_;
};

}  // namespace testing_support
