// The device's programs in this process: how the shell reads shortcuts and
// command lines, who the stand-in is under each name, the message stores,
// the companion programs' installation and the per-program switches.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/programs/companions.h"
#include "platform/programs/messaging.h"
#include "platform/programs/program_identity.h"
#include "platform/programs/program_start.h"
#include "platform/programs/program_switches.h"
#include "platform/programs/running_programs.h"
#include "platform/programs/shortcut_file.h"
#include "platform/registry.h"
#include "platform/unicode.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using Programs = testing_support::DeviceTest;

// Copies the characters as raw bytes. Callers with embedded NULs must pass an explicit length.
std::vector<uint8_t> bytes(std::string_view s) {
  return {s.begin(), s.end()};
}

TEST(ShortcutFile, DecodesUtf16Utf8AndSingleBytes) {
  // The length of 6 is needed because the text holds NULs. FF FE marks little-endian UTF-16 and is
  // dropped from the result.
  EXPECT_EQ(decode_shortcut_bytes(bytes(std::string_view("\xFF\xFE#\0a\0", 6))), u"#a");
  EXPECT_EQ(decode_shortcut_bytes(bytes("#\\caf\xC3\xA9.exe")), u"#\\caf\u00E9.exe");
  EXPECT_EQ(decode_shortcut_bytes(bytes("#\\caf\xE9.exe")), u"#\\caf\u00E9.exe");  // not UTF-8: one per byte
  // An overlong sequence is not valid UTF-8, so each of its 4 bytes becomes one character.
  EXPECT_EQ(decode_shortcut_bytes(bytes("\xF0\x82\x82\xAC")).size(), 4u);  // an overlong form is no UTF-8
  // Input longer than the limit is cut to exactly kMaxShortcutBytes characters.
  EXPECT_EQ(decode_shortcut_bytes(std::vector<uint8_t>(kMaxShortcutBytes + 100, 'a')).size(),
            kMaxShortcutBytes);
}

TEST(ShortcutFile, SplitsCommandLines) {
  // The cases cover a quoted path with a space and a run of separators, a tab separator, an
  // unclosed quote that takes the rest as the program, text after a line break being dropped, and
  // empty input.
  const struct {
    std::u16string_view command;
    std::u16string_view program;
    std::u16string_view arguments;
  } cases[] = {
      {u"\"\\Windows\\My Prog.exe\"  -a \"b c\"\r\n", u"\\Windows\\My Prog.exe", u"-a \"b c\""},
      {u"\\Windows\\iexplore.exe -home", u"\\Windows\\iexplore.exe", u"-home"},
      {u"calc.exe\tx", u"calc.exe", u"x"},
      {u"\"unclosed quote", u"unclosed quote", u""},
      {u"prog\r\nsecond line", u"prog", u""},
      {u"", u"", u""},
  };
  for (const auto& c : cases) {
    const CommandLine line = split_command_line(c.command);
    EXPECT_EQ(line.program, c.program) << to_utf8(c.command);
    EXPECT_EQ(line.arguments, c.arguments) << to_utf8(c.command);
  }
}

TEST_F(Programs, TheShellResolvesShellApplicationsThroughTheRegistry) {
  Registry& reg = Device::current()->registry();
  // Shell names like :A map under the Rai key to a command in value "1". Here :A points to :B, :B
  // to a real program, and :LOOP to itself.
  ASSERT_TRUE(reg.set(RegRoot::local_machine, u"Software\\Microsoft\\Shell\\Rai\\:A", u"1",
                      RegValue::string(u":B one")));
  ASSERT_TRUE(reg.set(RegRoot::local_machine, u"Software\\Microsoft\\Shell\\Rai\\:B", u"1",
                      RegValue::string(u"b.exe two")));
  ASSERT_TRUE(reg.set(RegRoot::local_machine, u"Software\\Microsoft\\Shell\\Rai\\:LOOP", u"1",
                      RegValue::string(u":LOOP")));
  // :CALENDAR is not set by this test, so it resolves from the device's own registry. The text
  // before '#' and the part from '?' on are not used.
  auto line = resolve_shortcut_text(u"17#:CALENDAR?week");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->program, u"\\Windows\\poutlook.exe");
  EXPECT_EQ(line->arguments, u"calendar");
  line = resolve_shortcut_text(u"#:A zero");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->program, u"\\Windows\\b.exe");
  EXPECT_EQ(line->arguments, u"two one zero");
  // A name that points to itself fails instead of looping, and so do an unknown name and text with
  // no '#'.
  EXPECT_FALSE(resolve_shortcut_text(u"#:LOOP"));
  EXPECT_FALSE(resolve_shortcut_text(u"#:NONE"));
  EXPECT_FALSE(resolve_shortcut_text(u"no command"));
}

