// The control panel's opening of an applet, the model profile and the system
// parameter query that reports it.
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/programs/control_panel_applet.h"
#include "platform/system_parameters.h"
#include "platform/unicode.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using testing_support::DeviceTest;

// Accepted forms allow spaces and CR/LF around the parts, a quoted library name whose comma is
// kept, and indices 0 to 9999. Refused are 10000, a sign, trailing characters, an empty index or
// library, and a missing comma.
TEST(AppletReference, OnlyLibraryCommaIndexIsRead) {
  struct Case {
    const char16_t* text;
    const char16_t* library;  // null: refused
    int index;
  };
  const Case cases[] = {
      {u"cplmain.cpl,17", u"cplmain.cpl", 17},
      {u"  cplmain.cpl , 3 \r\n", u"cplmain.cpl", 3},
      {u"\"\\Windows\\my, settings.cpl\",0", u"\\Windows\\my, settings.cpl", 0},
      {u"a.cpl,9999", u"a.cpl", 9999},
      {u"a.cpl,10000", nullptr, 0},
      {u"a.cpl,-1", nullptr, 0},
      {u"a.cpl,1x", nullptr, 0},
      {u"a.cpl,", nullptr, 0},
      {u",3", nullptr, 0},
      {u"\"\",3", nullptr, 0},
      {u"cplmain.cpl", nullptr, 0},
      {u"", nullptr, 0},
  };
  for (const Case& c : cases) {
    const auto reference = parse_applet_reference(c.text);
    // Acceptance must match first; library and index are checked only for the accepted cases.
    ASSERT_EQ(reference.has_value(), c.library != nullptr) << to_utf8(c.text);
    if (!reference) continue;
    EXPECT_EQ(reference->library, c.library);
    EXPECT_EQ(reference->index, c.index);
  }
}

TEST_F(DeviceTest, TheControlPanelOpensAnAppletOrSaysWhyNot) {
  std::string why;
  // The applet's icon comes back at the width system_metric gives for icons, and open_result is 0.
  const auto wifi = OpenedApplet::open({u"cplmain.cpl", 17}, &why);
  ASSERT_NE(wifi, nullptr) << why;
  EXPECT_EQ(wifi->name(), u"Wi-Fi");
  EXPECT_EQ(wifi->info(), u"Wireless networks");
  EXPECT_EQ(wifi->icon_id(), 117u);
  ASSERT_TRUE(wifi->icon());
  EXPECT_EQ(wifi->icon()->width, system_metric(Metric::icon_width));
  EXPECT_EQ(wifi->open_result(), 0);

  // A device path works as well as a bare name; devinfo's applet 1 declares no icon, so icon() is
  // empty while opening still succeeds.
  const auto no_icon = OpenedApplet::open({u"\\Windows\\devinfo.cpl", 1}, &why);
  ASSERT_NE(no_icon, nullptr) << why;
  EXPECT_FALSE(no_icon->icon());

  struct Refusal {
    AppletReference reference;
    const char* reason;
  };
  // Index 24 is one past cplmain's last applet, 23. calc.exe exists on the device but cannot be
  // loaded as a library.
  const Refusal refusals[] = {
      {{u"cplmain.cpl", 24}, "has no applet 24 (it has 24)"},
      {{u"radioinit.cpl", 0}, "failed to initialise"},
      {{u"cplres.cpl", 0}, "has no CPlApplet"},
      {{u"missing.cpl", 0}, "cannot be loaded"},
      {{u"calc.exe", 0}, "cannot be loaded"},
  };
  for (const Refusal& r : refusals) {
    // Clearing why ensures each reason is found in this refusal's own text, not one left by an
    // earlier case.
    why.clear();
    EXPECT_EQ(OpenedApplet::open(r.reference, &why), nullptr) << to_utf8(r.reference.library);
    EXPECT_NE(why.find(r.reason), std::string::npos) << why;
  }
}

TEST(SystemParameters, TheModelTextComesFromTheProfile) {
  // The current profile is copied first so it can be set back at the end; the OEM text is then
  // read from the looked-up profile.
  const DeviceProfile before = current_profile();
  const DeviceProfile* model = find_device_profile("SGH-i900");
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->screen_width, 240);
  set_current_profile(*model);
  char16_t text[1024] = {};
  EXPECT_TRUE(system_parameters_info(kSpiGetOemInfo, 1024, text));
  EXPECT_EQ(std::u16string(text), u"SGH-i900");
  EXPECT_TRUE(system_parameters_info(kSpiGetPlatformType, 1024, text));
  EXPECT_EQ(std::u16string(text), u"PocketPC");

  // A buffer too small for the text and its terminator gets nothing.
  char16_t small[8];
  std::fill(std::begin(small), std::end(small), u'x');
  // The model text has 8 characters, so a buffer of 8 leaves no room for the terminator: the call
  // returns false and leaves the buffer still 'x'. A buffer of 9 fits.
  EXPECT_FALSE(system_parameters_info(kSpiGetOemInfo, 8, small));
  EXPECT_EQ(small[0], u'x');
  EXPECT_TRUE(system_parameters_info(kSpiGetOemInfo, 9, text));
  // A null buffer and an unknown query code both fail.
  EXPECT_FALSE(system_parameters_info(kSpiGetOemInfo, 1024, nullptr));
  EXPECT_FALSE(system_parameters_info(12345, 1024, text));
  set_current_profile(before);
  // Once the earlier profile is back, the OEM text no longer names the model set above.
  EXPECT_TRUE(system_parameters_info(kSpiGetOemInfo, 1024, text));
  EXPECT_NE(std::u16string(text), u"SGH-i900");
}

}  // namespace
