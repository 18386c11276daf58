// Starting programs from the launcher: shortcut reading, program aliases,
// start_program's fallbacks, the messaging composer's command lines. Starts
// go through the device's shell, whose record the tests read; the programs
// really start (and end with the test's device).
#include "device/launch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/folder_walker.h"
#include "base/log.h"
#include "base/registry.h"
#include "device/messaging.h"
#include "device/program_alias.h"
#include "device/shortcut.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/programs/companions.h"
#include "platform/programs/messaging.h"
#include "platform/programs/shortcut_file.h"
#include "platform/shell.h"
#include "tests/base/test_log_reader.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace lv;

class LaunchTest : public testing_support::DeviceTest {
 protected:
  // Each test starts on the first device profile and puts it back at the end, so a test that
  // switches profile, as TheComposerFollowsTheSystemVersion does, leaves nothing behind for the
  // next test.
  LaunchTest() { platform::set_current_profile(platform::device_profiles()[0]); }
  ~LaunchTest() override { platform::set_current_profile(platform::device_profiles()[0]); }

  // Writes the text's bytes as the whole file at a device path. A failed write is a fatal failure
  // in this helper.
  void write(std::u16string_view path, std::string_view text) {
    ASSERT_TRUE(platform::write_whole_file(path, text.data(), text.size()));
  }
  // The shell's record of every start made on this test's device so far. Tests compare its size
  // before and after a call to see whether that call started anything.
  std::vector<platform::ShellStart> starts() { return device_.device().shell().starts(); }
  // Reads the launcher's log from the host side of the device's \Temp folder. The tests that read
  // it first set the Log value under kFrameKey to 1.
  std::string log_text() { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); }
};

// The first item of a shortcut's command, for each way a command is written.
TEST(ShortcutText, TargetsAndCommandWordsOfEveryForm) {
  // Answers a ':' name with its command text, the way the registry would. :NESTED names another
  // name and :LOOP names itself, so the cases can check how far a name's text is followed.
  const auto lookup = [](std::u16string_view name) -> std::optional<std::u16string> {
    if (name == u":CALENDAR") return u"poutlook.exe calendar";
    if (name == u":FULL") return u"\\Windows\\Tmail.exe -service";
    if (name == u":NESTED") return u":CALENDAR";
    if (name == u":LOOP") return u":LOOP";
    return std::nullopt;
  };
  // text is a shortcut file's whole content, target the expected lower-cased full path, word the
  // expected command word.
  struct Case {
    std::u16string_view text;
    std::u16string_view target;
    std::u16string_view word;
  };
  // Digits before '#' are ignored. A ':' name is looked up: "poutlook.exe calendar" gives target
  // \windows\poutlook.exe and word "calendar", and a '?' suffix after the name is dropped. A
  // path's word keeps its case and loses its quotes, and a bare file name lands in \windows. An
  // unclosed quote stays in both results. A name that resolves to another name gives the final
  // target, but the word is the lower-cased first text. An unknown name, no '#' or nothing after
  // it gives empty.
  const Case cases[] = {
      {u"18#:CALENDAR", u"\\windows\\poutlook.exe", u"calendar"},
      {u"18#:CALENDAR?view=week", u"\\windows\\poutlook.exe", u"calendar"},
      {u"29#\\Windows\\IExplore.exe -home\r\n", u"\\windows\\iexplore.exe", u"\\Windows\\IExplore.exe"},
      {u"39#\"\\Windows\\My Prog.exe\" -x", u"\\windows\\my prog.exe", u"\\Windows\\My Prog.exe"},
      {u"8#calc.exe", u"\\windows\\calc.exe", u"calc.exe"},
      {u"#\"\\Windows\\open.exe", u"\\windows\\\"\\windows\\open.exe",
       u"\"\\Windows\\open.exe"},  // unclosed quote
      {u"#:FULL", u"\\windows\\tmail.exe", u"\\windows\\tmail.exe -service"},
      {u"#:NESTED", u"\\windows\\poutlook.exe", u":calendar"},
      {u"#:UNKNOWN", u"", u""},
      {u"#:LOOP", u"", u":loop"},
      {u"no hash at all", u"", u""},
      {u"12#", u"", u""},
  };
  for (const Case& c : cases) {
    // The text is printed in UTF-8 so that a failure names its case.
    EXPECT_EQ(shortcut_target_of_text(c.text, lookup), c.target) << platform::to_utf8(c.text);
    EXPECT_EQ(shortcut_command_word_of_text(c.text, lookup), c.word) << platform::to_utf8(c.text);
  }
}