TEST(ProgramIdentity, EachProgramHasTheWindowOfTheOneItStandsFor) {
  const struct {
    std::u16string_view program;
    std::u16string_view command_line;
    std::u16string_view class_name;
  } cases[] = {
      {u"\\Windows\\poutlook.exe", u"calendar -va -d20091215", u"Calendar"},
      {u"\\WINDOWS\\POUTLOOK.EXE", u"Contacts", u"MSContactsUI"},
      {u"poutlook.exe", u"tasks", u"Tasks Application"},
      {u"\\Windows\\poutlook.exe", u"", u"Calendar"},
      {u"\\Windows\\Tmail.exe", u"-service \"SMS\"", u"Inbox"},
      {u"\\Windows\\iexplore.exe", u"http://x", u"IExplore"},
      {u"\\Program Files\\Odd\\Thing.exe", u"", u"thing"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(identify_program(c.program, c.command_line).class_name, c.class_name) << to_utf8(c.program);
  EXPECT_FALSE(identify_program(u"\\Program Files\\Weather\\weatherdaemon.exe", u"top").has_window);
  // The key is the lowercased file name, with .exe added when it has none.
  EXPECT_EQ(program_file_key(u"\\Windows\\TMail.exe"), u"tmail.exe");
  EXPECT_EQ(program_file_key(u"tmail"), u"tmail.exe");
}

TEST_F(Programs, MessageStoresDefaultSetAndDamaged) {
  EXPECT_EQ(message_store_names(), (std::vector<std::u16string>{u"ActiveSync", u"SMS"}));
  // Line breaks are removed from names and empty names are dropped.
  ASSERT_TRUE(set_message_store_names({u"Mail", u"Line\nbreak", u"", u"SMS"}));
  EXPECT_EQ(message_store_names(), (std::vector<std::u16string>{u"Mail", u"Linebreak", u"SMS"}));
  // An empty list is kept as empty, unlike the reset below, which restores the two defaults.
  ASSERT_TRUE(set_message_store_names({}));
  EXPECT_TRUE(message_store_names().empty());
  ASSERT_TRUE(reset_message_store_names());
  EXPECT_EQ(message_store_names().size(), 2u);
  // A damaged file keeps what it can.
  EXPECT_EQ(parse_message_store_names("A\x01"
                                      "B\n\n\r\nSMS"),
            (std::vector<std::u16string>{u"AB", u"SMS"}));
  std::string many;
  // 100 names of 300 characters each are cut to the maximum count, and each name to the maximum
  // length.
  for (int i = 0; i < 100; ++i) many += std::string(300, 'x') + "\n";
  const auto names = parse_message_store_names(many);
  EXPECT_EQ(names.size(), kMaxMessageStores);
  EXPECT_EQ(names[0].size(), kMaxStoreNameLength);
}

TEST_F(Programs, TheMessagingServiceListsStoresOnlyWhereTheProfileHasIt) {
  set_current_profile(device_profiles()[0]);
  ASSERT_TRUE(mapi::initialize());
  auto session = mapi::Session::logon();
  ASSERT_TRUE(session);
  auto table = session->stores_table();
  std::vector<std::u16string> names;
  // Each row holds just the store's entry id, which is opened to read the store's display name.
  while (auto row = table->query_row()) {
    ASSERT_EQ(row->size(), 1u);
    ASSERT_EQ((*row)[0].tag, mapi::kPropEntryId);
    auto store = session->open_store((*row)[0].binary);
    ASSERT_TRUE(store);
    names.push_back(store->get_prop(mapi::kPropDisplayName)->text);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"ActiveSync", u"SMS"}));
  EXPECT_FALSE(session->open_store(std::vector<uint8_t>{1, 2, 3}));
  mapi::uninitialize();

  // The "legacy" profile makes both initialize and logon fail. Profile 0 is restored afterwards so
  // later tests start from it.
  set_current_profile(*find_device_profile("legacy"));
  EXPECT_FALSE(mapi::initialize());
  EXPECT_FALSE(mapi::Session::logon());
  set_current_profile(device_profiles()[0]);
}

TEST_F(Programs, CompanionsInstallAndUninstallWhole) {
  // Each companion goes from not installed to installed and back, with every part checked both
  // ways.
  for (const Companion& c : companions()) {
    SCOPED_TRACE(to_utf8(c.name));
    EXPECT_FALSE(companion_installed(c));
    ASSERT_TRUE(install_companion(c));
    EXPECT_TRUE(companion_installed(c));
    for (const auto& file : c.files) {
      const std::u16string path = std::u16string(c.folder) + u"\\" + std::u16string(file);
      EXPECT_TRUE(is_runnable_program(path));
    }
    RegValue dir;
    ASSERT_EQ(
        Device::current()->registry().query(
            RegRoot::local_machine, u"Software\\Apps\\" + std::u16string(c.product), u"InstallDir", dir),
        RegStatus::ok);
    EXPECT_EQ(dir.as_string(), c.folder);
    const auto shortcut = read_shortcut_file(c.shortcut);
    ASSERT_TRUE(shortcut);
    // The companion's shortcut starts the first of its listed files.
    EXPECT_EQ(resolve_shortcut_text(*shortcut)->program,
              std::u16string(c.folder) + u"\\" + std::u16string(c.files[0]));

    ASSERT_TRUE(uninstall_companion(c));
    EXPECT_FALSE(companion_installed(c));
    // Uninstalling removes the folder, the shortcut and the registry key, not only the program
    // files.
    EXPECT_FALSE(directory_exists(c.folder));
    EXPECT_FALSE(file_exists(c.shortcut));
    EXPECT_FALSE(Device::current()->registry().key_exists(RegRoot::local_machine,
                                                          u"Software\\Apps\\" + std::u16string(c.product)));
  }
  EXPECT_TRUE(find_companion(u"Weather"));
  EXPECT_FALSE(find_companion(u"solitaire"));
}

