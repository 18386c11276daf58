// Library files of the device: loaded by the host's loader, looked up by
// name, refused when they are not libraries; and the settings libraries the
// device image installs, spoken to through the applet protocol.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/control_panel.h"
#include "platform/files.h"
#include "platform/icons.h"
#include "platform/library.h"
#include "platform/unicode.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using testing_support::DeviceTest;

void write_file(const std::filesystem::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Returns null when the library has no CPlApplet export, since the cast keeps a null pointer null.
CplAppletProc applet_proc(const Library& library) {
  return reinterpret_cast<CplAppletProc>(library.find("CPlApplet"));
}

// The size field must be kNewCplInfoSize, or the applet refuses the inquiry (see the test with
// size 12). A non-zero answer fails the calling test, but the record is still returned.
NewCplInfo inquire(CplAppletProc proc, int index) {
  NewCplInfo info;
  info.size = kNewCplInfoSize;
  EXPECT_EQ(proc(0, kCplNewInquire, index, reinterpret_cast<intptr_t>(&info)), 0) << index;
  return info;
}

TEST_F(DeviceTest, ALibraryFileIsFoundByBareNameOrDevicePathInAnyCase) {
  for (const char16_t* name :
       {u"cplmain.cpl", u"CPLMAIN.CPL", u"\\Windows\\cplmain.cpl", u"/windows/CplMain.cpl"}) {
    const auto library = Library::load(name);
    ASSERT_NE(library, nullptr) << to_utf8(name);
    EXPECT_NE(library->find("CPlApplet"), nullptr);
    EXPECT_EQ(library->find("cplapplet"), nullptr) << "names are exact";
    EXPECT_EQ(library->find("malloc"), nullptr) << "only the library's own exports";
    // The view holds 11 characters including a NUL and an 'x'. A lookup that stopped at the NUL
    // would match CPlApplet, so null shows the whole length is compared.
    EXPECT_EQ(library->find(std::string_view("CPlApplet\0x", 11)), nullptr);
    // name() returns the text exactly as it was given, not a normalised path.
    EXPECT_EQ(library->name(), name);
  }
  // Built-ins keep their place in front of files.
  const auto phone = Library::load(u"phone.dll");
  ASSERT_NE(phone, nullptr);
  // PhoneMakeCall must be found in the built-in phone.dll.
  EXPECT_NE(phone->find("PhoneMakeCall"), nullptr);
}

TEST_F(DeviceTest, WhatIsNotALoadableLibraryGivesNull) {
  write_file(device_.host(u"\\Windows") / "text.cpl", "just some text, not a library\n");
  write_file(device_.host(u"\\Windows") / "empty.dll", "");
  std::string elf_head =
      "\x7f"
      "ELF\x02\x01\x01";
  // Padding with zeros after the ELF magic bytes gives a file that starts like a library but has
  // nothing loadable after its head.
  elf_head.resize(200, '\0');
  write_file(device_.host(u"\\Windows") / "cut.cpl", elf_head);
  // A library file outside \Windows is found only by its path.
  std::filesystem::copy_file(device_.host(u"\\Windows\\backlight.cpl"),
                             device_.host(u"\\My Documents") / "mine.cpl");
  // Besides the damaged files, refused are a missing name, a folder, an executable, a library
  // outside \Windows named only by its bare name, a path climbing above the root, and the empty
  // name.
  const char16_t* refused[] = {u"text.cpl",
                               u"empty.dll",
                               u"cut.cpl",
                               u"missing.cpl",
                               u"\\Windows",
                               u"calc.exe",
                               u"mine.cpl",
                               u"\\Windows\\..\\..\\x.cpl",
                               u"\\Windows\\Start Menu",
                               u""};
  for (const char16_t* name : refused) EXPECT_EQ(Library::load(name), nullptr) << to_utf8(name);
  EXPECT_NE(Library::load(u"\\My Documents\\mine.cpl"), nullptr);
}

TEST_F(DeviceTest, ALibraryStaysUsableWhileLoadedTwiceAndAfterOneCopyGoes) {
  auto first = Library::load(u"backlight.cpl");
  auto second = Library::load(u"\\Windows\\backlight.cpl");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // With the first handle dropped, the entry found through the second handle must still answer, so
  // one load's release does not take code from the other.
  first.reset();
  const CplAppletProc proc = applet_proc(*second);
  ASSERT_NE(proc, nullptr);
  EXPECT_EQ(proc(0, kCplGetCount, 0, 0), 1);
  EXPECT_EQ(std::u16string(inquire(proc, 0).name), u"Backlight");
}

// What the device image's settings libraries answer.
struct LibraryCase {
  const char16_t* file;
  // When false, the library must export no CPlApplet, and init and count are not asked.
  bool has_entry;
  // The expected answer to kCplInit: 1 for most libraries, 0 for radioinit.cpl, whose
  // initialisation fails.
  int init;
  int count;
};

TEST_F(DeviceTest, TheInstalledSettingsLibrariesAnswerTheProtocol) {
  const LibraryCase cases[] = {
      {u"cplmain.cpl", true, 1, 24},   {u"backlight.cpl", true, 1, 1}, {u"wifisettings.cpl", true, 1, 1},
      {u"seccplmain.cpl", true, 1, 4}, {u"powerext.cpl", true, 1, 1},  {u"devinfo.cpl", true, 1, 2},
      {u"radioinit.cpl", true, 0, 1},  {u"cplres.cpl", false, 0, 0},
  };
  for (const LibraryCase& c : cases) {
    SCOPED_TRACE(to_utf8(c.file));
    const auto library = Library::load(c.file);
    ASSERT_NE(library, nullptr);
    const CplAppletProc proc = applet_proc(*library);
    ASSERT_EQ(proc != nullptr, c.has_entry);
    if (!proc) continue;
    EXPECT_EQ(proc(0, kCplInit, 0, 0), c.init);
    ASSERT_EQ(proc(0, kCplGetCount, 0, 0), c.count);
    // For each applet: the name is non-empty, the character at 31 is zero, any non-zero icon id
    // names a resource of the same library, and a double-click answers 0.
    for (int i = 0; i < c.count; ++i) {
      const NewCplInfo info = inquire(proc, i);
      EXPECT_NE(info.name[0], 0) << i;
      EXPECT_EQ(info.name[31], 0) << i;
      // An applet's icon is a resource of its own library.
      if (info.icon != 0) {
        EXPECT_TRUE(module_icon(u"\\Windows\\" + std::u16string(c.file), info.icon)) << i;
      }
      EXPECT_EQ(proc(0, kCplDblClk, i, 0), 0) << i;
    }
    // Index count is one past the last applet, so a double-click there must be refused.
    EXPECT_NE(proc(0, kCplDblClk, c.count, 0), 0) << "past the last applet";
  }
}

TEST_F(DeviceTest, TheStatusAppletsSitAtTheirIndices) {
  struct Expect {
    const char16_t* file;
    int index;
    const char16_t* name;
  };
  const Expect expected[] = {
      {u"cplmain.cpl", 3, u"Power"},
      {u"cplmain.cpl", 4, u"Memory"},
      {u"cplmain.cpl", 16, u"Clock & Alarms"},
      {u"cplmain.cpl", 17, u"Wi-Fi"},
      {u"cplmain.cpl", 20, u"Phone"},
      {u"cplmain.cpl", 23, u"Bluetooth"},
      {u"seccplmain.cpl", 2, u"Power Management"},
      {u"powerext.cpl", 0, u"Power Saving"},
      {u"wifisettings.cpl", 0, u"Wireless LAN"},
  };
  for (const Expect& e : expected) {
    const auto library = Library::load(e.file);
    ASSERT_NE(library, nullptr);
    const NewCplInfo info = inquire(applet_proc(*library), e.index);
    EXPECT_EQ(std::u16string(info.name), e.name) << to_utf8(e.file) << "," << e.index;
    EXPECT_NE(info.icon, 0u);
  }
  const auto devinfo = Library::load(u"devinfo.cpl");
  // devinfo's applet 1 is the one applet here that declares icon 0.
  EXPECT_EQ(inquire(applet_proc(*devinfo), 1).icon, 0u) << "the applet without an icon";
}

TEST_F(DeviceTest, AnInquiryWithoutTheRecordSizeOrPastTheEndWritesNothing) {
  const auto library = Library::load(u"cplmain.cpl");
  const CplAppletProc proc = applet_proc(*library);
  NewCplInfo wrong;
  wrong.size = 12;
  // A size of 12 instead of kNewCplInfoSize is refused, and the record's name is left untouched.
  EXPECT_NE(proc(0, kCplNewInquire, 0, reinterpret_cast<intptr_t>(&wrong)), 0);
  EXPECT_EQ(wrong.name[0], 0);
  NewCplInfo info;
  info.size = kNewCplInfoSize;
  // 2^40 cut to 32 bits would be 0, a valid index, so refusing it shows the full intptr_t index is
  // checked; 24 is one past the last applet.
  for (intptr_t index : {intptr_t{-1}, intptr_t{24}, intptr_t{1} << 40})
    EXPECT_NE(proc(0, kCplNewInquire, index, reinterpret_cast<intptr_t>(&info)), 0) << index;
  EXPECT_EQ(info.name[0], 0);
  // A zero record pointer is refused as well.
  EXPECT_NE(proc(0, kCplNewInquire, 0, 0), 0) << "no record";
}

}  // namespace