TEST_F(LaunchTest, ShortcutsOfTheDeviceImageResolveThroughTheRegistry) {
  // These shortcuts come with the default device image. Calendar.lnk holds a ':' name that
  // resolves through the registry to poutlook.exe with the word "calendar", and program_alias then
  // gives that word as the alias.
  EXPECT_EQ(shortcut_target(u"%start_menu%/Calendar.lnk"), u"\\windows\\poutlook.exe");
  EXPECT_EQ(shortcut_command_word(u"%start_menu%/Calendar.lnk"), u"calendar");
  EXPECT_EQ(program_alias(u"poutlook", u"%start_menu%/Calendar.lnk"), u"calendar");
  EXPECT_EQ(program_alias(u"poutlook", u"%programs%/Tasks.lnk"), u"tasks");
  EXPECT_EQ(shortcut_target(u"%start_menu%/Internet Explorer.lnk"), u"\\windows\\iexplore.exe");
  EXPECT_EQ(program_alias(u"iexplore", u"%start_menu%/Internet Explorer.lnk"), u"ie");
  EXPECT_EQ(shortcut_target(u"%start_menu%/Messaging.lnk"), u"\\windows\\tmail.exe");
  // A file without '#' and a file that does not exist both give an empty target.
  write(u"\\Temp\\plain.lnk", "just a note");
  EXPECT_EQ(shortcut_target(u"/Temp/plain.lnk"), u"");
  EXPECT_EQ(shortcut_target(u"/Temp/missing.lnk"), u"");
}

// The Start menu walk's reads are kept between openings; a shortcut changed
// in between is read again, however it changed.
TEST_F(LaunchTest, AKeptShortcutChangedBetweenWalksIsReadAgain) {
  // Lists \Temp for *.lnk and returns the entry of the given path, as a folder walk would pass it
  // to shortcut_target. An unlisted path fails the test and yields an empty entry.
  const auto found = [](std::u16string_view name) {
    for (const FoundFile& f : list_file_entries(u"\\Temp", u"*.lnk", u"*", false))
      if (f.path == name) return f.entry;
    ADD_FAILURE() << "not listed";
    return platform::FindData{};
  };
  // The first write is set an hour back. In every case the second write's time then differs from
  // the first's: it is either just now, or five minutes later than the first and still older than
  // the read.
  const auto hour_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  const struct {
    const char* second;  // the text written over "#calc.exe"
    bool aged;           // the second write's time set back, as a copied file keeps it
  } cases[] = {
      {"#notes.exe", false},  // another size, just written
      {"#clck.exe", false},   // the same size, just written
      {"#notes.exe", true},   // another size, an old write time
      {"#clck.exe", true},    // the same size, an old write time
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.second) + (c.aged ? " aged" : ""));
    const std::u16string lnk = u"\\Temp\\Tool.lnk";
    // Each case starts again from the same file content, so the cases do not depend on one
    // another.
    write(lnk, "#calc.exe");
    std::filesystem::last_write_time(device_.host(lnk), hour_ago);
    EXPECT_EQ(shortcut_target(lnk, found(lnk)), u"\\windows\\calc.exe");
    // The second read with an unchanged entry must give the same answer.
    EXPECT_EQ(shortcut_target(lnk, found(lnk)), u"\\windows\\calc.exe");  // kept
    // "#clck.exe" has the same length as "#calc.exe", so the file's size alone cannot show that it
    // changed.
    write(lnk, c.second);
    if (c.aged) std::filesystem::last_write_time(device_.host(lnk), hour_ago + std::chrono::minutes(5));
    // c.second + 1 skips the '#': "#clck.exe" is expected as \windows\clck.exe.
    const std::u16string expected = u"\\windows\\" + platform::from_utf8(c.second + 1);
    EXPECT_EQ(shortcut_target(lnk, found(lnk)), expected);
  }
}