TEST_F(Programs, IgnoreCloseIsPerProgramFile) {
  EXPECT_FALSE(ignores_close(u"\\Windows\\tmail.exe"));
  // "TMAIL" sets the switch for tmail.exe at any path and in any case. A different file such as
  // pmail.exe is unaffected.
  ASSERT_TRUE(set_ignore_close(u"TMAIL", true));
  EXPECT_TRUE(ignores_close(u"\\Windows\\Tmail.exe"));
  EXPECT_FALSE(ignores_close(u"\\Windows\\pmail.exe"));
  ASSERT_TRUE(set_ignore_close(u"tmail.exe", false));
  EXPECT_FALSE(ignores_close(u"\\Windows\\tmail.exe"));
  // A path ending in ".." names no program file and is refused.
  EXPECT_FALSE(set_ignore_close(u"\\Windows\\..", true));
}

TEST(ProgramRuns, DamagedLinesAreSkipped) {
  // Lines are pid, path and command line, separated by tabs. "bad line" has no tabs, "x1" is not a
  // number, and "13\tonly two" lacks a field. "7\t\\b.exe\t" is kept with an empty command line,
  // which leaves 2 runs.
  const auto runs =
      parse_program_runs("12\t\\Windows\\a.exe\tx y\nbad line\nx1\tp\tc\n7\t\\b.exe\t\n13\tonly two");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].pid, 12u);
  EXPECT_EQ(runs[0].command_line, u"x y");
  EXPECT_EQ(runs[1].program, u"\\b.exe");
}

TEST_F(Programs, TheShellOpensDocumentsAndUrlsWithTheirPrograms) {
  // Placeholders and URLs nobody registered are recorded only; missing
  // targets fail.
  const std::string text = "hello";
  ASSERT_TRUE(write_whole_file(u"\\My Documents\\a.txt", text.data(), text.size()));
  ASSERT_TRUE(write_whole_file(u"\\My Documents\\a.unknown", text.data(), text.size()));
  // 18 is the exact length of the shortcut text.
  ASSERT_TRUE(write_whole_file(u"\\Temp\\broken.lnk", "#\\Windows\\gone.exe", 18));
  EXPECT_EQ(shell_open(u"\\Program Files\\Lumivale\\Lumivale.exe", u"run"), OpenOutcome::recorded_only);
  EXPECT_EQ(shell_open(u"gopher://x", u""), OpenOutcome::recorded_only);
  // An extension with no program, a shortcut to a missing file and a missing program all fail.
  // Only a.txt and the http URL start programs, so exactly two runs are expected.
  EXPECT_EQ(shell_open(u"\\My Documents\\a.unknown", u""), OpenOutcome::failed);
  EXPECT_EQ(shell_open(u"\\Temp\\broken.lnk", u""), OpenOutcome::failed);
  EXPECT_EQ(shell_open(u"\\Windows\\gone.exe", u""), OpenOutcome::failed);
  EXPECT_EQ(shell_open(u"\\My Documents\\a.txt", u""), OpenOutcome::started);
  EXPECT_EQ(shell_open(u"http://example.invalid/", u""), OpenOutcome::started);
  // Each program records its run as it starts.
  std::vector<ProgramRun> runs;
  // Polls every 10 ms for up to about 10 seconds until both runs are recorded.
  for (int i = 0; i < 1000 && runs.size() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    runs = program_runs();
  }
  ASSERT_EQ(runs.size(), 2u);
  // The two programs may start in either order. Sorting paths in descending order puts pword.exe
  // before iexplore.exe, since 'p' sorts after 'i'.
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.program > b.program; });
  EXPECT_EQ(runs[0].program, u"\\Windows\\pword.exe");
  // The document path is passed quoted after -opendoc.
  EXPECT_EQ(runs[0].command_line, u"-opendoc \"\\My Documents\\a.txt\"");
  EXPECT_EQ(runs[1].program, u"\\Windows\\iexplore.exe");
  EXPECT_EQ(runs[1].command_line, u"http://example.invalid/");
}

}  // namespace