TEST_F(LaunchTest, AliasRowsApplyInOrderToTheSameText) {
  // Both shortcuts have the same text. Only the shortcut's file name differs, and it decides
  // between the friendface and contacts rows below.
  write(u"\\Temp\\Friendface.lnk", "#\"\\Program Files\\Friendface\\Friendface.exe\"");
  write(u"\\Temp\\Friends.lnk", "#\"\\Program Files\\Friendface\\Friendface.exe\"");
  const struct {
    std::u16string_view name;
    std::u16string_view lnk;
    std::u16string_view alias;
  } cases[] = {
      {u"peghelp.exe?ceshell", u"", u"peghelp"},
      {u"repllog", u"", u"activesync"},
      {u"iexplore", u"", u"ie"},
      {u"mobilecalculator", u"", u"calc"},
      {u"arccamera", u"", u"camera"},
      {u"wlmmessenger", u"", u"pmsnlauncher"},
      {u"friendface", u"/Temp/Friendface.lnk", u"friendface"},
      {u"friendface", u"/Temp/Friends.lnk", u"contacts"},
      {u"notes", u"", u"notes"},
      {u"IExplore", u"", u"IExplore"},  // names come lower-cased; others are their own alias
  };
  // Names come in lower-cased, so "IExplore" matches no row. Any name without a row is returned
  // unchanged as its own alias.
  for (const auto& c : cases) EXPECT_EQ(program_alias(c.name, c.lnk), c.alias) << platform::to_utf8(c.name);
  // A Pocket Outlook shortcut whose command word is a later row's name is mapped again.
  ASSERT_TRUE(reg_write_string(u"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Shell\\Rai\\:WEB", u"1",
                               u"poutlook.exe iexplore"));
  write(u"\\Temp\\Web.lnk", "#:WEB");
  EXPECT_EQ(program_alias(u"poutlook", u"/Temp/Web.lnk"), u"ie");
}

// A .lnk missing from its folder is looked for by its file name. Camera.lnk is found in Start
// Menu\Programs and Calendar.lnk in the Start menu itself. Of the five calls only the three that
// succeed appear in the shell's record.
TEST_F(LaunchTest, AShortcutGoneFromItsFolderStartsFromThePrograms) {
  EXPECT_TRUE(start_program(u"\\Somewhere\\Old\\Camera.lnk", u""));
  EXPECT_TRUE(start_program(u"/Nowhere/Calendar.lnk", u"-x"));  // found in the Start menu itself
  EXPECT_FALSE(start_program(u"/Nowhere/Nothing.lnk", u""));
  EXPECT_FALSE(start_program(u"%windows%/nothing.exe", u""));
  // %windows% expands to \Windows, and the parameters reach the shell unchanged.
  EXPECT_TRUE(start_program(u"%windows%/poutlook.exe", u"calendar -va -d20091215"));
  const auto s = starts();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].file, u"\\Windows\\Start Menu\\Programs\\Camera.lnk");
  EXPECT_EQ(s[1].file, u"\\Windows\\Start Menu\\Calendar.lnk");
  EXPECT_EQ(s[1].parameters, u"-x");
  EXPECT_EQ(s[2].file, u"\\Windows\\poutlook.exe");
  EXPECT_EQ(s[2].parameters, u"calendar -va -d20091215");
}

// The composer's arguments as the composer reads them back (the quoting
// rules of the phone's C runtime).
std::vector<std::u16string> read_arguments(std::u16string_view line) {
  // Arguments are split at spaces outside quotes. A run of n backslashes followed by a quote gives
  // n/2 backslashes; if n is odd the quote is literal, otherwise it switches quoting. Backslashes
  // not followed by a quote stay as written. For example, three backslashes then a quote read as
  // one backslash and a quote.
  std::vector<std::u16string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == u' ') ++i;
    if (i >= line.size()) break;
    std::u16string arg;
    bool quoted = false;
    // Inside quotes a space belongs to the argument. Outside quotes it ends the argument.
    for (; i < line.size() && (quoted || line[i] != u' '); ++i) {
      size_t slashes = 0;
      while (i < line.size() && line[i] == u'\\') ++slashes, ++i;
      if (i < line.size() && line[i] == u'"') {
        arg.append(slashes / 2, u'\\');
        // With an odd count the last backslash escapes the quote.
        if (slashes % 2) {
          arg += u'"';
        } else {
          quoted = !quoted;
        }
      } else {
        arg.append(slashes, u'\\');
        // The line can end right after a run of backslashes. Those backslashes are already
        // appended.
        if (i >= line.size()) break;
        if (!quoted && line[i] == u' ') break;
        arg += line[i];
      }
    }
    // A quoted empty value such as "" still gives an empty argument here, because any non-space
    // start reaches this push.
    out.push_back(arg);
  }
  return out;
}

TEST(SmsCommandLine, EveryValueReadsBackExactly) {
  // The exact form: each value is quoted after its switch, and an empty body is an empty pair of
  // quotes.
  EXPECT_EQ(sms_command_line(u"SMS", u"+4917012345", u""),
            u"-service \"SMS\" -to \"+4917012345\" -body \"\"");
  for (std::u16string_view value :
       {u"plain", u"say \"hi\"", u"\"", u"a\\\"b", u"ends\\", u"C:\\dir\\", u"\\\\\"", u""}) {
    const auto args = read_arguments(sms_command_line(u"SMS \"x\"", value, value));
    ASSERT_EQ(args.size(), 6u) << platform::to_utf8(value);
    EXPECT_EQ(args[1], u"SMS \"x\"");
    EXPECT_EQ(args[3], value);
    EXPECT_EQ(args[5], value);
  }
}

TEST_F(LaunchTest, AnSmsGoesThroughTheFirstStoreNamedSms) {
  // With Log set, compose_sms logs each store name it reads and then the command line. The
  // device's stores are ActiveSync and then SMS, and the SMS store is the one taken.
  ASSERT_TRUE(reg_write_dword(kFrameKey, u"Log", 1));
  compose_sms(u"5551234", u"");
  auto s = starts();
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].file, u"\\Windows\\Tmail.exe");
  EXPECT_EQ(s[0].parameters, u"-service \"SMS\" -to \"5551234\" -body \"\"");
  EXPECT_NE(log_text().find("Store name: ActiveSync\nStore name: SMS\ncmd_line = -service \"SMS\" -to "
                            "\"5551234\" -body \"\"\n"),
            std::string::npos)
      << log_text();

  struct Case {
    std::vector<std::u16string> stores;
    std::u16string_view taken;  // empty: nothing starts
  };
  // "sms" in lower case is not taken, so nothing starts. "Operator SMS" is taken ahead of a later
  // "SMS". With no stores nothing starts.
  const Case cases[] = {
      {{u"sms", u"Mail"}, u""},
      {{u"Mail", u"Operator SMS", u"SMS"}, u"Operator SMS"},
      {{}, u""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::set_message_store_names(c.stores));
    // The count is taken before each case so that the case checks only its own start.
    const size_t before = starts().size();
    compose_sms(u"1", u"b");
    s = starts();
    if (c.taken.empty()) {
      EXPECT_EQ(s.size(), before);
    } else {
      ASSERT_EQ(s.size(), before + 1);
      EXPECT_EQ(s.back().parameters, u"-service \"" + std::u16string(c.taken) + u"\" -to \"1\" -body \"b\"");
    }
  }
}

TEST_F(LaunchTest, TheComposerFollowsTheSystemVersion) {
  // A copy of the first profile with os_major 2. The fixture's destructor restores the first
  // profile afterwards.
  platform::DeviceProfile old = platform::device_profiles()[0];
  old.os_major = 2;
  platform::set_current_profile(old);
  // On this system both the SMS and the mail go to pmail.exe. The mail's parameters are "mailto:"
  // followed by the address.
  EXPECT_EQ(composer_path(), u"\\Windows\\pmail.exe");
  compose_sms(u"42", u"");
  open_mail(u"a@b.example");
  const auto s = starts();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].file, u"\\Windows\\pmail.exe");
  EXPECT_EQ(s[1].file, u"\\Windows\\pmail.exe");
  EXPECT_EQ(s[1].parameters, u"mailto:a@b.example");

  // A profile without the messaging service has no stores: the SMS is dropped.
  platform::set_current_profile(*platform::find_device_profile("legacy"));
  // Still two starts: the dropped SMS added none.
  EXPECT_TRUE(message_stores().empty());
  compose_sms(u"42", u"");
  EXPECT_EQ(starts().size(), 2u);
}

TEST_F(LaunchTest, ChatGoesToTheChatProgramWhenItIsInstalled) {
  // Before the companion is installed, a chat goes to Tmail as an SMS to that number with an empty
  // body.
  open_chat(u"777");
  ASSERT_TRUE(platform::install_companion(*platform::find_companion(u"chatterly")));
  std::u16string found;
  // The install must put Chatterly.exe where find_installed_file looks for it. Only then does
  // open_chat below start it with "open:" followed by the number.
  ASSERT_TRUE(find_installed_file(u"NELM Chatterly", u"Chatterly.exe", found));
  open_chat(u"888");
  const auto s = starts();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].file, u"\\Windows\\Tmail.exe");
  EXPECT_EQ(s[0].parameters, u"-service \"SMS\" -to \"777\" -body \"\"");
  EXPECT_EQ(s[1].file, u"\\Program Files\\Chatterly\\Chatterly.exe");
  EXPECT_EQ(s[1].parameters, u"open:888");
}

}  // namespace
